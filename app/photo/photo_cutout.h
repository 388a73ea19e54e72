#pragma once
// The cut-out kept beside every saved ID photo, from which the photo can be made again in
// other sizes and on other backgrounds: the decontaminated foreground colour with the cleaned
// matte as alpha (B, G, R, A), over the rows of the ID frame at the staged image's
// resolution, as wide as it is high with the 7:9 frame in its middle, so that wider sizes
// keep the person's shoulders; transparent where the staged image ends.
//
// Pure functions, safe on any thread.
#include <opencv2/core.hpp>

#include "photo/id_photo_frame.h"

namespace quorvel {

// `foreground` (B, G, R) and `matte` are the staged image's size.
cv::Mat cutoutOf(const cv::Mat& foreground, const cv::Mat& matte, const IdPhotoFrame& frame);

// The photo in `size`, framed by the same rule as the station's photo: the cut-out's full
// height (head at 70.5 % of it, 9 % of it above), its width centred, composited on
// `background` (B, G, R) as the white photo is — (s·a + b·(255 − a) + 127) div 255 — and
// scaled. A B, G, R image (a photo without a cut-out) counts as fully opaque. Sides wider
// than the cut-out show the background.
cv::Mat composeOnBackground(const cv::Mat& cutout, cv::Size size, const cv::Vec3b& background);

}  // namespace quorvel
