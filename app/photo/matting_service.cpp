/*
 * Gets a raw matte from the first model, or from the second when that one fails or finds too
 * little, and refines it. Both models go through infer, which prepares the input and rescales the
 * matte outside the lock, so that callers wait for each other just during creation and run.
 */
#include "photo/matting_service.h"

#include <exception>

#include "inference/matte_tensors.h"
#include "inference/onnx_model.h"
#include "core/paths.h"
#include "photo/matte_refine.h"

namespace quorvel {

QString MattingService::shippedRvmModelPath() {
    return assetPath(QStringLiteral("models/rvm_mobilenetv3_fp32.onnx"));
}

QString MattingService::shippedModnetModelPath() { return assetPath(QStringLiteral("models/modnet_int8.onnx")); }

MattingService::MattingService(QString rvmModelPath, QString modnetModelPath) {
    m_rvm.path = std::move(rvmModelPath);
    m_modnet.path = std::move(modnetModelPath);
}

MattingService::~MattingService() = default;

cv::Mat MattingService::inferAlpha(const cv::Mat& image, const std::optional<FaceBox>& face) {
    cv::Mat raw;
    try {
        raw = inferRvm(image);
    } catch (const std::exception&) {
        raw.release();  // any RVM failure hands over to the fallback model
    }
    // With 1000 × 1000 pixels, fewer than 20,000 above 32 count as too little. The fallback runs
    // outside the try, so its exceptions reach the caller.
    if (raw.empty() || coverage(raw) < 0.02) {
        raw.release();
        raw = inferModnet(image);
    }
    try {
        return refine(image, raw, face);
    } catch (const std::exception&) {
        return raw;
    }
}

template <typename Matting>
Matting& MattingService::loaded(Model<Matting>& model) {
    // The optional stays empty when reading or construction throws, which is what lets the next
    // call try again.
    if (!model.matting)
        model.matting.emplace(readModelFile(model.path));
    return *model.matting;
}

template <typename Matting>
cv::Mat MattingService::infer(Model<Matting>& model, const cv::Mat& image) {
    typename Matting::Input input = Matting::prepare(image);
    cv::Mat matte;
    {
        const std::lock_guard lock(model.mutex);
        matte = loaded(model).run(input);
    }
    return matteAtSize(std::move(matte), image.size());
}

void MattingService::warmUp(cv::Size stage) {
    infer(m_rvm, cv::Mat(stage, CV_8UC3, cv::Scalar::all(128)));
}

void MattingService::load() {
    // std::mutex is not recursive, so loaded relies on this lock and must not take it itself.
    const std::lock_guard lock(m_rvm.mutex);
    loaded(m_rvm);
}

void MattingService::loadFallback() {
    const std::lock_guard lock(m_modnet.mutex);
    loaded(m_modnet);
}

cv::Mat MattingService::inferRvm(const cv::Mat& image) {
    return infer(m_rvm, image);
}

cv::Mat MattingService::inferModnet(const cv::Mat& image) {
    return infer(m_modnet, image);
}

}  // namespace quorvel
