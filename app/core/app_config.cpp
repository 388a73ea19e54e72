/*
 * Resolves each setting by trying its environment variable, then the INI file, then the built-in
 * default, and converts the result to the type the caller needs. The accessors go through value(),
 * which keeps no state and parses the file anew whenever the environment does not decide. Bad
 * input is replaced by a default without a word there, so notices() reads the file separately to
 * tell the operator what was ignored.
 */
#include "core/app_config.h"

#include <optional>

#include "core/damaged_copy.h"
#include "core/ini_file.h"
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

// The switches of the file, for the notices about values that are neither on nor off.
const Setting* const kSwitches[] = {&kMirroredPreview};

// Blanks around the text and its case do not matter, so " ON " gives true. Empty or unknown text
// gives nothing, which lets callers tell a bad value from a plain off.
std::optional<bool> switchValue(const QString& text) {
    const QString t = text.trimmed().toLower();
    for (const char* on : {"1", "true", "yes", "on"})
        if (t == QLatin1String(on))
            return true;
    for (const char* off : {"0", "false", "no", "off"})
        if (t == QLatin1String(off))
            return false;
    return std::nullopt;
}

// The default also replaces text that is set but unreadable: with QUORVEL_MIRRORED_PREVIEW=maybe
// the file is not asked, "maybe" is no switch, and the result is true.
bool switchSetting(const Setting& setting) {
    return switchValue(AppConfig::value(setting).toString()).value_or(setting.fallback.toBool());
}

}  // namespace

QString AppConfig::filePath() {
    return appSupportDir() + QStringLiteral("/quorvel.ini");
}

QVariant AppConfig::value(const Setting& setting) {
    if (setting.environment) {
        const QString fromEnvironment = qEnvironmentVariable(setting.environment);
        // An empty variable counts as unset, so it cannot blank out the file's value.
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
    }
    if (!setting.key.isEmpty()) {
        const IniFile file = readIniFile(filePath());
        // A key that is present with an empty value still wins over the default.
        if (!file.damaged && file.values.contains(setting.key))
            return file.values.value(setting.key);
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
    // Text that is no number, zero, negative factors and factors above 1 all give 1.0: "0.1" is
    // taken, "5" is not.
    return ok && scale > 0 && scale <= 1 ? scale : 1.0;
}

bool AppConfig::mirroredPreview() {
    return switchSetting(kMirroredPreview);
}

QStringList AppConfig::notices() {
    const QString what = QStringLiteral("设置文件 quorvel.ini ");
    const IniFile file = readIniFile(filePath());
    // Returns before the switches are checked, since a damaged file has no values to judge. Each
    // call in this state tries to make another copy of the file.
    if (file.damaged)
        return {damageNotice(what, filePath(), QStringLiteral("已使用默认设置"))};
    QStringList notices;
    for (const Setting* setting : kSwitches) {
        const auto found = file.values.constFind(setting->key);
        // A missing key is no mistake and gives no notice. The texts are filled in by one arg()
        // call, so a value such as "%3" is shown as it is and not filled in again.
        if (found != file.values.constEnd() && !switchValue(*found))
            notices << what + QStringLiteral("中 %1 的值“%2”无法识别（应为 true 或 false），已按默认值 %3 处理")
                                  .arg(setting->key, *found,
                                       setting->fallback.toBool() ? QStringLiteral("true")
                                                                  : QStringLiteral("false"));
    }
    return notices;
}

QString AppConfig::cameraSource() {
    return value(kCameraSource).toString();
}

std::optional<int> AppConfig::onnxThreads() {
    bool ok = false;
    // Base 0, as the variable was always read: "0x4" and "010" count too.
    const int wanted = value(kOnnxThreads).toString().toInt(&ok, 0);
    // The empty default does not parse, so an unset variable gives nothing, as do 0 and negative
    // numbers. "010" is octal and gives 8.
    return ok && wanted > 0 ? std::optional(wanted) : std::nullopt;
}

}  // namespace quorvel
