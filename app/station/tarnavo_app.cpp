#include "station/tarnavo_app.h"

#include "pages/capture/view/desktop_capture_page.h"
#include "widgets/theme.h"

namespace quorvel {

TarnavoApp::TarnavoApp(QWidget* parent) : NavigationStack(parent) {
    applyTheme();
    push(new DesktopCapturePage);
}

}  // namespace quorvel
