#include "platform/application_quit.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace quorvel {

void quitApplication(int code) {
    QCoreApplication::exit(code);
#ifdef Q_OS_WIN
    // The quit message goes to this thread's queue, which the host's GetMessageW loop reads.
    PostQuitMessage(code);
#endif
}

}  // namespace quorvel
