#include "widgets/toast.h"

#include <QAccessible>
#include <QEvent>

namespace quorvel {

namespace {
constexpr int kBottomMargin = 32;
constexpr int kMaxWidth = 560;
}  // namespace

Toast* Toast::showMessage(QWidget* anchor, const QString& text, int ms) {
    QWidget* window = anchor->window();
    for (Toast* old : window->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* toast = new Toast(window, text, ms);
    toast->show();
    toast->raise();
    QAccessibleEvent alert(toast, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    return toast;
}

Toast::Toast(QWidget* window, const QString& text, int ms) : QLabel(text, window) {
    setObjectName(QStringLiteral("toast"));
    setAccessibleName(text);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStyleSheet(QStringLiteral(
        "QLabel#toast { background: #323338; color: white; border-radius: 8px;"
        " padding: 14px 18px; font-size: 14px; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->installEventFilter(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QObject::deleteLater);
    m_timer.start(ms);
    place();
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void Toast::place() {
    const QRect area = parentWidget()->rect();
    const int width = qMin(kMaxWidth, area.width() - 2 * kBottomMargin);
    const int height = heightForWidth(width);
    setGeometry(area.center().x() - width / 2, area.bottom() - kBottomMargin - height, width,
                height);
}

}  // namespace quorvel
