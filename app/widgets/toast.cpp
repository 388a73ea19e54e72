/*
 * Shows one message box as a direct child of the anchor's window. showMessage schedules earlier
 * boxes for deletion, then creates the new one, which places, shows and raises itself before it is
 * announced to screen readers. Without an action a timer deletes the box; with one, its buttons
 * do. An event filter on the window keeps it centred at the bottom after a resize.
 */
#include "widgets/toast.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "widgets/line_icons.h"

namespace quorvel {

Toast* Toast::showMessage(QWidget* anchor, const QString& text, std::optional<ToastAction> action) {
    QWidget* window = anchor ? anchor->window() : nullptr;
    if (!window)
        return nullptr;
    // An action's onTap may itself call showMessage, so an old toast can still be inside its click
    // handler here; deleteLater lets that handler return first.
    for (Toast* old : window->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* toast = new Toast(window, text, std::move(action));
    QAccessibleEvent alert(toast, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    return toast;
}

Toast::Toast(QWidget* window, const QString& text, std::optional<ToastAction> action)
    : QFrame(window), m_text(text) {
    setObjectName(QStringLiteral("toast"));
    setAccessibleName(text);
    setStyleSheet(
        QStringLiteral("QFrame#toast { background: #323232; border-radius: 8px; }"
                       "QLabel { color: white; font-size: 14px; }"
                       "QPushButton { color: #A8C7FA; font-size: 14px; font-weight: bold; border: "
                       "none; padding: 4px 8px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 10, 10, 10);
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    if (action) {
        auto* act = new QPushButton(action->label);
        act->setCursor(Qt::PointingHandCursor);
        // deleteLater only queues the deletion, so the captured onTap is still alive when it is
        // called.
        connect(act, &QPushButton::clicked, this, [this, onTap = action->onTap] {
            deleteLater();
            if (onTap)
                onTap();
        });
        row->addWidget(act);
        auto* dismiss = new QPushButton;
        dismiss->setIcon(lineIcon(LineIcon::Close, 16, Qt::white));
        dismiss->setToolTip(QStringLiteral("关闭"));
        dismiss->setAccessibleName(QStringLiteral("关闭"));
        dismiss->setCursor(Qt::PointingHandCursor);
        connect(dismiss, &QPushButton::clicked, this, &QObject::deleteLater);
        row->addWidget(dismiss);
    } else {
        // Without buttons there is nothing to click, so the mouse reaches what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The toast is the timer's context object: if it is replaced sooner, the timer does
        // nothing.
        QTimer::singleShot(kShowMs, this, &QObject::deleteLater);
    }
    window->installEventFilter(this);
    place();
    QFrame::show();
    raise();
}

void Toast::place() {
    QWidget* window = parentWidget();
    const int width = std::min(560, window->width() - 48);
    // A window 1000 wide gives 560, one 500 wide gives 452, and below 248 the floor of 200
    // applies. The width is fixed first so that adjustSize can find the height of the wrapped
    // text.
    setFixedWidth(std::max(200, width));
    adjustSize();
    move((window->width() - this->width()) / 2, window->height() - height() - 32);
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

}  // namespace quorvel
