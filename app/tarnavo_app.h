#pragma once
// The application root: the themed navigation stack whose home screen is the capture screen.
// Screens pushed on top return to the one below when popped. UI thread only.
#include <QStackedWidget>

namespace quorvel {

class TarnavoApp : public QStackedWidget {
    Q_OBJECT
public:
    explicit TarnavoApp(QWidget* parent = nullptr);

    // The theme's colours (seed 0xFF2D6CDF): the app bar and the filled buttons use primary.
    static QColor primaryColor();

    void push(QWidget* screen);
    // Leaves the top screen when there is one to go back to; the screen is deleted.
    void pop();
    bool canPop() const { return count() > 1; }

    static TarnavoApp* of(const QWidget* widget);

private:
    static void applyTheme();
};

}  // namespace quorvel
