#pragma once
// The navigation stack of screens inside the main window. A screen pushed on top covers the
// ones below, which keep running (the capture screen's camera loop goes on), and returns to
// them when it is popped. UI thread only.
//
// push<T>() gives a task that completes when that screen is popped: with the value the screen
// closed with, or with nothing when it was left by its back arrow or torn down with the stack.
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QStackedWidget>
#include <any>
#include <memory>
#include <optional>

namespace quorvel {

class NavigationStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit NavigationStack(QWidget* parent = nullptr);
    ~NavigationStack() override;

    // Puts screen on top (the stack takes it over) and waits until it is popped.
    template <typename T>
    QCoro::Task<std::optional<T>> push(QWidget* screen) {
        QFuture<std::any> popped = pushScreen(screen);
        const std::any result = co_await popped;
        if (const T* value = std::any_cast<T>(&result))
            co_return *value;
        co_return std::nullopt;
    }
    // Puts screen on top without waiting for it.
    void push(QWidget* screen) { pushScreen(screen); }

    // Pops screen, when it is the top one and not the home screen, handing result to whoever
    // waits for it. The screen is deleted once its event is done.
    void pop(QWidget* screen, std::any result = {});
    // Pops the top screen without a result (the back arrow).
    void popTop();
    bool canPop() const { return count() > 1; }

    // The stack a widget lies in, or null.
    static NavigationStack* of(const QWidget* widget);

private:
    QFuture<std::any> pushScreen(QWidget* screen);

    QHash<QWidget*, std::shared_ptr<QPromise<std::any>>> m_waiting;
};

}  // namespace quorvel
