#pragma once
// Showing a folder to the operator: in the system's file manager, or, where nothing can open
// it (a desktop without a file manager), as a message whose path can be selected and copied.
// UI thread only.
#include <QString>

class QWidget;

namespace quorvel {

void showFolder(QWidget* anchor, const QString& folder);

}  // namespace quorvel
