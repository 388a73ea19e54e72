/*
 * Keeps the screens as the widgets of the stack, the last one being the visible top, and files a
 * promise for each pushed screen in m_waiting. A waiting push gets its answer when pop() or the
 * destructor finishes that promise.
 */
#include "widgets/navigation_stack.h"

namespace quorvel {

NavigationStack::NavigationStack(QWidget* parent) : QStackedWidget(parent) {}

NavigationStack::~NavigationStack() {
    // Whoever still waits learns that its screen went without a result.
    for (const auto& promise : std::as_const(m_waiting)) {
        promise->addResult(std::any());
        promise->finish();
    }
}

QFuture<std::any> NavigationStack::pushScreen(QWidget* screen) {
    auto promise = std::make_shared<QPromise<std::any>>();
    promise->start();
    m_waiting.insert(screen, promise);
    addWidget(screen);
    setCurrentWidget(screen);
    screen->setFocus();
    return promise->future();
}

void NavigationStack::pop(QWidget* screen, std::any result) {
    // A second pop of the same screen does nothing, as it is no longer the last widget.
    if (!canPop() || widget(count() - 1) != screen)
        return;
    removeWidget(screen);
    screen->hide();
    screen->deleteLater();
    setCurrentIndex(count() - 1);
    // Taking the entry out also keeps the destructor from finishing this promise again.
    if (const auto promise = m_waiting.take(screen)) {
        promise->addResult(std::move(result));
        promise->finish();
    }
}

void NavigationStack::popTop() {
    if (canPop())
        pop(widget(count() - 1));
}

NavigationStack* NavigationStack::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<NavigationStack*>(w))
            return stack;
    return nullptr;
}

}  // namespace quorvel
