/*
 * Cuts a turned square from the picture, runs the landmark model on it and maps the points back.
 * The constructor finds both outputs by name once; run() requests them in a fixed order, so out[0]
 * holds the points and out[1] the presence.
 */
#include "inference/face_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "core/paths.h"
#include "inference/matte_tensors.h"

namespace quorvel {

QString faceMeshModelPath() {
    return assetPath(QStringLiteral("models/face_mesh_468.onnx"));
}

RotatedSquare faceMeshRegion(const DetectedFace& face) {
    const cv::Point2d a(face.landmarks[0].x(), face.landmarks[0].y());
    const cv::Point2d b(face.landmarks[1].x(), face.landmarks[1].y());
    // A 100 × 120 box gives a side of 180; level eyes give angle 0.
    return {{face.x + face.w / 2, face.y + face.h / 2}, 1.5 * std::max(face.w, face.h),
            std::atan2(b.y - a.y, b.x - a.x), false};
}

FaceMesh::FaceMesh(const QByteArray& modelBytes, OrtThreading threading)
    : m_model(modelBytes, threading),
      m_landmarks(m_model.outputIndex("landmarks", "the face mesh model")),
      m_flag(m_model.outputIndex("face_flag", "the face mesh model")) {}

FaceMeshPoints FaceMesh::run(const cv::Mat& bgr, const RotatedSquare& region) {
    const CropPatch patch = cropRotatedSquare(bgr, region, kInputSize);
    std::vector<float> input = planarRgb(patch.pixels, 1.0 / 255, 0);
    const std::array<FloatInput, 1> inputs{FloatInput{input, {1, 3, kInputSize, kInputSize}}};
    const std::array<std::size_t, 2> outputs{m_landmarks, m_flag};
    const std::vector<FloatTensor> out = m_model.run(inputs, outputs);
    const std::span<const float> v = out[0].values();
    // 468 points of three floats make 1404 values; the loop below indexes without bounds checks
    // and relies on this.
    if (v.size() != std::size_t(kPoints) * 3 || out[1].values().empty())
        throw std::runtime_error("the face mesh model gave an output of another shape");
    // Depth has no place in the 2D transform, so it is only scaled: with a region side of 384 the
    // factor is 2 and a z of −5 becomes −10.
    const double zScale = region.side / kInputSize;
    FaceMeshPoints result;
    result.points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const cv::Point2d p = toImage(patch.toImage, v[3 * i], v[3 * i + 1]);
        result.points.emplace_back(p.x, p.y, v[3 * i + 2] * zScale);
    }
    result.presence = out[1].values()[0];
    return result;
}

}  // namespace quorvel
