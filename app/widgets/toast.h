#pragma once
// Transient messages: a dark rounded box at the bottom of the window, above everything else in
// it, for 4 seconds, or, when it carries an action, until the operator presses the action or
// dismisses it. One message per window at a time: a new one replaces the one showing. Screen
// readers hear it as an alert. UI thread only.
#include <QFrame>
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

    // Shows text at the bottom of `anchor`'s window (any widget of it; null, for a window that
    // is gone by then, shows nothing). The message deletes itself.
    static Toast* showMessage(QWidget* anchor, const QString& text,
                              std::optional<ToastAction> action = {});

    QString text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Toast(QWidget* window, const QString& text, std::optional<ToastAction> action);
    void place();

    QString m_text;
};

}  // namespace quorvel
