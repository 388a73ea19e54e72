/*
 * Cuts a centred or face-centred region out of a camera frame and shrinks it to a width the
 * detector accepts. The plain centred cut fixes the region's size for both variants; the face
 * variant merely slides it. analysisSize decides the dimensions, analysisImage allocates them, and
 * writeAnalysisImage fills them, so the three must keep the same width test.
 */
#include "imaging/crop_geometry.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace quorvel {

namespace {
constexpr double kGuideRatio = 7.0 / 9.0;  // width / height of an ID photo
}

cv::Rect cropGuideRect(cv::Size image) {
    // 1280 × 720 gives width 560 and x 360; 720 × 1280 gives 996, too wide, so the height becomes
    // 926 and y 177.
    const int width = int(std::lround(image.height * kGuideRatio));
    if (width > 0 && width < image.width)
        return {(image.width - width) / 2, 0, width, image.height};
    const int height = int(std::lround(image.width / kGuideRatio));
    if (height < 1 || height >= image.height)
        return {0, 0, image.width, image.height};
    return {0, (image.height - height) / 2, image.width, height};
}

cv::Rect cropGuideRectAround(cv::Size image, const cv::Rect2d& face) {
    const cv::Rect centred = cropGuideRect(image);
    const cv::Rect2d room(face.x - 0.25 * face.width, face.y - 0.6 * face.height, 1.5 * face.width,
                          2.2 * face.height);
    if ((room & cv::Rect2d(centred)).area() >= room.area() - 1e-6)
        return centred;
    // The centred cut already spans the full width or height, so one clamp range is zero and the
    // cut moves along a single axis.
    const int left = int(std::lround(face.x + face.width / 2 - centred.width / 2.0));
    const int top = int(std::lround(face.y + face.height / 2 - 0.42 * centred.height));
    return {std::clamp(left, 0, image.width - centred.width), std::clamp(top, 0, image.height - centred.height),
            centred.width, centred.height};
}

cv::Mat cropGuideRatio(const cv::Mat& image) {
    return image(cropGuideRect(image.size()));
}

cv::Mat analysisImage(const cv::Mat& crop) {
    if (crop.cols <= kAnalysisWidth)
        return crop;
    cv::Mat scaled(analysisSize(crop.size()), crop.type());
    writeAnalysisImage(crop, scaled);
    return scaled;
}

cv::Size analysisSize(cv::Size crop) {
    if (crop.width <= kAnalysisWidth)
        return crop;
    return {kAnalysisWidth, int(std::lround(crop.height * double(kAnalysisWidth) / crop.width))};
}

void writeAnalysisImage(const cv::Mat& crop, cv::Mat& into) {
    if (crop.cols <= kAnalysisWidth) {
        crop.copyTo(into);
        return;
    }
    const int interpolation = crop.cols < 2 * kAnalysisWidth ? cv::INTER_LINEAR : cv::INTER_AREA;
    // The target size comes from `into`, which must therefore be allocated beforehand.
    cv::resize(crop, into, into.size(), 0, 0, interpolation);
}

}  // namespace quorvel
