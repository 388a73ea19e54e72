#pragma once
// A transient message: a dark rounded bar with white text at the bottom of a screen, gone
// after 4 seconds or at a click; a newer message replaces the one showing. UI thread only.
#include <QLabel>
#include <QTimer>

namespace quorvel {

class TransientMessage : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShowMs = 4000;

    // Lies over `screen`'s bottom edge; hidden until show(text).
    explicit TransientMessage(QWidget* screen);

    void show(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();

    QTimer m_timer;
};

}  // namespace quorvel
