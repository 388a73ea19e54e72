#pragma once
// The face landmark model (face_mesh_468.onnx): 468 points of a face in MediaPipe's canonical
// order on a 192 × 192 crop, turned so that the eye line is level. The caller chooses the
// square region (faceMeshRegion from a detector's face); the points come back in the
// picture's pixels.
//
// Threading: an object may be created on any thread, then used by one thread at a time
// (run() runs the session). Move-only.
#include <QByteArray>
#include <QString>
#include <opencv2/core.hpp>
#include <vector>

#include "imaging/rotated_crop.h"
#include "inference/onnx_model.h"
#include "models/detected_face.h"

namespace quorvel {

// assets/models/face_mesh_468.onnx.
QString faceMeshModelPath();

// Mesh indices the checks use (the subject's right is the image's left in a frontal view).
namespace mesh {
inline constexpr int kRightEyeOuter = 33, kRightEyeInner = 133;
inline constexpr int kLeftEyeOuter = 263, kLeftEyeInner = 362;
inline constexpr int kUpperInnerLip = 13, kLowerInnerLip = 14;
inline constexpr int kMouthRight = 78, kMouthLeft = 308;
inline constexpr int kNoseTip = 1, kForehead = 10, kChin = 152;
inline constexpr int kFaceRight = 234, kFaceLeft = 454;
}  // namespace mesh

struct FaceMeshPoints {
    // x, y in the picture's pixels; z relative depth at the same scale, negative nearer.
    std::vector<cv::Point3d> points;
    double presence = 0;  // the model's face-presence probability
};

// The crop a detector's face gets: 1.5 × its longer side, centred on the box, turned by the
// line between its eyes.
RotatedSquare faceMeshRegion(const DetectedFace& face);

class FaceMesh {
public:
    static constexpr int kInputSize = 192;
    static constexpr int kPoints = 468;

    // A session over the model bytes. Throws Ort::Exception when ONNX Runtime rejects them.
    explicit FaceMesh(const QByteArray& modelBytes, OrtThreading threading = OrtThreading::Shared);

    // The points of the face in `region` of an 8-bit B, G, R picture. ONNX Runtime's errors
    // and an output of another shape (std::runtime_error) propagate.
    FaceMeshPoints run(const cv::Mat& bgr, const RotatedSquare& region);

private:
    OnnxModel m_model;
    std::size_t m_landmarks = 0;
    std::size_t m_flag = 0;
};

}  // namespace quorvel
