#include "services/photo_render.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "services/id_photo_frame.h"
#include "services/image_codec.h"

namespace quorvel {

namespace {

// round() with halves away from zero, kept within 0–255.
uchar toByte(double value) {
    return uchar(std::clamp(std::round(value), 0.0, 255.0));
}

// Contrast stretch (values up to 6 become 0, from 249 up 255) and a light blur.
cv::Mat conditionedMatte(const cv::Mat& rawMatte) {
    cv::Mat lut(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v) lut.at<uchar>(v) = toByte((v - 6) * 255.0 / 243.0);
    cv::Mat stretched, matte;
    cv::LUT(rawMatte, lut, stretched);
    cv::GaussianBlur(stretched, matte, cv::Size(3, 3), 0.9);
    return matte;
}

// The old background's colour behind every pixel: the background-weighted average of its
// surroundings (31 × 31 Gaussian), at half size and scaled back. The + 1 in the denominator
// fades the estimate towards black deep inside the person, where no background is seen.
cv::Mat backgroundEstimate(const cv::Mat& image, const cv::Mat& matte) {
    const cv::Size half(int(std::lround(image.cols / 2.0)), int(std::lround(image.rows / 2.0)));
    cv::Mat small, smallFloat, smallMatte, weight;
    cv::resize(image, small, half, 0, 0, cv::INTER_AREA);
    small.convertTo(smallFloat, CV_32FC3);
    cv::resize(matte, smallMatte, half, 0, 0, cv::INTER_LINEAR);
    smallMatte.convertTo(weight, CV_32F, -1.0 / 255.0, 1.0);  // u = 1 − m / 255
    cv::Mat weighted, blurredWeight;
    cv::GaussianBlur(smallFloat.mul(expandCh3(weight)), weighted, cv::Size(31, 31), 0);
    cv::GaussianBlur(weight, blurredWeight, cv::Size(31, 31), 0);
    const cv::Mat halfBackground = weighted / expandCh3(blurredWeight + 1.0);
    cv::Mat background;
    cv::resize(halfBackground, background, image.size(), 0, 0, cv::INTER_LINEAR);
    return background;
}

// The person's own colour where the matte is partial: F = (I − Bg·(1 − α)) / (α + 0.03),
// rounded and saturated to 8 bits; where the matte exceeds 240 the photo's pixel is kept as
// it is. One pass over the pixels: the full-size float temporaries would cost more than the
// arithmetic.
cv::Mat foregroundColour(const cv::Mat& image, const cv::Mat& matte) {
    const cv::Mat background = backgroundEstimate(image, matte);
    cv::Mat foreground(image.size(), CV_8UC3);
    for (int r = 0; r < image.rows; ++r) {
        const uchar* in = image.ptr<uchar>(r);
        const float* bg = background.ptr<float>(r);
        const uchar* m = matte.ptr<uchar>(r);
        uchar* out = foreground.ptr<uchar>(r);
        for (int c = 0; c < image.cols; ++c) {
            if (m[c] > 240) {
                for (int k = 0; k < 3; ++k) out[3 * c + k] = in[3 * c + k];
                continue;
            }
            const float alpha = m[c] * (1.0f / 255.0f);
            const float backgroundShare = 1.0f - alpha;
            const float denominator = alpha + 0.03f;
            for (int k = 0; k < 3; ++k)
                out[3 * c + k] = cv::saturate_cast<uchar>(
                    (in[3 * c + k] - bg[3 * c + k] * backgroundShare) / denominator);
        }
    }
    return foreground;
}

// (s·m + 255·(255 − m) + 127) div 255 per channel: the foreground over white.
cv::Mat onWhite(const cv::Mat& foreground, const cv::Mat& matte) {
    cv::Mat out(foreground.size(), CV_8UC3);
    for (int r = 0; r < out.rows; ++r) {
        const uchar* s = foreground.ptr<uchar>(r);
        const uchar* m = matte.ptr<uchar>(r);
        uchar* o = out.ptr<uchar>(r);
        for (int c = 0; c < out.cols; ++c) {
            const int a = m[c];
            for (int k = 0; k < 3; ++k)
                o[3 * c + k] =
                    uchar(std::min(255, (s[3 * c + k] * a + 255 * (255 - a) + 127) / 255));
        }
    }
    return out;
}

}  // namespace

cv::Mat expandCh3(const cv::Mat& single) {
    cv::Mat three;
    cv::merge(std::vector<cv::Mat>{single, single, single}, three);
    return three;
}

std::optional<cv::Rect> alphaBBox(const cv::Mat& matte) {
    const cv::Rect covered = cv::boundingRect(matte > 24);
    // The box spans first to last pixel, so a single row or column gives no box.
    if (covered.width <= 1 || covered.height <= 1)
        return std::nullopt;
    return cv::Rect(covered.x, covered.y, covered.width - 1, covered.height - 1);
}

std::optional<cv::Rect> alphaBBox(const QByteArray& mattePng) {
    const cv::Mat matte = decodeImage(mattePng, cv::IMREAD_GRAYSCALE);
    if (matte.empty())
        return std::nullopt;
    return alphaBBox(matte);
}

void lightSkinCorrection(cv::Mat& image, const std::optional<FaceBox>& face,
                         const OutputMapping& mapping) {
    if (!face)
        return;
    const double fx = (face->x - mapping.cropLeft + mapping.offsetX) * mapping.scaleX;
    const double fy = (face->y - mapping.cropTop + mapping.offsetY) * mapping.scaleY;
    const double fw = face->w * mapping.scaleX, fh = face->h * mapping.scaleY;
    const auto edge = [](double v, int limit) { return std::clamp(int(std::lround(v)), 0, limit); };
    const int x0 = edge(fx - 0.25 * fw, image.cols), x1 = edge(fx + 1.25 * fw, image.cols);
    const int y0 = edge(fy - 0.3 * fh, image.rows), y1 = edge(fy + 1.15 * fh, image.rows);
    if (x1 - x0 <= 7 || y1 - y0 <= 7)
        return;

    cv::Mat region = cv::Mat::zeros(image.size(), CV_8U);
    region(cv::Rect(x0, y0, x1 - x0, y1 - y0)).setTo(255);
    cv::Mat soft;
    cv::GaussianBlur(region, soft, cv::Size(25, 25), 0);
    const cv::Scalar mean = cv::mean(image, soft);
    const double grey = (mean[0] + mean[1] + mean[2]) / 3;
    if (grey < 1)
        return;
    double gain[3];
    for (int k = 0; k < 3; ++k) gain[k] = std::clamp(grey / mean[k], 0.93, 1.07);

    for (int r = 0; r < image.rows; ++r) {
        const uchar* s = soft.ptr<uchar>(r);
        uchar* p = image.ptr<uchar>(r);
        for (int c = 0; c < image.cols; ++c) {
            if (s[c] == 0)
                continue;
            const double weight = s[c] / 255.0 * 0.12;
            for (int k = 0; k < 3; ++k) {
                const double value = p[3 * c + k];
                const double balanced = toByte(value * gain[k]);
                p[3 * c + k] = toByte(value * (1 - weight) + balanced * weight);
            }
        }
    }
}

RenderResult render(const PhotoStage& stage) {
    const cv::Mat image = decodeImage(stage.imagePng, cv::IMREAD_COLOR);
    const cv::Mat rawMatte = decodeImage(stage.alphaPng, cv::IMREAD_GRAYSCALE);
    if (image.empty() || rawMatte.size() != image.size())
        throw std::runtime_error("无法读取该图片，请换一张");

    cv::Mat composite;
    {
        const cv::Mat matte = conditionedMatte(rawMatte);
        composite = onWhite(foregroundColour(image, matte), matte);
    }
    const IdPhotoFrame frame =
        idPhotoFrame(image.size(), stage.face, stage.face ? std::nullopt : alphaBBox(rawMatte));

    cv::Mat canvas(frame.cropHeight, frame.cropWidth, CV_8UC3, cv::Scalar::all(255));
    const int copyWidth = std::clamp(frame.cropWidth, 1, image.cols);
    const int copyHeight = std::clamp(frame.cropHeight, 1, image.rows);
    const int offsetX = int(std::lround((frame.cropWidth - copyWidth) / 2.0));
    const int offsetY = int(std::lround((frame.cropHeight - copyHeight) / 2.0));
    composite(cv::Rect(frame.cropLeft, frame.cropTop, copyWidth, copyHeight))
        .copyTo(canvas(cv::Rect(offsetX, offsetY, copyWidth, copyHeight)));
    composite.release();

    cv::Mat photo;
    cv::resize(canvas, photo, cv::Size(kIdPhotoWidth, kIdPhotoHeight), 0, 0, cv::INTER_AREA);
    canvas.release();
    lightSkinCorrection(photo, stage.face,
                        {.cropLeft = frame.cropLeft,
                         .cropTop = frame.cropTop,
                         .offsetX = offsetX,
                         .offsetY = offsetY,
                         .scaleX = double(kIdPhotoWidth) / frame.cropWidth,
                         .scaleY = double(kIdPhotoHeight) / frame.cropHeight});
    return {encodeJpeg95(photo)};
}

}  // namespace quorvel
