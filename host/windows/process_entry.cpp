// The host executable's entry point on Windows: prepares the process, creates the main window
// around the engine and runs the message loop until the window is destroyed.
#include <windows.h>

#include <objbase.h>

#include <cstdlib>
#include <utility>

#include "console.h"
#include "engine_library.h"
#include "host_window.h"
#include "start_arguments.h"

using namespace quorvel::host;

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    attachConsole();
    // Dialogs, the speech engine and the shell need a single-threaded apartment on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project{dataPath(L"assets"), dataPath(L"icudtl.dat"), dataPath(kModuleFileName), {}, {}};
    project.arguments = startArguments();

    {
        HostWindow window(std::move(project));
        if (!window.Create(L"tarnavo", {10, 10}, {1280, 720}))
            return EXIT_FAILURE;
        window.SetQuitOnClose(true);

        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }  // the view, the engine and with it the station are released here

    CoUninitialize();
    // The station has closed in order. Returning would run the libraries' teardown after
    // ExitProcess has stopped every other thread, and a library that waits there for one of
    // its threads waits for ever: the process ends here instead.
    TerminateProcess(GetCurrentProcess(), EXIT_SUCCESS);
    return EXIT_SUCCESS;
}
