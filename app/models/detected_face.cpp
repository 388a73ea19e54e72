#include "models/detected_face.h"

#include <cmath>

namespace quorvel {

double DetectedFace::yawRatio() const {
    const double eyeDistance = std::abs(landmarks[1].x() - landmarks[0].x());
    if (eyeDistance < 1e-6)
        return 99;
    const double eyeMidX = (landmarks[0].x() + landmarks[1].x()) / 2;
    return std::abs(landmarks[2].x() - eyeMidX) / eyeDistance;
}

}  // namespace quorvel
