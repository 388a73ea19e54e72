#pragma once
// Where the text lines of a page run and how they are cut out: the page's reading direction
// from the detected boxes (upright, turned by a quarter, tilted), each box's corners in reading
// order, the line image cut along them, and the box's rectangle on the page turned upright and
// levelled. Angles are in degrees in image coordinates (y down): 0 reads left to right, 90 top
// to bottom (a page turned clockwise), 180 upside down.
//
// Pure functions, safe on any thread.
#include <array>
#include <opencv2/core.hpp>
#include <vector>

namespace quorvel {

// A text line's corners as its text is read: top left, top right, bottom right, bottom left.
using LineCorners = std::array<cv::Point2f, 4>;

// The reading direction of most boxes: along their long sides, 0 or 90 (the text's own
// direction along that axis is not known from boxes; try the angle + 180 for the other), plus
// the boxes' median tilt when that is a degree or more. 0 when no box is clearly longer than
// high.
double readingAngle(const std::vector<cv::RotatedRect>& boxes);

// The corners of `box` in reading order for text read at `angle`: the side nearest that
// direction runs from the first corner to the second.
LineCorners cornersInReadingOrder(const cv::RotatedRect& box, double angle);

// The line image between the corners, cut from the BGR page with a perspective warp (edges
// repeated outside the page), turned by 90° when it is at least 1.5 times taller than wide.
cv::Mat cutLine(const cv::Mat& page, const LineCorners& corners);

// The axis-parallel rectangle around the corners on the page turned by -angle, in pixels of
// that turned page (its own top left at 0, 0).
cv::Rect2d levelledRect(const LineCorners& corners, double angle, cv::Size page);

}  // namespace quorvel
