#pragma once
// What a window shows as its transient message, for the screens' tests.
#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/toast.h"

namespace quorvel::test {

// The transient message showing in the window, "" when none.
inline QString toastText(QWidget* window) {
    const QList<Toast*> toasts = window->findChildren<Toast*>();
    for (Toast* t : toasts)
        if (t->isVisible())
            return t->text();
    return {};
}

}  // namespace quorvel::test
