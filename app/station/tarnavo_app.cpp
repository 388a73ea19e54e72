/*
 * Applies the theme, then pushes the capture screen, built from the shared services, as the first
 * screen of the stack.
 */
#include "station/tarnavo_app.h"

#include "pages/capture/view/desktop_capture_page.h"
#include "station/station_services.h"
#include "widgets/theme.h"

namespace quorvel {

TarnavoApp::TarnavoApp(StationServices& services, QWidget* parent) : NavigationStack(parent) {
    applyTheme();
    push(new DesktopCapturePage(services.captureEnvironment(), services.windows(), services.thumbs()));
}

}  // namespace quorvel
