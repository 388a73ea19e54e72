#pragma once
// The application root: the themed navigation stack whose home screen is the capture screen.
// Screens pushed on top return to the one below when popped (NavigationStack). UI thread only.
#include "widgets/navigation_stack.h"

namespace quorvel {

class StationServices;

class TarnavoApp : public NavigationStack {
    Q_OBJECT
public:
    // The services outlive the root.
    explicit TarnavoApp(StationServices& services, QWidget* parent = nullptr);
};

}  // namespace quorvel
