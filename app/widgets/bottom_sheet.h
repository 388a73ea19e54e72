#pragma once
// A modal sheet across the bottom edge of the window: a list of entries, each with an icon, a
// title and an optional subtitle. Choosing an entry closes the sheet first; a click beside it
// or Escape closes it without a choice. UI thread.
#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <optional>

#include "widgets/line_icons.h"
#include "widgets/modal_overlay.h"

namespace quorvel {

struct SheetEntry {
    LineIcon icon;
    QString title;
    QString subtitle;  // "" for none
};

class BottomSheet : public ModalOverlay {
    Q_OBJECT
public:
    // `title` is the sheet's accessible name.
    BottomSheet(QWidget* anchor, const QString& title, const QList<SheetEntry>& entries);

    // Opens the sheet and waits: the chosen entry's position, or nothing when the sheet was
    // closed otherwise. The sheet deletes itself.
    QCoro::Task<std::optional<int>> choose();

private:
    std::optional<int> m_chosen;
};

}  // namespace quorvel
