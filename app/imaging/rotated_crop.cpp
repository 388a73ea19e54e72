/*
 * Builds a square region from a line and samples such a region into an upright patch. One matrix,
 * from crop pixels to picture pixels, serves both the warp and toImage, so points found in a patch
 * map back consistently.
 */
#include "imaging/rotated_crop.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace quorvel {

RotatedSquare squareAlong(cv::Point2d a, cv::Point2d b, double sideFactor, bool mirrored) {
    const cv::Point2d d = b - a;
    return {(a + b) * 0.5, std::hypot(d.x, d.y) * sideFactor, std::atan2(d.y, d.x), mirrored};
}

CropPatch cropRotatedSquare(const cv::Mat& image, const RotatedSquare& region, int size) {
    const double scale = region.side / size;
    // Side 384 at size 192 gives scale 2: one crop pixel steps two picture pixels.
    const double c = std::cos(region.angle) * scale;
    const double s = std::sin(region.angle) * scale;
    const double flip = region.mirrored ? -1 : 1;
    const double half = size / 2.0;
    // image = centre + (u − half)·flip·(c, s) + (v − half)·(−s, c)
    const cv::Matx23d m(flip * c, -s, region.centre.x - half * (flip * c - s),
                        flip * s, c, region.centre.y - half * (flip * s + c));
    CropPatch patch{cv::Mat(), m};
    // The matrix already runs from output to source, hence WARP_INVERSE_MAP; without it OpenCV
    // would invert the matrix first.
    cv::warpAffine(image, patch.pixels, cv::Mat(m), cv::Size(size, size),
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return patch;
}

cv::Point2d toImage(const cv::Matx23d& m, double x, double y) {
    return {m(0, 0) * x + m(0, 1) * y + m(0, 2), m(1, 0) * x + m(1, 1) * y + m(1, 2)};
}

}  // namespace quorvel
