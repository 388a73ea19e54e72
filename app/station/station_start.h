#pragma once
// The station's start-up once the toolkit's application exists, shared by the plain entry
// point and the embedded engine: the window options, the show action, the roster load and
// the application root. UI thread. The application is named by core/paths.h nameApplication().
#include "core/paths.h"

namespace quorvel {

class StationServices;

// Prepares and shows the frameless window, loads the roster store and starts the root over
// the services, which outlive the station until finishStation.
void startStation(StationServices& services);

// Waits for queued roster saves and releases the window: the last step before the services
// and the application object go. From here on the process ends within 3 s, whatever still
// runs.
void finishStation(StationServices& services);

}  // namespace quorvel
