#include "imaging/crop_geometry.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace quorvel {

namespace {
constexpr double kGuideRatio = 7.0 / 9.0;  // width / height of an ID photo
}

cv::Rect cropGuideRect(cv::Size image) {
    const int width = int(std::lround(image.height * kGuideRatio));
    if (width > 0 && width < image.width)
        return {(image.width - width) / 2, 0, width, image.height};
    const int height = int(std::lround(image.width / kGuideRatio));
    if (height < 1 || height >= image.height)
        return {0, 0, image.width, image.height};
    return {0, (image.height - height) / 2, image.width, height};
}

cv::Mat cropGuideRatio(const cv::Mat& image) {
    return image(cropGuideRect(image.size()));
}

cv::Mat analysisImage(const cv::Mat& crop) {
    if (crop.cols <= kAnalysisWidth)
        return crop;
    cv::Mat scaled;
    const int height = int(std::lround(crop.rows * double(kAnalysisWidth) / crop.cols));
    const int interpolation = crop.cols < 2 * kAnalysisWidth ? cv::INTER_LINEAR : cv::INTER_AREA;
    cv::resize(crop, scaled, cv::Size(kAnalysisWidth, height), 0, 0, interpolation);
    return scaled;
}

}  // namespace quorvel
