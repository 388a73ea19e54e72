/*
 * Draws the window's title bar and turns clicks and drags on it into window commands. The bar
 * lines up an optional back button, the caption, the caller's actions and the minimize, maximize
 * and close buttons. Commands go out through the WindowManager, and its maximized and unmaximized
 * signals come back to update the bar's own flag, which picks the maximize button's symbol, label
 * and next command. The bar, the caption and the button handlers hold the manager by reference, so
 * it has to outlive them.
 */
#include "widgets/app_title_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/navigation_stack.h"
#include "widgets/theme.h"
#include "widgets/window_manager.h"

namespace quorvel {

// The button is returned without a parent; the caller has to place it, for instance among the
// bar's actions, where the layout makes the bar its owner.
QPushButton* titleBarButton(const QString& text, const QIcon& icon) {
    auto* button = new QPushButton(icon, text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; font-size: 15px; padding: 0 12px;"
                       " border: none; min-height: 56px; }"
                       " QPushButton:hover { background: rgba(255,255,255,0.2); }"));
    return button;
}

namespace {

constexpr qreal kHighlightOpacity = 0.2;
constexpr int kCaptionInset = 14;
const QColor kCloseTint(0xF4, 0x43, 0x36);

// The caption and the window's drag area: moving the pressed pointer starts the system move,
// a double click maximizes the window or restores it.
class CaptionArea : public QWidget {
public:
    CaptionArea(WindowManager& windows, const QString& title, QWidget* parent)
        : QWidget(parent), m_windows(windows), m_title(title) {
        setObjectName(QStringLiteral("caption"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QFont caption = font();
        caption.setPixelSize(16);
        caption.setWeight(QFont::DemiBold);
        setFont(caption);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::white);
        const QRect text = rect().adjusted(kCaptionInset, 0, 0, 0);
        // A title wider than the area is cut at its right end with an ellipsis, measured in the
        // font set in the constructor.
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_title, Qt::ElideRight, text.width()));
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_pressedAt = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
            return;
        // The distance is |dx| + |dy|: with a start distance of 10, a move by (6, 3) is still a
        // click, while (6, 4) starts the drag.
        if ((event->position().toPoint() - *m_pressedAt).manhattanLength() <
            QApplication::startDragDistance())
            return;
        // Forgotten before the move starts, so one press starts at most one system move; the next
        // needs a new press.
        m_pressedAt.reset();
        m_windows.startDragging();
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_pressedAt.reset(); }
    // Does not record a press position, so moving the pointer while the second click is held
    // starts no drag.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        m_windows.isMaximized() ? m_windows.unmaximize() : m_windows.maximize();
    }

private:
    WindowManager& m_windows;
    QString m_title;
    std::optional<QPoint> m_pressedAt;
};

}  // namespace

WindowButton::WindowButton(LineIcon icon, int iconSize, std::function<void()> onTap,
                           std::optional<QColor> tint, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_iconSize(iconSize), m_tint(tint) {
    setFixedWidth(kWidth);
    setFocusPolicy(Qt::NoFocus);
    // An empty function is not connected, since calling one on a click would throw
    // std::bad_function_call.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, std::move(onTap));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void WindowButton::setIcon(LineIcon icon, int iconSize) {
    m_icon = icon;
    m_iconSize = iconSize;
    update();
}

void WindowButton::setLabel(const QString& label) {
    setToolTip(label);
    setAccessibleName(label);
}

// The tint, or white without one, at 20 % opacity, so the bar's colour shows through.
QColor WindowButton::highlight() const {
    QColor colour = m_tint.value_or(QColor(Qt::white));
    colour.setAlphaF(kHighlightOpacity);
    return colour;
}

void WindowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A disabled button gets no highlight even while the pointer is over it, and its icon is drawn
    // in white at 90/255, about 35 %.
    if (m_hovered && isEnabled())
        painter.fillRect(rect(), highlight());
    QRectF icon(0, 0, m_iconSize, m_iconSize);
    icon.moveCenter(QRectF(rect()).center());
    paintLineIcon(painter, m_icon, icon, isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 90));
}

void WindowButton::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void WindowButton::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

AppTitleBar::AppTitleBar(WindowManager& windows, QString title, bool showBack, QList<QWidget*> actions,
                         QWidget* parent)
    : QWidget(parent),
      m_title(std::move(title)),
      // A bar made while the window is already maximized shows the restore symbol at once.
      m_maximized(windows.isMaximized()) {
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (showBack) {
        auto* back = new WindowButton(LineIcon::Back, 20, [this] {
            // m_leave is looked up at the click, not when the bar is built, and takes precedence
            // over popping the screen. With neither a handler nor a stack around the bar, the
            // click does nothing.
            if (m_leave)
                m_leave();
            else if (NavigationStack* stack = NavigationStack::of(this))
                stack->popTop();
        });
        m_back = back;
        back->setObjectName(QStringLiteral("back"));
        back->setLabel(QStringLiteral("返回"));
        row->addWidget(back);
    }
    row->addWidget(new CaptionArea(windows, m_title, this));
    for (QWidget* action : actions) row->addWidget(action);
    auto* minimize = new WindowButton(LineIcon::Minimize, 20, [&windows] { windows.minimize(); });
    minimize->setObjectName(QStringLiteral("minimize"));
    minimize->setLabel(QStringLiteral("最小化"));
    m_maximize = new WindowButton(LineIcon::Maximize, 17, [this, &windows] {
        // The click only sends the command; m_maximized changes when the manager's signal arrives,
        // so the symbol follows the window even when it is maximized by a double click on the
        // caption.
        m_maximized ? windows.unmaximize() : windows.maximize();
    });
    m_maximize->setObjectName(QStringLiteral("maximize"));
    m_maximize->setLabel(QStringLiteral("最大化"));
    auto* close = new WindowButton(
        LineIcon::Close, 20, [&windows] { windows.close(); }, kCloseTint);
    close->setObjectName(QStringLiteral("close"));
    close->setLabel(QStringLiteral("关闭"));
    row->addWidget(minimize);
    row->addWidget(m_maximize);
    row->addWidget(close);
    // Needs m_maximize to exist already; replaces the symbol and label given above when the window
    // starts out maximized.
    showMaximizeState();
    connect(&windows, &WindowManager::maximized, this, &AppTitleBar::onWindowMaximize);
    connect(&windows, &WindowManager::unmaximized, this, &AppTitleBar::onWindowUnmaximize);
}

void AppTitleBar::onWindowMaximize() {
    m_maximized = true;
    showMaximizeState();
}

void AppTitleBar::onWindowUnmaximize() {
    m_maximized = false;
    showMaximizeState();
}

void AppTitleBar::showMaximizeState() {
    m_maximize->setIcon(m_maximized ? LineIcon::Restore : LineIcon::Maximize, 17);
    m_maximize->setLabel(m_maximized ? QStringLiteral("还原") : QStringLiteral("最大化"));
}

void AppTitleBar::setBackEnabled(bool enabled) {
    // A bar built without showBack has no back button, and the call then has no effect.
    if (m_back)
        m_back->setEnabled(enabled);
}

void AppTitleBar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), primaryColor());
}

}  // namespace quorvel
