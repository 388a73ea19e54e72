/*
 * Renders one photo to a JPEG of the requested size, colour and byte window. exportPhoto picks the
 * transparent cut-out or else the saved photo, composes it on a background, has encodeWithinWindow
 * search for a quality, and writes the file last. Failures raised here are exceptions whose text
 * the batch export stores in its outcome.
 */
#include "export/photo_export.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "core/atomic_file.h"
#include "core/file_bytes.h"
#include "storage/cutout_files.h"
#include "imaging/image_codec.h"
#include "photo/photo_cutout.h"

namespace quorvel {

namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

QString kb(qint64 bytes) {
    return QString::number(double(bytes) / 1024.0, 'f', 1);
}

QString windowText(const SizeWindow& window) {
    return window.minBytes > 0
               ? QStringLiteral("%1–%2 KB").arg(window.minBytes / 1024).arg(window.maxBytes / 1024)
               : QStringLiteral("%1 KB 以内").arg(window.maxBytes / 1024);
}

QByteArray jpegAt(const cv::Mat& image, int quality) {
    return encodeImage(".jpg", image, {cv::IMWRITE_JPEG_QUALITY, quality});
}

// When no bytes can be read the result is an empty matrix, which exportPhoto tests with empty().
cv::Mat decodeFile(const QString& path, int flags) {
    const std::optional<QByteArray> bytes = readFileBytes(path);
    return bytes ? decodeImage(*bytes, flags) : cv::Mat();
}

}  // namespace

FittedJpeg encodeWithinWindow(const cv::Mat& image, const std::optional<SizeWindow>& window,
                              int minQuality) {
    if (!window)
        return {jpegAt(image, std::max(95, minQuality)), std::max(95, minQuality)};
    // File size grows with quality: the highest quality still inside the upper bound.
    int low = std::clamp(minQuality, 1, 100);
    // If the lowest allowed quality is already too large, no higher one can fit.
    QByteArray best = jpegAt(image, low);
    if (best.size() > window->maxBytes)
        fail(QStringLiteral("无法压缩到 %1：质量 %2 时仍有 %3 KB")
                 .arg(windowText(*window))
                 .arg(low)
                 .arg(kb(best.size())));
    int bestQuality = low;
    int high = 100;
    // best holds the encoding at low and stays within the upper bound. From 60 to 100 the first
    // try is 80; if that is too large, high becomes 79 and the next try is 70.
    while (low < high) {
        // Rounding up ensures progress: with low 60 and high 61, rounding down would retry 60
        // forever.
        const int mid = (low + high + 1) / 2;
        QByteArray attempt = jpegAt(image, mid);
        if (attempt.size() <= window->maxBytes) {
            low = mid;
            best = std::move(attempt);
            bestQuality = mid;
        } else {
            high = mid - 1;
        }
    }
    // best now has the highest quality under the upper bound, so no other quality can lift it to
    // minBytes.
    if (best.size() < window->minBytes)
        fail(QStringLiteral("无法压缩到 %1：质量 %2 时只有 %3 KB")
                 .arg(windowText(*window))
                 .arg(bestQuality)
                 .arg(kb(best.size())));
    return {best, bestQuality};
}

ExportedPhoto exportPhoto(const QString& photoPath, const ExportSpec& spec,
                          const QString& outputPath) {
    ExportedPhoto result;
    cv::Mat source = decodeFile(cutoutPathFor(photoPath), cv::IMREAD_UNCHANGED);
    // Four channels mean the image carries transparency; a missing cut-out or one without alpha
    // falls back to the saved photo.
    result.fromCutout = !source.empty() && source.channels() == 4;
    cv::Vec3b background = spec.background;
    if (!result.fromCutout) {
        source = decodeFile(photoPath, cv::IMREAD_COLOR);
        if (source.empty())
            fail(QStringLiteral("无法读取照片：") + QDir::toNativeSeparators(photoPath));
        // Without a cut-out the person cannot be lifted off the saved white background.
        background = cv::Vec3b(255, 255, 255);
    }
    const cv::Mat image = composeOnBackground(source, spec.size, background);
    source.release();
    const FittedJpeg jpeg = encodeWithinWindow(image, spec.window, spec.minQuality);
    const QString folder = QFileInfo(outputPath).path();
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("无法创建文件夹：") + QDir::toNativeSeparators(folder));
    // The size window was checked above, so a photo that cannot fit leaves outputPath untouched.
    writeFileAtomically(outputPath, withJfifDensity(jpeg.bytes, spec.dpi));
    result.output = outputPath;
    result.size = spec.size;
    result.bytes = jpeg.bytes.size();
    result.quality = jpeg.quality;
    return result;
}

}  // namespace quorvel
