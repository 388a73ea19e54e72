/*
 * Computes an 8-bit opacity matte of the image's own size. inferAlpha tries inferRvm first and
 * turns to inferModnet when that fails or finds too little, then hands the matte to refine. Both
 * models take planar float input and have their output scaled back to the image. A model's session
 * is opened on first use and shared under that model's mutex, while the input is prepared outside
 * the lock.
 */
#include "services/matting_service.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "inference/onnx_env.h"
#include "platform/paths.h"
#include "inference/face_detector.h"  // readModelFile

namespace quorvel {

namespace {

// R, G, B planes of a B, G, R image converted to float as value × alpha + beta, in the
// [1, 3, H, W] layout the models take.
std::vector<float> planarRgb(const cv::Mat& bgr, double alpha, double beta) {
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    cv::Mat floats;
    rgb.convertTo(floats, CV_32FC3, alpha, beta);
    rgb.release();
    const int plane = bgr.rows * bgr.cols;
    std::vector<float> data(size_t(plane) * 3);
    std::vector<cv::Mat> planes;
    // These headers point into `data`, one plane after the other: for a 2 × 2 image R starts at 0,
    // G at 4 and B at 8. Because size and type already match, cv::split keeps these buffers;
    // otherwise it would allocate its own and leave `data` zero.
    for (int c = 0; c < 3; ++c)
        planes.emplace_back(bgr.rows, bgr.cols, CV_32F, data.data() + size_t(c) * plane);
    cv::split(floats, planes);  // writes straight into the planar buffer
    return data;
}

// A tensor over our own buffer: it must not outlive `data`.
Ort::Value tensorOver(std::vector<float>& data, std::initializer_list<int64_t> shape) {
    static const Ort::MemoryInfo memory =
        Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    return Ort::Value::CreateTensor<float>(memory, data.data(), data.size(), shape.begin(),
                                           shape.size());
}

// Element [0][0] of a [1, 1, rows, cols] opacity output as a byte matte: clamped to 0–1,
// then round(255·v).
cv::Mat matteFromOpacity(const Ort::Value& output, int rows, int cols) {
    // The shape is checked before the raw pointer is read, since the loop below trusts rows × cols
    // values to be there.
    const auto shape = output.GetTensorTypeAndShapeInfo().GetShape();
    if (shape.size() != 4 || shape[2] != rows || shape[3] != cols)
        throw std::runtime_error("matting output has an unexpected shape");
    const float* values = output.GetTensorData<float>();
    cv::Mat matte(rows, cols, CV_8UC1);
    for (int r = 0; r < rows; ++r) {
        uchar* row = matte.ptr<uchar>(r);
        const float* in = values + size_t(r) * cols;
        // Clamping comes first because a value outside 0–255 would wrap in the cast to uchar. For
        // example 0.5 gives 127.5, which rounds to 128.
        for (int c = 0; c < cols; ++c)
            row[c] = uchar(std::lround(std::clamp(in[c], 0.0f, 1.0f) * 255.0f));
    }
    return matte;
}

// Matte at the model's size brought back to the image's size.
cv::Mat toImageSize(cv::Mat matte, cv::Size size) {
    if (matte.size() == size)
        return matte;
    cv::Mat resized;
    cv::resize(matte, resized, size, 0, 0, cv::INTER_LINEAR);
    return resized;
}

}  // namespace

MattingService& MattingService::instance() {
    // Constructed once, on the first call, even when threads race for it. The constructor just
    // stores the paths, so a missing model shows up at first inference.
    static MattingService service(assetPath(QStringLiteral("models/rvm_mobilenetv3_fp32.onnx")),
                                  assetPath(QStringLiteral("models/modnet_int8.onnx")));
    return service;
}

MattingService::MattingService(QString rvmModelPath, QString modnetModelPath) {
    rvm_.path = std::move(rvmModelPath);
    modnet_.path = std::move(modnetModelPath);
}

MattingService::~MattingService() = default;

Ort::Session& MattingService::session(Model& model) {
    // The caller must hold model.mutex. If opening throws, the optional stays empty and the next
    // call tries again.
    if (!model.session)
        model.session.emplace(
            openSession(readModelFile(model.path), cpuSessionOptions(intraOpThreads(2))));
    return *model.session;
}

cv::Size MattingService::rvmInputSize(cv::Size image) {
    // Drops an odd last column or row, so 601 × 801 becomes 600 × 800. A side of 1 becomes 0,
    // which makes the colour conversion throw and sends inferAlpha to the fallback.
    return {image.width - image.width % 2, image.height - image.height % 2};
}

cv::Size MattingService::modnetInputSize(cv::Size image) {
    // Rounds to the nearest integer, then down to a multiple of 32.
    const auto fit = [](double side) {
        const int rounded = int(std::lround(side));
        return std::max(rounded - rounded % 32, 32);
    };
    // The shorter side becomes 512 and the longer follows the aspect ratio: 600 × 800 gives a
    // height of 682.67, rounded to 683 and cut to 672, so the input is 512 × 672.
    if (image.width < image.height)
        return {fit(512), fit(double(image.height) / image.width * 512)};
    return {fit(double(image.width) / image.height * 512), fit(512)};
}

cv::Mat MattingService::inferAlpha(const cv::Mat& image) {
    cv::Mat raw;
    try {
        raw = inferRvm(image);
    } catch (const std::exception&) {
        raw.release();  // any RVM failure hands over to the fallback model
    }
    // A matte with coverage below 0.02 counts as a miss, as does an exception above. From here on
    // a failure of the second model reaches the caller.
    if (raw.empty() || coverage(raw) < 0.02) {
        raw.release();
        raw = inferModnet(image);
    }
    // Refinement is optional: if it throws, the unrefined matte is still returned.
    try {
        return refine(image, raw);
    } catch (const std::exception&) {
        return raw;
    }
}

cv::Mat MattingService::inferRvm(const cv::Mat& image) {
    const cv::Size size = rvmInputSize(image.size());
    const int h = size.height, w = size.width;
    // Crops from the top left instead of scaling; toImageSize later stretches the matte over a
    // dropped edge. Values are scaled to 0–1.
    std::vector<float> src = planarRgb(image(cv::Rect(0, 0, w, h)), 1.0 / 255.0, 0.0);
    // These buffers must stay alive until Run returns, as the tensors below just point into them.
    // Their lengths match the shapes given there, for instance h/2 × w/2 for r2 and r3.
    std::vector<float> r1(1, 0.0f), r2(size_t(h / 2) * (w / 2), 0.0f), r3(r2.size(), 0.0f),
        r4(4, 0.0f), ratio(1, 0.4f);

    // Zero recurrent states: every photo is matted as a still image of its own.
    std::array<Ort::Value, 6> inputs = {
        tensorOver(src, {1, 3, h, w}),        tensorOver(r1, {1, 1, 1, 1}),
        tensorOver(r2, {1, 1, h / 2, w / 2}), tensorOver(r3, {1, 1, h / 2, w / 2}),
        tensorOver(r4, {1, 1, 2, 2}),         tensorOver(ratio, {1})};
    // Run pairs names with tensors by position, so this order must match `inputs`.
    static const std::array<const char*, 6> inputNames = {"src", "r1i", "r2i",
                                                          "r3i", "r4i", "downsample_ratio"};
    static const char* const alphaName = "pha";

    cv::Mat matte;
    {
        // Held from opening the session until the matte is copied out, so concurrent callers take
        // turns on this model.
        std::lock_guard lock(rvm_.mutex);
        Ort::Session& rvm = session(rvm_);
        bool hasAlpha = false;
        Ort::AllocatorWithDefaultOptions allocator;
        for (size_t i = 0; i < rvm.GetOutputCount() && !hasAlpha; ++i)
            hasAlpha =
                std::string_view(rvm.GetOutputNameAllocated(i, allocator).get()) == alphaName;
        if (!hasAlpha)
            throw std::runtime_error("the RVM model has no \"pha\" output");
        // Only the opacity is asked for: the other outputs would be copied out and dropped.
        std::vector<Ort::Value> outputs = rvm.Run(Ort::RunOptions{}, inputNames.data(),
                                                  inputs.data(), inputs.size(), &alphaName, 1);
        // Copies the values into the matte's own memory, because the output tensor is gone once
        // this block ends.
        matte = matteFromOpacity(outputs.front(), h, w);
    }
    return toImageSize(std::move(matte), image.size());
}

cv::Mat MattingService::inferModnet(const cv::Mat& image) {
    const cv::Size size = modnetInputSize(image.size());
    cv::Mat small;
    // Both sides are scaled separately, so rounding to 32 can distort the picture slightly;
    // toImageSize undoes that on the matte.
    cv::resize(image, small, size, 0, 0, cv::INTER_AREA);
    // Maps bytes to the range -1 to 1: 0 gives -1 and 255 gives 1.
    std::vector<float> src = planarRgb(small, 1.0 / 127.5, -1.0);
    small.release();
    Ort::Value input = tensorOver(src, {1, 3, size.height, size.width});

    cv::Mat matte;
    {
        std::lock_guard lock(modnet_.mutex);
        Ort::Session& modnet = session(modnet_);
        Ort::AllocatorWithDefaultOptions allocator;
        // The first input and output are used whatever they are called. The owning pointers must
        // live through Run, since inName and outName point into them.
        const Ort::AllocatedStringPtr inputName = modnet.GetInputNameAllocated(0, allocator);
        const Ort::AllocatedStringPtr outputName = modnet.GetOutputNameAllocated(0, allocator);
        const char* inName = inputName.get();
        const char* outName = outputName.get();
        std::vector<Ort::Value> outputs =
            modnet.Run(Ort::RunOptions{}, &inName, &input, 1, &outName, 1);
        matte = matteFromOpacity(outputs.front(), size.height, size.width);
    }
    return toImageSize(std::move(matte), image.size());
}

}  // namespace quorvel
