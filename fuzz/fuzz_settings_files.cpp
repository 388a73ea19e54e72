// The two settings files on any bytes: quorvel.ini read through AppConfig, and settings.json
// read by the roster store's load. Each gives its values (a built-in default where the file
// is no help) and never fails; a damaged settings.json is noted once. The first byte picks
// the file, the rest is its content.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <qcoro/qcorotask.h>

#include "bounded_run.h"
#include "core/app_config.h"
#include "core/paths.h"
#include "roster/roster_service.h"

using namespace quorvel;

namespace {

void write(const QString& path, const char* data, std::size_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(data, qint64(size)) != qint64(size))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir home;
    static const bool ready = [] {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        for (const char* variable : {"QUORVEL_UPDATE_URL", "QUORVEL_VENDOR_SITE", "QUORVEL_UPDATE_CA",
                                     "QUORVEL_MIRRORED_PREVIEW", "QUORVEL_UPDATE_TIME_SCALE"})
            qunsetenv(variable);
        static int argc = 1;
        static char name[] = "fuzz_settings_files";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const char* content = reinterpret_cast<const char*>(data) + 1;
    fuzz::runWithinBounds(size - 1, fuzz::kImportBounds, [&] {
        if (data[0] & 1) {
            static RosterService roster;  // the station's store, over the fuzzer's own folder
            QFile::remove(roster.file());
            write(roster.settingsFile(), content, size - 1);
            QCoro::waitFor(roster.load());
            roster.dismissDamageNotices();
        } else {
            write(AppConfig::filePath(), content, size - 1);
            AppConfig::updateBaseUrl();
            // The time scale comes from the environment only: the file cannot move it.
            const double scale = AppConfig::updateTimeScale();
            if (!(scale > 0 && scale <= 1))
                std::abort();
            AppConfig::vendorSite();
            AppConfig::updateCaFile();
            AppConfig::mirroredPreview();
        }
    });
    return 0;
}
