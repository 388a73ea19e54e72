#include "inference/iris_landmark.h"

#include <stdexcept>
#include <vector>

#include "core/paths.h"
#include "inference/matte_tensors.h"

namespace quorvel {

QString irisModelPath() {
    return assetPath(QStringLiteral("models/iris_landmark.onnx"));
}

RotatedSquare eyeRegion(cv::Point2d outer, cv::Point2d inner, bool left) {
    // The crop's x axis runs from the image's left corner to its right one in both cases;
    // the left eye's is mirrored so that its outer corner lands where a right eye's is.
    return left ? squareAlong(inner, outer, 2.3, true) : squareAlong(outer, inner, 2.3, false);
}

IrisLandmark::IrisLandmark(const QByteArray& modelBytes, OrtThreading threading)
    : m_model(modelBytes, threading),
      m_contour(m_model.outputIndex("eye_contour", "the iris model")),
      m_iris(m_model.outputIndex("iris", "the iris model")) {}

std::array<EyePoints, 2> IrisLandmark::run(const cv::Mat& bgr, const std::array<RotatedSquare, 2>& eyes) {
    constexpr std::size_t plane = std::size_t(kInputSize) * kInputSize * 3;
    std::vector<float> input;
    input.reserve(plane * 2);
    std::array<cv::Matx23d, 2> toPicture;
    for (std::size_t e = 0; e < 2; ++e) {
        const CropPatch patch = cropRotatedSquare(bgr, eyes[e], kInputSize);
        const std::vector<float> planes = planarRgb(patch.pixels, 1.0 / 255, 0);
        input.insert(input.end(), planes.begin(), planes.end());
        toPicture[e] = patch.toImage;
    }
    const std::array<FloatInput, 1> inputs{FloatInput{input, {2, 3, kInputSize, kInputSize}}};
    const std::array<std::size_t, 2> outputs{m_contour, m_iris};
    const std::vector<FloatTensor> out = m_model.run(inputs, outputs);
    const std::span<const float> contour = out[0].values();
    const std::span<const float> iris = out[1].values();
    if (contour.size() != 2 * 71 * 3 || iris.size() != 2 * 5 * 3)
        throw std::runtime_error("the iris model gave an output of another shape");
    // The crop of a mirrored eye is drawn mirrored, so its transform takes the model's points
    // straight back to the picture.
    std::array<EyePoints, 2> result;
    for (std::size_t e = 0; e < 2; ++e) {
        for (std::size_t i = 0; i < 71; ++i) {
            const std::size_t k = (e * 71 + i) * 3;
            result[e].contour[i] = toImage(toPicture[e], contour[k], contour[k + 1]);
        }
        for (std::size_t i = 0; i < 5; ++i) {
            const std::size_t k = (e * 5 + i) * 3;
            result[e].iris[i] = toImage(toPicture[e], iris[k], iris[k + 1]);
        }
    }
    return result;
}

}  // namespace quorvel
