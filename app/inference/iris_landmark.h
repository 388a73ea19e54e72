#pragma once
// The eye model (iris_landmark.onnx): eyelids and iris of one eye on a 64 × 64 crop centred
// between the eye's corners, 2.3 corner distances wide, turned like the face. The subject's
// left eye goes in mirrored so that both look like a right eye; both eyes run as one batch.
// Points come back in the picture's pixels.
//
// Threading: an object may be created on any thread, then used by one thread at a time
// (run() runs the session). Move-only.
#include <QByteArray>
#include <QString>
#include <array>
#include <opencv2/core.hpp>

#include "imaging/rotated_crop.h"
#include "inference/onnx_model.h"

namespace quorvel {

// assets/models/iris_landmark.onnx.
QString irisModelPath();

struct EyePoints {
    // 0–8 the lower lid from the outer to the inner corner, 9–15 the upper lid, then further
    // rings and the brow.
    std::array<cv::Point2d, 71> contour{};
    std::array<cv::Point2d, 5> iris{};  // the centre, then four points on its edge
};

// The crop of an eye from its outer and inner corner (picture pixels); `left` for the
// subject's left eye, which is mirrored.
RotatedSquare eyeRegion(cv::Point2d outer, cv::Point2d inner, bool left);

class IrisLandmark {
public:
    static constexpr int kInputSize = 64;

    // A session over the model bytes. Throws Ort::Exception when ONNX Runtime rejects them.
    explicit IrisLandmark(const QByteArray& modelBytes, OrtThreading threading = OrtThreading::Shared);

    // Both eyes of an 8-bit B, G, R picture, in the order given. ONNX Runtime's errors and an
    // output of another shape (std::runtime_error) propagate.
    std::array<EyePoints, 2> run(const cv::Mat& bgr, const std::array<RotatedSquare, 2>& eyes);

private:
    OnnxModel m_model;
    std::size_t m_contour = 0;
    std::size_t m_iris = 0;
};

}  // namespace quorvel
