#pragma once
// One saved ID photo written to an export standard: made again from its kept cut-out on the
// chosen background, or, for a photo saved before cut-outs were kept, from the photo itself
// on white; framed by the station's rule in the preset's size; JPEG at the highest quality
// whose file lands in the preset's size window.
//
// Pure functions over files, safe on any thread (exports run on the thread pool).
#include <QByteArray>
#include <QString>
#include <opencv2/core.hpp>
#include <optional>

#include "export/export_presets.h"

namespace quorvel {

struct ExportSpec {
    cv::Size size;
    cv::Vec3b background;
    std::optional<SizeWindow> window;
    int minQuality = 1;
    int dpi = 300;  // written into the file's JFIF header
};

struct ExportedPhoto {
    QString output;
    cv::Size size;
    qint64 bytes = 0;
    int quality = 0;
    bool fromCutout = false;  // false: no cut-out was kept, made on white from the photo
};

// JPEG bytes and the quality used: 95 without a window; with one, the highest quality from
// `minQuality` up whose file fits. Throws std::runtime_error("无法压缩到 20–40 KB：…") when no
// quality lands inside the window.
struct FittedJpeg {
    QByteArray bytes;
    int quality = 0;
};
FittedJpeg encodeWithinWindow(const cv::Mat& image, const std::optional<SizeWindow>& window,
                              int minQuality);

// Writes the photo at `photoPath` to `outputPath` (folders made, the file replaced whole).
// Throws std::runtime_error with the operator text: photo unreadable, window missed, write
// failed; nothing is written then.
ExportedPhoto exportPhoto(const QString& photoPath, const ExportSpec& spec,
                          const QString& outputPath);

}  // namespace quorvel
