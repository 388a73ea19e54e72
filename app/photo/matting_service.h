#pragma once
// Portrait matting: separates the person from the background of a staged photo.
//
// The robust video matting model (inference/rvm_matting.h) is tried first; the portrait model
// (inference/modnet_matting.h) takes over when RVM fails or finds almost no person. The raw
// matte is then refined to the person region holding the chosen face (the largest one when
// no face is known) with edges that follow the photo's own edges.
//
// Threads: every operation may be called from any thread (the station runs matting through
// QtConcurrent). Each ONNX Runtime session is created on first use from the model file's
// bytes, kept for the life of the service and used by one thread at a time (a mutex per
// session); a failed creation is not remembered, the next use tries again. Images passed in
// are never changed; every matte returned is a new 8-bit single-channel image owned by the
// caller (0 background, 255 person).
#include <QString>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>

#include "inference/modnet_matting.h"
#include "models/face_box.h"
#include "inference/rvm_matting.h"

namespace quorvel {

class MattingService {
public:
    // A service over the given model files: the station's are the shipped ones (tests point
    // it at missing or late files).
    MattingService(QString rvmModelPath = shippedRvmModelPath(),
                   QString modnetModelPath = shippedModnetModelPath());
    virtual ~MattingService();
    MattingService(const MattingService&) = delete;
    MattingService& operator=(const MattingService&) = delete;

    // The refined matte (photo/matte_refine.h) of a B, G, R image, same size. RVM first; MODNet
    // when RVM fails in any way or covers less than 2 % of the picture; the raw matte when
    // refinement fails. `face`, in the image's pixels, picks the person region that is kept.
    // Throws only what the MODNet run throws.
    cv::Mat inferAlpha(const cv::Mat& image, const std::optional<FaceBox>& face = std::nullopt);

    // Creates the RVM session now where it does not exist yet, and runs it once on a plain
    // image of `stage` size: a session's first run also sets up its buffers, so the first
    // photo of that size then costs what every later one does. Throws what creating or
    // running the session throws.
    void warmUp(cv::Size stage);
    // Creates the RVM session now where it does not exist yet, without running it. Throws
    // what creating it throws.
    void load();
    // Creates the MODNet session now where it does not exist yet (a photo that RVM fails on
    // needs it). Throws what creating it throws.
    void loadFallback();

    // The raw matte of each model, same size as the image. Throw std::runtime_error
    // ("无法读取模型文件：…" for a missing model), Ort::Exception or cv::Exception on failure.
    // Virtual so that a test can script the model answers.
    virtual cv::Mat inferRvm(const cv::Mat& image);
    virtual cv::Mat inferModnet(const cv::Mat& image);

    // The model files shipped in the asset folder.
    static QString shippedRvmModelPath();
    static QString shippedModnetModelPath();

private:
    // A model's wrapper, created from its file on first use.
    template <typename Matting>
    struct Model {
        QString path;
        std::mutex mutex;  // held for the wrapper's creation and every run
        std::optional<Matting> matting;
    };
    // The model's wrapper, created from its file first when there is none yet. The caller
    // holds model.mutex.
    template <typename Matting>
    static Matting& loaded(Model<Matting>& model);
    // The raw matte of the model at the image's size: its input is prepared, the model run
    // under its mutex, the matte scaled back.
    template <typename Matting>
    static cv::Mat infer(Model<Matting>& model, const cv::Mat& image);

    Model<RvmMatting> m_rvm;
    Model<ModnetMatting> m_modnet;
};

}  // namespace quorvel
