#pragma once
// The station's settings: one INI file, quorvel.ini in the application-support directory, as
// Windows editors write it (see readIniFile: UTF-8 or UTF-16, values exactly as written). Every
// setting has a built-in default; where tests and demos need to point the station elsewhere,
// an environment variable overrides the file. Values are read on every call, so a changed
// file or variable counts from its next use. A damaged file counts as absent. Thread-safe.
//
// Adding a setting: one Setting constant in app_config.cpp, one accessor here, one row in the
// README's settings table.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace quorvel {

// One setting: its key in the file (empty: not read from the file), the environment variable
// that overrides it (nullptr: none) and its built-in default.
struct Setting {
    QString key;
    const char* environment = nullptr;
    QVariant fallback;
};

class AppConfig {
public:
    // <application-support directory>/quorvel.ini
    static QString filePath();

    // The environment variable when it is set and not empty, else the file's value when the
    // file has the key, else the default.
    static QVariant value(const Setting& setting);

    // Scheme and host of the update service, without a trailing slash.
    static QString updateBaseUrl();
    // The vendor's web site, named in the hint to download an update by hand.
    static QString vendorSite();
    // A PEM file whose certificates the update exchanges trust besides the system's ones;
    // empty for none.
    static QString updateCaFile();
    // For tests only: a factor in (0, 1] applied to the update exchanges' time limits, so that
    // a test of a time limit does not wait for it in full. 1 unless the environment sets it.
    static double updateTimeScale();
    // The live view is shown as a mirror shows the student (saved photos never are); on unless
    // the file or the environment says 0, false, no or off (1, true, yes and on say on; any
    // other value counts as the default and is named by notices()).
    static bool mirroredPreview();
    // What replaces camera 0 (a device index, or a path or address OpenCV opens); empty for
    // camera 0 itself. Environment only.
    static QString cameraSource();
    // The threads asked for the neural networks' pool: a positive number, or nothing when
    // none is asked for. Environment only.
    static std::optional<int> onnxThreads();

    // What the operator must hear about the file, once at start: a damaged file is copied
    // aside ("设置文件 quorvel.ini 已损坏，已另存为 …，已使用默认设置"), and every switch whose
    // value is neither on nor off is named with its key. Empty when all is well.
    static QStringList notices();
};

}  // namespace quorvel
