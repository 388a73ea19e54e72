#include "core/app_config.h"

#include <QSettings>

#include "core/paths.h"

namespace quorvel {

namespace {
const Setting kUpdateBaseUrl{QStringLiteral("updateBaseUrl"), "QUORVEL_UPDATE_URL",
                             QStringLiteral("https://update.quorvel.cn")};
const Setting kVendorSite{QStringLiteral("vendorSite"), "QUORVEL_VENDOR_SITE",
                          QStringLiteral("https://www.quorvel.cn")};
const Setting kUpdateCaFile{QStringLiteral("updateCaFile"), "QUORVEL_UPDATE_CA", QString()};
const Setting kUpdateTimeScale{QString(), "QUORVEL_UPDATE_TIME_SCALE", 1.0};
const Setting kMirroredPreview{QStringLiteral("mirroredPreview"), "QUORVEL_MIRRORED_PREVIEW", true};
const Setting kCameraSource{QString(), "QUORVEL_CAMERA", QString()};
const Setting kOnnxThreads{QString(), "QUORVEL_THREADS", QString()};
}  // namespace

QString AppConfig::filePath() {
    return appSupportDir() + QStringLiteral("/quorvel.ini");
}

QVariant AppConfig::value(const Setting& setting) {
    if (setting.environment) {
        const QString fromEnvironment = qEnvironmentVariable(setting.environment);
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
    }
    if (!setting.key.isEmpty()) {
        const QSettings file(filePath(), QSettings::IniFormat);
        if (file.contains(setting.key))
            return file.value(setting.key);
    }
    return setting.fallback;
}

QString AppConfig::updateBaseUrl() {
    QString url = value(kUpdateBaseUrl).toString().trimmed();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

QString AppConfig::vendorSite() {
    return value(kVendorSite).toString().trimmed();
}

QString AppConfig::updateCaFile() {
    return value(kUpdateCaFile).toString().trimmed();
}

double AppConfig::updateTimeScale() {
    bool ok = false;
    const double scale = value(kUpdateTimeScale).toDouble(&ok);
    return ok && scale > 0 && scale <= 1 ? scale : 1.0;
}

bool AppConfig::mirroredPreview() {
    const QString text = value(kMirroredPreview).toString().trimmed().toLower();
    return !(text == QLatin1String("0") || text == QLatin1String("false") ||
             text == QLatin1String("no") || text == QLatin1String("off"));
}

QString AppConfig::cameraSource() {
    return value(kCameraSource).toString();
}

std::optional<int> AppConfig::onnxThreads() {
    bool ok = false;
    // Base 0, as the variable was always read: "0x4" and "010" count too.
    const int wanted = value(kOnnxThreads).toString().toInt(&ok, 0);
    return ok && wanted > 0 ? std::optional(wanted) : std::nullopt;
}

}  // namespace quorvel
