#include "photo/id_photo_frame.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr double kHeadShare = 0.705;    // head height / frame height
constexpr double kSpaceAbove = 0.09;    // space above the head / frame height
constexpr double kDefaultHead = 0.32;   // head height / image height without any estimate
constexpr double kDefaultTop = 0.08;    // head top / image height without any estimate
constexpr double kSmallestHead = 0.12;  // estimates below this share are not believed
}  // namespace

IdPhotoFrame idPhotoFrame(cv::Size image, const std::optional<FaceBox>& face,
                          const std::optional<cv::Rect>& matteBox) {
    const double W = image.width, H = image.height;
    IdPhotoFrame f;
    if (face) {
        f.headTop = face->y - 0.3 * face->h;
        f.headCentreX = face->x + face->w / 2;
        f.headHeight = (face->y + 1.02 * face->h) - f.headTop;
    } else if (matteBox) {
        f.headTop = matteBox->y;
        f.headCentreX = matteBox->x + matteBox->width / 2.0;
        f.headHeight = 0.45 * matteBox->height;
    } else {
        f.headTop = kDefaultTop * H;
        f.headCentreX = W / 2;
        f.headHeight = kDefaultHead * H;
    }
    if (f.headHeight < kSmallestHead * H)
        f.headHeight = kDefaultHead * H;

    f.frameHeight = f.headHeight / kHeadShare;
    f.frameWidth = f.frameHeight * 7 / 9;  // the 7:9 portrait frame
    if (f.frameWidth > W) {
        const double fit = W / f.frameWidth;
        f.frameWidth *= fit;
        f.frameHeight *= fit;
    }
    if (f.frameHeight > H) {
        const double fit = H / f.frameHeight;
        f.frameWidth *= fit;
        f.frameHeight *= fit;
    }
    // A stage of a few pixels gives a frame under one pixel; one pixel still renders.
    f.cropWidth = std::max(1, int(std::lround(f.frameWidth)));
    f.cropHeight = std::max(1, int(std::lround(f.frameHeight)));

    double top = std::clamp(f.headTop - kSpaceAbove * f.frameHeight, 0.0,
                            std::clamp(H - f.cropHeight, 0.0, H));
    double left =
        std::clamp(f.headCentreX - f.frameWidth / 2, 0.0, std::clamp(W - f.cropWidth, 0.0, W));
    if (W < f.cropWidth || H < f.cropHeight)
        left = top = 0;
    f.cropLeft = int(std::lround(left));
    f.cropTop = int(std::lround(top));
    return f;
}

}  // namespace quorvel
