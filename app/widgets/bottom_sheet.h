#pragma once
// A modal sheet rising from the bottom edge of the window: a list of entries, each with an
// icon, a title and an optional subtitle. Choosing an entry closes the sheet first. UI thread.
#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QList>
#include <QString>

#include "widgets/line_icons.h"

namespace quorvel {

struct SheetEntry {
    LineIcon icon;
    QString title;
    QString subtitle;  // "" for none
};

class BottomSheet : public QDialog {
    Q_OBJECT
public:
    BottomSheet(QWidget* parent, const QList<SheetEntry>& entries);

    // Opens the sheet and waits: the chosen entry's position, or nothing when the sheet was
    // closed otherwise. The sheet deletes itself.
    QCoro::Task<std::optional<int>> choose();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace quorvel
