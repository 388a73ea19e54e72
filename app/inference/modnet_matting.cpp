/*
 * Runs the matting model on a scaled copy: prepare() picks the size and fills the planes, and
 * run() needs both to shape the tensor and to check the output. The matte keeps that size and is
 * not scaled back here.
 */
#include "inference/modnet_matting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "inference/matte_tensors.h"

namespace quorvel {

ModnetMatting::ModnetMatting(const QByteArray& modelBytes)
    : m_model(modelBytes) {}

cv::Size ModnetMatting::inputSize(cv::Size image) {
    // Rounds to the nearest integer, then down to a multiple of 32, but never below 32. A 1920 x
    // 1080 image gives a width of 910.2, so 910 and then 896, at a height of 512.
    const auto fit = [](double side) {
        const int rounded = int(std::lround(side));
        return std::max(rounded - rounded % 32, 32);
    };
    if (image.width < image.height)
        return {fit(512), fit(double(image.height) / image.width * 512)};
    return {fit(double(image.width) / image.height * 512), fit(512)};
}

ModnetMatting::Input ModnetMatting::prepare(const cv::Mat& image) {
    const cv::Size size = inputSize(image.size());
    cv::Mat small;
    cv::resize(image, small, size, 0, 0, cv::INTER_AREA);
    return {size, planarRgb(small, 1.0 / 127.5, -1.0)};
}

cv::Mat ModnetMatting::run(Input& input) {
    const std::array<FloatInput, 1> inputs{
        FloatInput{input.src, {1, 3, input.size.height, input.size.width}}};
    const std::array<std::size_t, 1> outputs{0};
    return matteFromOpacity(m_model.run(inputs, outputs).at(0), input.size);
}

}  // namespace quorvel
