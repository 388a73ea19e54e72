#pragma once
// A transient message: a dark rounded label at the bottom of the window for a few seconds,
// above everything else in it. A new message replaces the one showing. Screen readers hear
// it as an alert. UI thread.
#include <QLabel>
#include <QTimer>

namespace quorvel {

class Toast : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShowMs = 4000;

    // Shows `text` in the window that `anchor` lies in; returns the message (it deletes
    // itself when its time is up).
    static Toast* showMessage(QWidget* anchor, const QString& text, int ms = kShowMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Toast(QWidget* window, const QString& text, int ms);
    void place();

    QTimer m_timer;
};

}  // namespace quorvel
