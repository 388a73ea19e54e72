#pragma once
// Transient messages: a dark pill at the bottom of the window for 4 seconds, or, when it
// carries an action, until the operator presses the action or dismisses it. One message per
// window at a time: a new one replaces the one showing. UI thread only.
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
    static constexpr int kDurationMs = 4000;

    // Shows text at the bottom of `area`'s window (any widget of it; a window that is gone
    // by then shows nothing).
    static Toast* show(QWidget* area, const QString& text, std::optional<ToastAction> action = {});

    QString text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Toast(QWidget* window, const QString& text, std::optional<ToastAction> action);
    void place();

    QString m_text;
};

}  // namespace quorvel
