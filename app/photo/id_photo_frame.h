#pragma once
// Where the ID photo is cut from the staged image: the head estimate and the 7:9 frame
// around it, in the staged image's pixels.
#include <opencv2/core.hpp>
#include <optional>

#include "models/face_box.h"

namespace quorvel {

inline constexpr int kIdPhotoWidth = 413;
inline constexpr int kIdPhotoHeight = 531;

struct IdPhotoFrame {
    double headTop = 0;      // T
    double headCentreX = 0;  // X
    double headHeight = 0;   // HH
    double frameWidth = 0;   // fw, after fitting into the image
    double frameHeight = 0;  // fh
    int cropWidth = 0;       // CW = round(fw)
    int cropHeight = 0;      // CH = round(fh)
    int cropLeft = 0;        // Lx
    int cropTop = 0;         // Ty; negative where the frame starts above the image
};

// The head from the face box (from the top of the hair, `crown`, or without it 0.3 box
// heights above the box, down to 1.02 box heights below the box top), else from the matte's
// bounding box, else a default; the head fills 70.5 % of the frame height with 9 % of it
// above, the frame shrunk to fit inside the image. A crown is believed between 0.8 and 0.05
// box heights above the box and held there otherwise. With a crown below the image's top row
// the frame may start above the image (cropTop < 0) to keep the space above the hair.
IdPhotoFrame idPhotoFrame(cv::Size image, const std::optional<FaceBox>& face,
                          const std::optional<cv::Rect>& matteBox,
                          std::optional<double> crown = std::nullopt);

// The top of the head above the face: the highest row, from one box height above the box down
// to its middle, where the person (matte values from 64 up) covers a twentieth of the face's
// middle half (a stray hair does not count); none when the matte shows no head there. The same rule for every photo, so that
// every student gets the same space above the hair.
std::optional<double> crownOf(const cv::Mat& matte, const FaceBox& face);

}  // namespace quorvel
