/*
 * Mattes one image: prepare() builds the buffers, run() gives them their shapes and feeds them to
 * the session. Both work from the same even size, so a change to a buffer's length in one needs
 * the matching shape in the other. The constructor checks the input names once, since the buffers
 * are matched to them by order alone.
 */
#include "inference/rvm_matting.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "inference/matte_tensors.h"

namespace quorvel {

namespace {
const std::vector<std::string> kInputNames{"src", "r1i", "r2i", "r3i", "r4i", "downsample_ratio"};
}  // namespace

// m_opacity is looked up through m_model, so m_model has to stay declared before it.
RvmMatting::RvmMatting(const QByteArray& modelBytes)
    : m_model(modelBytes), m_opacity(m_model.outputIndex("pha", "the RVM model")) {
    if (m_model.inputNames() != kInputNames)
        throw std::runtime_error(
            "the RVM model's inputs are not src, r1i, r2i, r3i, r4i, downsample_ratio");
}

cv::Size RvmMatting::inputSize(cv::Size image) {
    // 641 × 479 becomes 640 × 478, so the halved sides of r2 and r3 are exact.
    return {image.width - image.width % 2, image.height - image.height % 2};
}

float RvmMatting::downsampleRatio(cv::Size size) {
    constexpr float kCoarseSide = 288;
    const int longest = std::max(size.width, size.height);
    // A longest side of 480 gives 0.6; 1280 gives 0.225, raised to 0.4; 200 gives 1.44, cut to 1.
    // The test for zero avoids a division by it.
    return longest > 0 ? std::clamp(kCoarseSide / float(longest), 0.4f, 1.0f) : 0.4f;
}

RvmMatting::Input RvmMatting::prepare(const cv::Mat& image) {
    const cv::Size size = inputSize(image.size());
    const size_t quarter = size_t(size.height / 2) * size_t(size.width / 2);
    return {size,
            planarRgb(image(cv::Rect(cv::Point(0, 0), size)), 1.0 / 255.0, 0.0),
            std::vector<float>(1, 0.0f),
            std::vector<float>(quarter, 0.0f),
            std::vector<float>(quarter, 0.0f),
            std::vector<float>(4, 0.0f),
            std::vector<float>(1, downsampleRatio(size))};
}

cv::Mat RvmMatting::run(Input& input) {
    const int h = input.size.height, w = input.size.width;
    const std::array<FloatInput, 6> inputs{
        FloatInput{input.src, {1, 3, h, w}},        FloatInput{input.r1, {1, 1, 1, 1}},
        FloatInput{input.r2, {1, 1, h / 2, w / 2}}, FloatInput{input.r3, {1, 1, h / 2, w / 2}},
        FloatInput{input.r4, {1, 1, 2, 2}},         FloatInput{input.ratio, {1}}};
    // Only the opacity is asked for: the other outputs would be copied out and dropped.
    const std::array<std::size_t, 1> outputs{m_opacity};
    // Only one output was requested, so it is result 0 whatever m_opacity is.
    return matteFromOpacity(m_model.run(inputs, outputs).at(0), input.size);
}

}  // namespace quorvel
