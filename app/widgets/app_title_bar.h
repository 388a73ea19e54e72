#pragma once
// The title bar every screen draws at its top, in place of the system's: the caption (by
// which the window is dragged, and maximized or restored with a double click), optional
// screen controls, the window buttons and, on screens pushed over the capture screen, a back
// arrow. UI thread only.
#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "widgets/line_icons.h"

namespace quorvel {

class WindowManager;

// A button as wide as a window button (46) and as tall as the bar, its icon centred. While
// the pointer is over it, it is highlighted with its tint (white when absent) at 20 %
// opacity; a click runs onTap.
class WindowButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 46;

    WindowButton(LineIcon icon, int iconSize, std::function<void()> onTap,
                 std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);

    LineIcon icon() const { return m_icon; }
    void setIcon(LineIcon icon, int iconSize);
    // What the icon means: shown as its tooltip and given as its accessible name.
    void setLabel(const QString& label);
    // The highlight shown while hovered: the tint at 20 % opacity.
    QColor highlight() const;
    bool hovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    LineIcon m_icon;
    int m_iconSize;
    std::optional<QColor> m_tint;
    bool m_hovered = false;
};

// A screen control for the bar: white text (after the icon, when given), as tall as the bar,
// highlighted while hovered. Its accessible name is its text.
QPushButton* titleBarButton(const QString& text, const QIcon& icon = QIcon());

// The bar, 56 pixels tall in the theme's primary colour; icons and text white. Follows the
// window's maximize and restore events from the window manager (which outlives it) for as
// long as it exists.
class AppTitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    // actions are placed, in their order, between the caption and the window buttons; the
    // bar takes them over. The back arrow leaves the current screen of the NavigationStack
    // the bar lies in, when there is one to go back to.
    AppTitleBar(WindowManager& windows, QString title, bool showBack = false, QList<QWidget*> actions = {},
                QWidget* parent = nullptr);

    QString title() const { return m_title; }
    bool maximized() const { return m_maximized; }

    // A screen that must ask before it is left: the back arrow runs `leave` instead of popping
    // the screen itself.
    void setBackAction(std::function<void()> leave) { m_leave = std::move(leave); }
    // The back arrow is greyed out and does nothing while disabled.
    void setBackEnabled(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onWindowMaximize();
    void onWindowUnmaximize();

    std::function<void()> m_leave;
    QWidget* m_back = nullptr;
    void showMaximizeState();

    QString m_title;
    bool m_maximized;
    WindowButton* m_maximize;
};

}  // namespace quorvel
