#pragma once
// A square region of a picture, turned and optionally mirrored, cut out at a fixed size: the
// face and eye crops the landmark models take. Pure functions, any thread.
#include <opencv2/core.hpp>

namespace quorvel {

struct RotatedSquare {
    cv::Point2d centre;   // in the picture's pixels
    double side = 0;      // in the picture's pixels
    double angle = 0;     // radians: the crop's x axis points this way in the picture
    bool mirrored = false;  // the crop's x axis runs the other way (a left eye given as a right)
};

// The square `region` around the line from `a` to `b`, centred on its midpoint, `sideFactor`
// times its length wide, turned so that a→b runs to the right.
RotatedSquare squareAlong(cv::Point2d a, cv::Point2d b, double sideFactor, bool mirrored = false);

struct CropPatch {
    cv::Mat pixels;     // size × size, the picture's type; outside the picture black
    cv::Matx23d toImage;  // a crop pixel (x, y) to the picture's pixels
};

// The region cut out of `image` at size × size pixels (bilinear).
CropPatch cropRotatedSquare(const cv::Mat& image, const RotatedSquare& region, int size);

// A point of the crop in the picture's pixels.
cv::Point2d toImage(const cv::Matx23d& toImage, double x, double y);

}  // namespace quorvel
