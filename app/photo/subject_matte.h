#pragma once
// The matte of the photographed student alone. The matting models keep every person in the
// picture: a neighbour on a snapshot, the next student of the queue behind the seat. What the
// ID photo may show is the person whose face was chosen: the parts of the matte connected to
// that face and its body below it. Where another person touches or overlaps the student, the
// seam between them is found along the photo's own edges.
//
// Pure function, safe on any thread.
#include <opencv2/core.hpp>

#include "models/face_box.h"

namespace quorvel {

// `matte` (8-bit, one channel) with every person and object but the one whose face is `face`
// set to 0; the student's own values, soft edges included, are unchanged. `image` is the B, G,
// R photo of the matte's size, `face` in its pixels. A matte that does not cover the face (a
// failed model run) is returned unchanged.
cv::Mat subjectMatte(const cv::Mat& image, const cv::Mat& matte, const FaceBox& face);

}  // namespace quorvel
