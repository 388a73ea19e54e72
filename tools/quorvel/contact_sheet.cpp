/*
 * Lays out rows of three panels on one grey canvas. A first pass scales the panels to a common
 * height and finds the widest row; the canvas is then allocated once and a second pass copies the
 * panels in, left to right and top to bottom.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace quorvel::tool {

namespace {
constexpr int kGap = 12;
const cv::Scalar kGround(128, 128, 128);

// May return a view sharing the input's pixels when no conversion or scaling is needed. A 600 x
// 800 image at height 400 becomes 300 wide.
cv::Mat toHeight(const cv::Mat& image, int height) {
    cv::Mat colour = image;
    if (image.channels() == 1)
        cv::cvtColor(image, colour, cv::COLOR_GRAY2BGR);
    if (colour.rows == height)
        return colour;
    const int width = std::max(1, int(std::lround(double(colour.cols) * height / colour.rows)));
    cv::Mat scaled;
    cv::resize(colour, scaled, cv::Size(width, height), 0, 0,
               height < colour.rows ? cv::INTER_AREA : cv::INTER_LINEAR);
    return scaled;
}
}  // namespace

cv::Mat contactSheet(const std::vector<ContactRow>& rows) {
    if (rows.empty())
        return {};
    const int height = std::max_element(rows.begin(), rows.end(), [](const ContactRow& a, const ContactRow& b) {
                           return a.photo.rows < b.photo.rows;
                       })->photo.rows;
    std::vector<std::vector<cv::Mat>> panels;
    int width = 0;
    for (const ContactRow& row : rows) {
        std::vector<cv::Mat> line{toHeight(row.source, height), toHeight(row.matte, height),
                                  toHeight(row.photo, height)};
        int lineWidth = kGap;
        for (const cv::Mat& panel : line) lineWidth += panel.cols + kGap;
        width = std::max(width, lineWidth);
        panels.push_back(std::move(line));
    }
    // Two rows at height 441 give 12 + 2 * (441 + 12) = 918 pixels.
    cv::Mat sheet(kGap + int(rows.size()) * (height + kGap), width, CV_8UC3, kGround);
    int top = kGap;
    for (const std::vector<cv::Mat>& line : panels) {
        int left = kGap;
        for (const cv::Mat& panel : line) {
            // Panel and target area must agree in size and type, or copyTo would allocate a new
            // array and leave the sheet unchanged.
            panel.copyTo(sheet(cv::Rect(left, top, panel.cols, panel.rows)));
            left += panel.cols + kGap;
        }
        top += height + kGap;
    }
    return sheet;
}

}  // namespace quorvel::tool
