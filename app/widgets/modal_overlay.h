#pragma once
// A modal dialog drawn inside the window: a dimming scrim over the whole window with a white
// card that holds the dialog's content, in the window's middle or, for a sheet, across its
// bottom edge. While it is open the widgets under it
// get neither mouse nor keyboard input (the page itself keeps running); Tab stays among the
// card's controls. Sheets and dialogs of every screen are built on it. UI thread.
#include <qcoro/qcorotask.h>
#include <QWidget>

class QFrame;
class QVBoxLayout;

namespace quorvel {

class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    // Which gestures close the dialog with the answer no.
    struct Dismissal {
        bool outsideClick = false;
        bool escape = false;
    };
    enum class Placement { Centre, Bottom };
    // The scrim a centred card leaves free on every side.
    static constexpr int kMargin = 40;

    // Covers the window that `anchor` lies in and follows its size. `title` is the card's
    // accessible name.
    ModalOverlay(QWidget* anchor, const QString& title, Dismissal dismissal,
                 Placement placement = Placement::Centre);

    // The card's layout, for the dialog's content.
    QVBoxLayout* content() const { return m_content; }
    QFrame* card() const { return m_card; }

    // Leaves the window's title bar uncovered and working, so that the window can be closed
    // or minimized while this dialog is up (for dialogs over long work). Before open().
    void keepTitleBarFree() { m_titleBarFree = true; }

    // Shows the overlay on top of everything in the window and focuses the card.
    void open();
    // Emits finished(accepted) once and deletes the overlay soon after.
    void close(bool accepted);
    // Opens the overlay and waits until it is closed: whether it was accepted. Code resumed
    // after the wait still finds the overlay (it goes once that event is done).
    QCoro::Task<bool> answer();

signals:
    void finished(bool accepted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void cover();

    Dismissal m_dismissal;
    bool m_titleBarFree = false;
    QFrame* m_card;
    QVBoxLayout* m_content;
    bool m_closed = false;
};

}  // namespace quorvel
