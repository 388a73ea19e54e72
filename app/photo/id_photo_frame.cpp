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

std::optional<double> crownOf(const cv::Mat& matte, const FaceBox& face) {
    const int left = std::max(0, int(std::lround(face.x + 0.25 * face.w)));
    const int right = std::min(matte.cols, int(std::lround(face.x + 0.75 * face.w)));
    const int from = std::max(0, int(std::lround(face.y - face.h)));
    const int to = std::min(matte.rows, int(std::lround(face.y + 0.5 * face.h)));
    if (right <= left)
        return std::nullopt;
    for (int r = from; r < to; ++r) {
        const uchar* m = matte.ptr<uchar>(r);
        const int covered = int(std::count_if(m + left, m + right, [](uchar v) { return v >= 64; }));
        if (covered >= std::max(2, (right - left) / 20))
            return double(r);
    }
    return std::nullopt;
}

IdPhotoFrame idPhotoFrame(cv::Size image, const std::optional<FaceBox>& face,
                          const std::optional<cv::Rect>& matteBox, std::optional<double> crown) {
    const double W = image.width, H = image.height;
    IdPhotoFrame f;
    if (face) {
        f.headTop = crown ? std::clamp(*crown, face->y - 0.8 * face->h, face->y - 0.05 * face->h)
                          : face->y - 0.3 * face->h;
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
    // A photo taken with little room above the hair still gets the same space above it: the
    // frame reaches above the photo, where the background continues. Not when the hair
    // touches the photo's top edge: the head is cut there, and only the photo's own rows show.
    if (face && crown && *crown >= 1 && f.headTop - kSpaceAbove * f.frameHeight < 0 && H >= f.cropHeight)
        top = f.headTop - kSpaceAbove * f.frameHeight;
    f.cropLeft = int(std::lround(left));
    f.cropTop = int(std::lround(top));
    return f;
}

}  // namespace quorvel
