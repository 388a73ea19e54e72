#pragma once
// The application root: the themed navigation stack whose home screen is the capture screen.
// Screens pushed on top return to the one below when popped (NavigationStack). UI thread only.
#include "navigation_stack.h"

namespace quorvel {

class TarnavoApp : public NavigationStack {
    Q_OBJECT
public:
    explicit TarnavoApp(QWidget* parent = nullptr);

    // The theme's colours (seed 0xFF2D6CDF): the app bar and the filled buttons use primary.
    static QColor primaryColor();

private:
    static void applyTheme();
};

}  // namespace quorvel
