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
    int cropTop = 0;         // Ty
};

// The head from the face box (0.3 box heights above it to 1.02 below its top), else from the
// matte's bounding box, else a default; the head fills 70.5 % of the frame height with 9 % of
// it above, the frame shrunk to fit inside the image.
IdPhotoFrame idPhotoFrame(cv::Size image, const std::optional<FaceBox>& face,
                          const std::optional<cv::Rect>& matteBox);

}  // namespace quorvel
