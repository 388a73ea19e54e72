#pragma once
// Pictures that break one registration rule each, made from the test portraits: eyes painted
// shut, a mouth opened (or a smile's mouth replaced by a closed one, which mends one), the gaze moved to a corner, the head turned in the picture, one half
// of the face darkened, a second person pasted in, the picture blurred, darkened or burnt out.
// Where a change must sit on the face, its place comes from the face mesh of the original.
#include <QString>
#include <opencv2/core.hpp>

#include "compliance/face_analyser.h"

namespace quorvel::test {

// A test portrait (QUORVEL_TESTDATA/<name>) decoded, B, G, R; empty when it cannot be read.
cv::Mat testPortrait(const QString& name);

// Both eyes covered with the skin just below them and a dark lash line across.
cv::Mat withEyesClosed(const cv::Mat& portrait, const FaceMeasures& m);
// A dark gap between the lips, `opening` mouth widths tall.
cv::Mat withMouthOpen(const cv::Mat& portrait, const FaceMeasures& m, double opening = 0.35);
// The mouth of `donor` (measured `d`) in place of the portrait's: placed corner to corner,
// tinted to the portrait's skin, blended in with a soft edge. A smile with its teeth shown
// gets a closed mouth this way.
cv::Mat withMouthFrom(const cv::Mat& portrait, const FaceMeasures& m, const cv::Mat& donor, const FaceMeasures& d);
// Both irises painted over with the white of the eye and drawn again towards the picture's
// right corner of each eye.
cv::Mat withGazeAside(const cv::Mat& portrait, const FaceMeasures& m);
// The picture turned by `degrees` about the face's centre (border replicated).
cv::Mat turnedInPicture(const cv::Mat& portrait, const FaceMeasures& m, double degrees);
// The picture's right of the nose darkened to `factor`, with a soft edge.
cv::Mat withHalfShaded(const cv::Mat& portrait, const FaceMeasures& m, double factor = 0.5);
// `other` beside the portrait on its right, scaled to `share` of its height, on the same floor.
cv::Mat withSecondPerson(const cv::Mat& portrait, const cv::Mat& other, double share);
cv::Mat blurred(const cv::Mat& portrait, double sigma);
cv::Mat scaledLight(const cv::Mat& portrait, double factor);

}  // namespace quorvel::test
