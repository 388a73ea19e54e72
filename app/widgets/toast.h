#pragma once
// Transient messages: a dark rounded box at the bottom of the screen that raised it, above
// everything else in it, for 4 seconds, or, when it carries an action, until the operator
// presses the action or dismisses it. The message belongs to its screen: hidden while another
// screen covers it, gone with it, and kept above the screen's main button so that the button
// stays free. One message per screen at a time: a new one replaces the one showing. Screen
// readers hear it as an alert. UI thread only.
#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace quorvel {

struct ToastAction {
    QString label;
    std::function<void()> onTap;
};

class Toast : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShowMs = 4000;

    // Shows text at the bottom of `anchor`'s screen (any widget of it: the screen is the page
    // of the navigation stack it lies in, else its window; null, for a screen that is gone by
    // then, shows nothing). The message deletes itself.
    static Toast* showMessage(QWidget* anchor, const QString& text,
                              std::optional<ToastAction> action = {});
    // Messages on `screen` keep above `button`, its main button (a widget inside it).
    static void keepClearOf(QWidget* screen, QWidget* button);

    QString text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Toast(QWidget* screen, const QString& text, std::optional<ToastAction> action,
          QWidget* mainButton);
    void place();

    QString m_text;
    QPointer<QWidget> m_mainButton;
};

}  // namespace quorvel
