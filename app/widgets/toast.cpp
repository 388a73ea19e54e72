/*
 * Shows a message as a child of the screen it belongs to, so Qt's ownership destroys it with that
 * screen. showMessage finds the screen, schedules the deletion of earlier toasts and builds the
 * new one, which places itself and then either starts its timer or offers buttons. The main button
 * travels from keepClearOf to showMessage as a dynamic property of the screen, and an event filter
 * on both widgets repeats the placement when one moves or resizes.
 */
#include "widgets/toast.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "widgets/line_icons.h"
#include "widgets/navigation_stack.h"

namespace quorvel {

namespace {

// The screen's property naming its main button.
constexpr const char* kMainButton = "toastKeepsClearOf";

// The screen `widget` lies on: the page of its navigation stack, else its window.
QWidget* screenOf(QWidget* widget) {
    // Stops at a window, so a widget in a dialog gets the dialog and not the page beneath it.
    for (QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget())
        if (qobject_cast<NavigationStack*>(at->parentWidget()))
            return at;
    return widget->window();
}

}  // namespace

void Toast::keepClearOf(QWidget* screen, QWidget* button) {
    // Stored as QObject* because showMessage reads it back as that type; a screen without the
    // property yields null.
    screen->setProperty(kMainButton, QVariant::fromValue<QObject*>(button));
}

Toast* Toast::showMessage(QWidget* anchor, const QString& text, std::optional<ToastAction> action) {
    QWidget* screen = anchor ? screenOf(anchor) : nullptr;
    if (!screen)
        return nullptr;
    auto* mainButton = qobject_cast<QWidget*>(screen->property(kMainButton).value<QObject*>());
    // An action's onTap may itself show a message, so an old toast can still be inside its click
    // handler here; deleteLater lets that return first.
    for (Toast* old : screen->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* toast = new Toast(screen, text, std::move(action), mainButton);
    QAccessibleEvent alert(toast, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    return toast;
}

Toast::Toast(QWidget* screen, const QString& text, std::optional<ToastAction> action,
             QWidget* mainButton)
    : QFrame(screen), m_text(text), m_mainButton(mainButton) {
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
        connect(act, &QPushButton::clicked, this, [this, onTap = action->onTap] {
            // Only schedules the deletion, so the captured onTap still exists when it is called
            // below.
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
        // With nothing to press, the toast lets clicks through to the widgets it covers.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QTimer::singleShot(kShowMs, this, &QObject::deleteLater);
    }
    screen->installEventFilter(this);
    if (mainButton)
        mainButton->installEventFilter(this);
    place();
    QFrame::show();
    raise();
}

void Toast::place() {
    QWidget* screen = parentWidget();
    const int width = std::min(560, screen->width() - 48);
    setFixedWidth(std::max(200, width));
    adjustSize();
    // Example: on a screen 800 high with the button's top at 700, the toast ends at min(768, 688)
    // = 688. A hidden button is ignored.
    int bottom = screen->height() - 32;
    if (m_mainButton && m_mainButton->isVisibleTo(screen))
        bottom = std::min(bottom, m_mainButton->mapTo(screen, QPoint()).y() - 12);
    move((screen->width() - this->width()) / 2, std::max(0, bottom - height()));
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
    const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    // Once the screen's layout has placed the main button too.
    if (moved && (watched == parentWidget() || watched == m_mainButton))
        QMetaObject::invokeMethod(this, &Toast::place, Qt::QueuedConnection);
    return QFrame::eventFilter(watched, event);
}

}  // namespace quorvel
