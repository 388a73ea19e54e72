// quorvel_portrait_video OUT.avi PORTRAIT [SECONDS] — writes the test camera video (a portrait
// in a 1280 × 720 MJPG AVI at 30 frames a second) for runs outside the test programs, such as
// the Windows build's test under Wine.
#include <QCoreApplication>
#include <cstdio>

#include "portrait_video.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    bool ok = args.size() == 2 || args.size() == 3;
    double seconds = 6;
    if (ok && args.size() == 3)
        seconds = args[2].toDouble(&ok);
    if (!ok || seconds <= 0) {
        std::fprintf(stderr, "usage: quorvel_portrait_video OUT.avi PORTRAIT [SECONDS]\n");
        return 2;
    }
    if (!quorvel::test::writePortraitVideo(args[0], args[1], {{true, seconds}})) {
        std::fprintf(stderr, "quorvel_portrait_video: cannot write %s\n", qPrintable(args[0]));
        return 1;
    }
    return 0;
}
