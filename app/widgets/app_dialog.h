#pragma once
// The station's question and message dialog, drawn inside the window: the title, content,
// and a row of text buttons at the foot. A click outside it or Escape closes it without an
// answer. Awaited, so the event loop (and the camera loop under it) keeps running while it is
// up. UI thread only.
#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

#include "widgets/modal_overlay.h"

class QHBoxLayout;
class QPushButton;

namespace quorvel {

class AppDialog : public ModalOverlay {
    Q_OBJECT
public:
    AppDialog(QWidget* anchor, const QString& title);

    void addContent(QWidget* content);
    // A text button at the end of the row that closes the dialog with `answer`.
    QPushButton* addButton(const QString& text, int answer);

    // Opens the dialog and waits until it is closed: the answer of the button pressed, nothing
    // for any other way of closing it. The dialog deletes itself then.
    QCoro::Task<std::optional<int>> ask();

    // A dialog with the content and one "确定" button, awaited.
    static QCoro::Task<> inform(QWidget* anchor, const QString& title, QWidget* content);

private:
    QHBoxLayout* m_buttons;
    std::optional<int> m_answer;
};

}  // namespace quorvel
