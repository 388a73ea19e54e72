/*
 * Copies colour and matte around the frame into one four-channel image, and later takes a centred
 * window of such an image in the wanted proportions, blends it and resizes the result. Both
 * functions clip the columns they copy and leave what the source does not reach at the initial
 * fill.
 */
#include "photo/photo_cutout.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace quorvel {

cv::Mat cutoutOf(const cv::Mat& foreground, const cv::Mat& matte, const IdPhotoFrame& frame) {
    const int height = frame.cropHeight;
    const int width = std::max(frame.cropWidth, height);
    // A 350 × 450 frame widens to 450, and left becomes cropLeft + 175 − 225, 50 columns further
    // left.
    const int left = frame.cropLeft + frame.cropWidth / 2 - width / 2;
    cv::Mat cutout(height, width, CV_8UC4, cv::Scalar::all(0));
    const int from = std::max(left, 0);
    const int to = std::min(left + width, foreground.cols);
    for (int r = 0; r < height; ++r) {
        const int y = frame.cropTop + r;
        // With cropTop = −20 the first 20 rows stay transparent.
        if (y < 0 || y >= foreground.rows)
            continue;
        const uchar* s = foreground.ptr<uchar>(y);
        const uchar* m = matte.ptr<uchar>(y);
        uchar* o = cutout.ptr<uchar>(r);
        for (int x = from; x < to; ++x) {
            uchar* p = o + 4 * (x - left);
            p[0] = s[3 * x];
            p[1] = s[3 * x + 1];
            p[2] = s[3 * x + 2];
            p[3] = m[x];
        }
    }
    return cutout;
}

cv::Mat composeOnBackground(const cv::Mat& cutout, cv::Size size, const cv::Vec3b& background) {
    const int height = cutout.rows;
    const int width = std::max(1, int(std::lround(double(height) * size.width / size.height)));
    // Negative when the window is wider than the cut-out: 450 rows at 600 × 400 need 675 columns,
    // so a cut-out 450 wide gives −113.
    const int left = int(std::lround((cutout.cols - width) / 2.0));
    const int channels = cutout.channels();
    cv::Mat framed(height, width, CV_8UC3, cv::Scalar(background[0], background[1], background[2]));
    const int from = std::max(left, 0);
    const int to = std::min(left + width, cutout.cols);
    for (int r = 0; r < height; ++r) {
        const uchar* s = cutout.ptr<uchar>(r);
        uchar* o = framed.ptr<uchar>(r);
        for (int x = from; x < to; ++x) {
            const uchar* p = s + channels * x;
            const int a = channels == 4 ? p[3] : 255;
            uchar* q = o + 3 * (x - left);
            // Adding 127 rounds to nearest; a = 255 gives p[k] exactly and a = 0 the background.
            for (int k = 0; k < 3; ++k)
                q[k] = uchar(std::min(255, (p[k] * a + background[k] * (255 - a) + 127) / 255));
        }
    }
    cv::Mat out;
    // Blending came first, so resizing mixes finished colours, not those hidden under transparent
    // pixels.
    const bool shrinking = size.height < height;
    cv::resize(framed, out, size, 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_CUBIC);
    return out;
}

}  // namespace quorvel
