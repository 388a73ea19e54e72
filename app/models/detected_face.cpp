/*
 * Measures how far a detected head is turned and mirrors its geometry for a flipped picture.
 */
#include "models/detected_face.h"

#include <cmath>
#include <utility>

namespace quorvel {

double DetectedFace::yawRatio() const {
    const double eyeDistance = std::abs(landmarks[1].x() - landmarks[0].x());
    if (eyeDistance < 1e-6)
        return 99;
    const double eyeMidX = (landmarks[0].x() + landmarks[1].x()) / 2;
    return std::abs(landmarks[2].x() - eyeMidX) / eyeDistance;
}

DetectedFace DetectedFace::mirrored(double imageWidth) const {
    DetectedFace m = *this;
    // The right edge becomes the left one: in an image 100 wide, x 10 and w 30 give x 60.
    m.x = imageWidth - x - w;
    for (QPointF& p : m.landmarks) p.setX(imageWidth - p.x());
    std::swap(m.landmarks[0], m.landmarks[1]);
    std::swap(m.landmarks[3], m.landmarks[4]);
    return m;
}

}  // namespace quorvel
