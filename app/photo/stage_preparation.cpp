/*
 * Turns encoded photo bytes into an upright image of limited size, its matte and a face box in the
 * same pixels. prepareStage decodes and hands over to stageImage, which drops an implausible box,
 * shrinks image and box together, brightens, then mattes. No state is kept between calls, and an
 * exception from a step ends the run.
 */
#include "photo/stage_preparation.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <vector>

#include "imaging/dark_enhance.h"
#include "imaging/exif_orientation.h"
#include "imaging/image_codec.h"
#include "photo/matting_service.h"

namespace quorvel {

namespace {
constexpr int kLongestSide = 1280;
constexpr double kEdgeTolerance = 20;  // pixels beyond the right and bottom edges
}  // namespace

cv::Mat decodeOriented(const QByteArray& photo) {
    const int orientation = readExifOrientation(photo);
    // OpenCV would turn the image by its EXIF tag itself; the orientation read above is the
    // one place that does it, so a turned photo is turned exactly once.
    cv::Mat image = decodePicture(photo, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
    applyOrientation(image, orientation);
    return image;
}

std::optional<FaceBox> plausibleFace(const std::optional<FaceBox>& face, cv::Size image) {
    if (!face)
        return std::nullopt;
    // The left and top edges get no tolerance: in a 1000-pixel-wide image x = 900, w = 120 passes
    // (1020), x = -1 does not.
    const bool inside = face->x >= 0 && face->y >= 0 &&
                        face->x + face->w <= image.width + kEdgeTolerance &&
                        face->y + face->h <= image.height + kEdgeTolerance;
    return inside ? face : std::nullopt;
}

cv::Size stagedSize(cv::Size image) {
    const int longest = std::max(image.width, image.height);
    if (longest <= kLongestSide)
        return image;
    const double t = double(kLongestSide) / longest;
    // 4000 × 3000 gives t = 0.32 and so 1280 × 960; smaller images are never enlarged.
    return {int(std::lround(image.width * t)), int(std::lround(image.height * t))};
}

std::optional<FaceBox> limitSize(cv::Mat& image, const std::optional<FaceBox>& face) {
    const cv::Size size = stagedSize(image.size());
    if (size == image.size())
        return face;
    const double t = double(kLongestSide) / std::max(image.cols, image.rows);
    cv::Mat smaller;
    cv::resize(image, smaller, size, 0, 0, cv::INTER_AREA);
    image = smaller;
    return face ? std::optional(face->scaled(t)) : std::nullopt;
}

PhotoStage stageImage(MattingService& matting, cv::Mat image, std::optional<FaceBox> face,
                      const StatusCallback& status) {
    // The box is tested against the size before shrinking, because it is still in those pixels.
    face = limitSize(image, plausibleFace(face, image.size()));

    status(QStringLiteral("检测光线并优化…"));
    enhanceIfDark(image);

    status(QStringLiteral("AI 抠图中（本地推理）…"));
    // Matting comes last so that it sees the resized, brightened pixels and the box scaled to
    // them.
    cv::Mat matte = matting.inferAlpha(image, face);
    return PhotoStage{image, matte, face};
}

PhotoStage prepareStage(MattingService& matting, const QByteArray& photo,
                        std::optional<FaceBox> face, const StatusCallback& status) {
    status(QStringLiteral("读取照片…"));
    // The box is tested against the turned image, so it must be in upright pixels.
    PhotoStage stage = stageImage(matting, decodeOriented(photo), face, status);
    status(QStringLiteral("暂存处理结果…"));
    return stage;
}

}  // namespace quorvel
