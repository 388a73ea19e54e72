#pragma once
// Background the matte holds as person. Beside the head the matting model's matte often runs
// on over the background as a wide soft band: over a dark window frame behind the temples it
// is half on for a dozen pixels, which on white is a ragged grey patch beside the hair, and
// the frame is as dark as the hair, so no colour model tells the two apart. What does is that
// the background is out of focus: it runs on smoothly from where the matte has settled on it
// into the band, while hair, skin and cloth meet it with a step in colour and carry texture.
//
// Pure function, safe on any thread.
#include <opencv2/core.hpp>

namespace quorvel {

// `matte` (8-bit, one channel) with the background it spills over lowered to 0, with a soft
// step of a pixel or two (where that leaves less than 16, 0). The spill is what of the
// matte's partly covered outer rim can be reached from the settled background next to it
// (matte ≤ 5) through `image` (B, G, R, the matte's size) in colour steps of at most 6
// between neighbours, staying within 24 of the background's colour where the reaching
// started; soft islands it cuts off from the fully covered person go with it. Fully covered
// pixels (from 242 on) and the person's inside are never lowered, no value is raised, and a
// person under 200 pixels across (the square root of the half-covered area), whose hair and
// skin are as smooth as any background, keeps the matte as it is.
cv::Mat lowerBackgroundSpill(const cv::Mat& image, const cv::Mat& matte);

}  // namespace quorvel
