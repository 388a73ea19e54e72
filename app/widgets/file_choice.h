#pragma once
// Choosing one existing file with Qt's own file dialog (the same on every platform, and
// reachable by tests and automation), window-modal and awaited, so the event loop keeps
// running while it is open. UI thread only.
#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

class QWidget;

namespace quorvel {

// The chosen file's path, or nothing when the operator cancelled. `filter` as QFileDialog
// takes it ("表格 (*.xlsx *.csv)").
QCoro::Task<std::optional<QString>> chooseExistingFile(QWidget* parent, QString title,
                                                       QString folder, QString filter);

}  // namespace quorvel
