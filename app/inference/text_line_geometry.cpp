/*
 * Works out which way the text on a page runs and uses that direction to order, cut out and level
 * the line boxes. readingAngle() takes a robust common angle from all boxes;
 * cornersInReadingOrder() and levelledRect() take an angle in the same degrees, with y pointing
 * down. The corner order top left, top right, bottom right, bottom left, as seen by a reader, is
 * what cutLine() relies on. All functions depend on their arguments alone.
 */
#include "inference/text_line_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>

namespace quorvel {

namespace {

// Boxes at least this much longer than high show which way their line runs.
constexpr double kElongated = 1.5;
// Tilts below this many degrees are left alone: rows are found without levelling them.
constexpr double kLevelFrom = 1.0;
// Line images this much taller than wide hold text that runs down: they are turned.
constexpr double kTall = 1.5;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The direction of the box's long side, in [0, 180).
double longSideAngle(const cv::RotatedRect& box) {
    cv::Point2f p[4];
    box.points(p);
    // Neighbouring corners span the two sides, so the result does not depend on which side the box
    // calls its width.
    const cv::Point2f first = p[1] - p[0], second = p[2] - p[1];
    const cv::Point2f side = cv::norm(first) >= cv::norm(second) ? first : second;
    const double angle = std::atan2(side.y, side.x) * 180.0 / std::numbers::pi;
    // A side has no sense of direction, so opposite angles fold together: −30 and 150 both give
    // 150.
    return std::fmod(angle + 180.0, 180.0);
}

}  // namespace

double readingAngle(const std::vector<cv::RotatedRect>& boxes) {
    std::vector<double> angles;
    for (const cv::RotatedRect& box : boxes) {
        const float longer = std::max(box.size.width, box.size.height);
        const float shorter = std::min(box.size.width, box.size.height);
        // A 40 × 30 box is too square to tell its direction and has no vote; 45 × 30 has one.
        if (shorter > 0 && longer >= kElongated * shorter)
            angles.push_back(longSideAngle(box));
    }
    if (angles.empty())
        return 0;
    const auto vertical = std::count_if(angles.begin(), angles.end(),
                                        [](double a) { return std::abs(a - 90.0) < 45.0; });
    // Lines count as vertical only when they are more than half; a tie gives 0.
    const double nominal = 2 * vertical > std::ptrdiff_t(angles.size()) ? 90.0 : 0.0;
    for (double& angle : angles) {
        // Measures each angle as a deviation in (−90, 90] from the nominal one. With nominal 0,
        // 178 becomes −2 and so lies next to 2, as the median needs.
        angle -= nominal;
        if (angle > 90.0)
            angle -= 180.0;
        else if (angle <= -90.0)
            angle += 180.0;
    }
    // The median keeps a few stray boxes from tilting the page. For an even count it is the upper
    // of the two middle values.
    const auto middle = angles.begin() + std::ptrdiff_t(angles.size() / 2);
    std::nth_element(angles.begin(), middle, angles.end());
    // With nominal 90, a median of 0.6 returns 90 and one of 3 returns 93. The result can be
    // negative.
    return std::abs(*middle) >= kLevelFrom ? nominal + *middle : nominal;
}

LineCorners cornersInReadingOrder(const cv::RotatedRect& box, double angle) {
    const double r = radians(angle);
    const cv::Point2f along(float(std::cos(r)), float(std::sin(r)));
    // At angle 0 this is (0, 1); at 90, where lines run down the page, it is (−1, 0), so the next
    // line lies to the left.
    const cv::Point2f down(-along.y, along.x);
    cv::Point2f p[4];
    box.points(p);
    const cv::Point2f first = p[1] - p[0], second = p[2] - p[1];
    const auto alignment = [&](const cv::Point2f& side) {
        return std::abs(side.dot(along)) / std::max(cv::norm(side), 1e-6);
    };
    // The side is chosen by direction, not length: at angle 0, a box 20 wide and 30 high keeps 20
    // as its width.
    const bool firstAlong = alignment(first) >= alignment(second);
    cv::Point2f width = firstAlong ? first : second;
    cv::Point2f height = firstAlong ? second : first;
    // Flipping a side leaves the box unchanged and only decides which corner comes out as the top
    // left.
    if (width.dot(along) < 0)
        width = -width;
    if (height.dot(down) < 0)
        height = -height;
    const cv::Point2f topLeft = box.center - 0.5f * width - 0.5f * height;
    return {topLeft, topLeft + width, topLeft + width + height, topLeft + height};
}

cv::Mat cutLine(const cv::Mat& page, const LineCorners& corners) {
    // At least one pixel each way, so that a degenerate box still gives warpPerspective() a valid
    // size.
    const int width = std::max(1, int(std::lround(cv::norm(corners[1] - corners[0]))));
    const int height = std::max(1, int(std::lround(cv::norm(corners[3] - corners[0]))));
    const cv::Point2f target[4] = {
        {0, 0}, {float(width), 0}, {float(width), float(height)}, {0, float(height)}};
    const cv::Mat transform = cv::getPerspectiveTransform(corners.data(), target);
    cv::Mat line;
    // Where a box reaches past the page, the nearest edge pixels are repeated instead of a black
    // border.
    cv::warpPerspective(page, line, transform, cv::Size(width, height), cv::INTER_LINEAR,
                        cv::BORDER_REPLICATE);
    // A 20 × 30 cut is turned to 30 × 20; its top becomes the left end, so text running down reads
    // from left to right.
    if (height >= kTall * width)
        cv::rotate(line, line, cv::ROTATE_90_COUNTERCLOCKWISE);
    return line;
}

cv::Rect2d levelledRect(const LineCorners& corners, double angle, cv::Size page) {
    const double r = radians(angle), c = std::cos(r), s = std::sin(r);
    const double w = page.width, h = page.height;
    // The size of the canvas that holds the whole turned page: 1000 × 600 at 90 degrees needs 600
    // × 1000.
    const double turnedWidth = std::abs(w * c) + std::abs(h * s);
    const double turnedHeight = std::abs(w * s) + std::abs(h * c);
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (const cv::Point2f& corner : corners) {
        const double dx = corner.x - w / 2, dy = corner.y - h / 2;
        // Turns by −angle about the page centre, then moves the origin to the canvas corner. In
        // that example the page corner (1000, 0) lands on (0, 0).
        const double x = c * dx + s * dy + turnedWidth / 2;
        const double y = -s * dx + c * dy + turnedHeight / 2;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace quorvel
