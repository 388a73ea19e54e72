/*
 * Finds text lines by running a segmentation model and turning its probability map into rotated
 * boxes. detect() resizes and normalises the page, runs the model, checks the map's shape and
 * passes it to boxesFromMap(), which labels connected regions, filters them, grows their
 * rectangles and scales them to the page. The second step uses only its arguments, so it also
 * works on a map from elsewhere.
 */
#include "inference/text_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace quorvel {

namespace {

constexpr int kMaxSide = 960;
constexpr int kSizeStep = 32;
constexpr float kTextThreshold = 0.3f;
constexpr double kBoxThreshold = 0.6;
constexpr double kGrowRatio = 1.5;
constexpr int kMinSide = 3;

// Per-channel normalisation in the B, G, R order the page is decoded in.
constexpr std::array<float, 3> kMean{0.485f, 0.456f, 0.406f};
constexpr std::array<float, 3> kStd{0.229f, 0.224f, 0.225f};

// The model's input size: longer side at most 960, both sides multiples of 32.
cv::Size inputSize(cv::Size page) {
    // The cap of 1 keeps small pages from being enlarged to 960. A 2480 × 3508 page has a ratio of
    // about 0.274 and becomes 672 × 960.
    const double ratio = std::min(1.0, double(kMaxSide) / std::max(page.width, page.height));
    const auto fit = [ratio](int side) {
        // The lower bound keeps a very thin page from rounding to a side of 0. Each side rounds by
        // itself, so the two scales can differ slightly.
        return std::max(kSizeStep, int(std::lround(side * ratio / kSizeStep)) * kSizeStep);
    };
    return {fit(page.width), fit(page.height)};
}

}  // namespace

TextDetector::TextDetector(const QString& modelPath) : m_model(modelPath) {}

std::vector<cv::RotatedRect> TextDetector::detect(const cv::Mat& bgr) {
    const cv::Size size = inputSize(bgr.size());
    cv::Mat resized;
    cv::resize(bgr, resized, size, 0, 0, cv::INTER_LINEAR);
    std::vector<cv::Mat> channels;
    cv::split(resized, channels);

    const size_t area = size_t(size.area());
    std::vector<float> input(3 * area);
    for (int c = 0; c < 3; ++c) {
        cv::Mat plane(size, CV_32F, input.data() + c * area);
        // Does (v / 255 − mean) / std in one pass: a blue value of 255 becomes (1 − 0.485) /
        // 0.229, about 2.25.
        channels[size_t(c)].convertTo(plane, CV_32F, 1.0 / (255.0 * kStd[size_t(c)]),
                                      -kMean[size_t(c)] / kStd[size_t(c)]);
    }
    const std::array<FloatInput, 1> inputs{FloatInput{input, {1, 3, size.height, size.width}}};
    const std::array<std::size_t, 1> probability{0};
    FloatTensor result = std::move(m_model.run(inputs, probability).at(0));

    // The Mat below trusts this size when it reads the tensor's memory, so the check must come
    // first.
    if (result.shape() != std::vector<int64_t>{1, 1, size.height, size.width})
        throw std::runtime_error("text detection returned a map of an unexpected shape");
    // A view without a copy: `result` owns the values and must outlive it.
    const cv::Mat map(size, CV_32F, result.values().data());
    return boxesFromMap(map, bgr.size());
}

std::vector<cv::RotatedRect> TextDetector::boxesFromMap(const cv::Mat& probability,
                                                        cv::Size pageSize) {
    const cv::Mat text = probability > kTextThreshold;
    cv::Mat labels, stats, centroids;
    // With 8-connectivity, pixels that touch only at a corner belong to the same region.
    const int count = cv::connectedComponentsWithStats(text, labels, stats, centroids, 8, CV_32S);

    std::vector<double> sums(size_t(count), 0.0);
    std::vector<std::vector<cv::Point2f>> pixels(static_cast<size_t>(count));
    for (int y = 0; y < labels.rows; ++y) {
        const int* label = labels.ptr<int>(y);
        const float* value = probability.ptr<float>(y);
        for (int x = 0; x < labels.cols; ++x) {
            sums[size_t(label[x])] += value[x];
            if (label[x] != 0)
                pixels[size_t(label[x])].emplace_back(float(x), float(y));
        }
    }

    const float scaleX = float(pageSize.width) / float(probability.cols);
    const float scaleY = float(pageSize.height) / float(probability.rows);
    std::vector<cv::RotatedRect> boxes;
    for (int i = 1; i < count; ++i) {  // label 0 is the background
        // A region of three pixels at 0.9, 0.5 and 0.31 has a mean of 0.57 and is dropped, though
        // each pixel passed the threshold.
        if (sums[size_t(i)] / stats.at<int>(i, cv::CC_STAT_AREA) < kBoxThreshold)
            continue;
        // Around the pixels' centres; each pixel reaches half a pixel further.
        cv::RotatedRect region = cv::minAreaRect(pixels[size_t(i)]);
        // Pixels 3 to 12 of a row have centres 9 apart but cover 3 to 13: the centre moves from
        // 7.5 to 8 and the width becomes 10.
        region.center += cv::Point2f(0.5f, 0.5f);
        const float width = region.size.width + 1, height = region.size.height + 1;
        if (std::min(width, height) < kMinSide)
            continue;
        // A 100 × 10 region grows by 1000 × 1.5 / 220, about 6.8 on every side, to roughly 113.6 ×
        // 23.6.
        const float grow = float(double(width) * height * kGrowRatio / (2.0 * (width + height)));
        region.size = cv::Size2f(width + 2 * grow, height + 2 * grow);

        cv::Point2f corners[4];
        region.points(corners);
        for (cv::Point2f& corner : corners)
            corner = cv::Point2f(std::clamp(corner.x * scaleX, 0.0f, float(pageSize.width)),
                                 std::clamp(corner.y * scaleY, 0.0f, float(pageSize.height)));
        // Unequal scales and clipping can leave corners that no longer form a rectangle, so one is
        // fitted again.
        const cv::RotatedRect box = cv::minAreaRect(std::vector<cv::Point2f>(corners, corners + 4));
        if (box.size.width > 0 && box.size.height > 0)
            boxes.push_back(box);
    }
    return boxes;
}

}  // namespace quorvel
