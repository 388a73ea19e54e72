/*
 * One reusable label over the bottom of a screen: show() sets the text, places and raises the
 * label and starts a single-shot timer that hides it again, while a click stops the timer and
 * hides it at once. A resize of the screen places it anew while it is visible.
 */
#include "widgets/transient_message.h"

#include <QEvent>

namespace quorvel {

namespace {
constexpr int kBottomGap = 24;
constexpr int kSideGap = 24;
}  // namespace

TransientMessage::TransientMessage(QWidget* screen) : QLabel(screen) {
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("background: #323640; color: white; border-radius: 8px;"
                                 " padding: 12px 20px; font-size: 14px;"));
    setAttribute(Qt::WA_StyledBackground, true);
    hide();
    m_timer.setSingleShot(true);
    m_timer.setInterval(kShowMs);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    // The screen must not be null, and it stays the parent whose size place() reads.
    screen->installEventFilter(this);
}

void TransientMessage::show(const QString& text) {
    setText(text);
    setAccessibleName(text);
    place();
    raise();
    QLabel::show();
    // Starting a running QTimer restarts it, so a newer message gets its full time.
    m_timer.start();
}

bool TransientMessage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void TransientMessage::mousePressEvent(QMouseEvent*) {
    m_timer.stop();
    hide();
}

void TransientMessage::place() {
    const QWidget* screen = parentWidget();
    const int width = std::min(640, screen->width() - 2 * kSideGap);
    const int height = heightForWidth(width);
    setGeometry((screen->width() - width) / 2, screen->height() - height - kBottomGap, width, height);
}

}  // namespace quorvel
