#include "services/photo_render.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "services/id_photo_frame.h"
#include "services/image_codec.h"
#include "services/photo_cutout.h"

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

// Smooth estimates of the person's colour and of the old background's colour near every
// pixel, by blur fusion: the matte-weighted local mean of the foreground colours (weights α)
// and of the background colours (weights 1 − α), each pixel's colour then corrected by what
// its matte value says it holds. A wide pass (6 % of the longer side) reaches into the person
// and the background far enough for thin hair; a narrow one (3 pixels) sharpens the estimate
// along the edge. Computed at half size, where these smooth estimates lose nothing.
struct ColourEstimates {
    cv::Mat foreground;  // F̂, 32-bit float B, G, R (0–255)
    cv::Mat background;  // B̂, likewise
};

cv::Mat boxMean(const cv::Mat& m, int radius) {
    cv::Mat out;
    cv::boxFilter(m, out, -1, cv::Size(2 * radius + 1, 2 * radius + 1));
    return out;
}

// The smooth means of one blur-fusion pass: F̂ = box(F·α) / box(α) and
// B̂ = box(B·(1 − α)) / box(1 − α), α given as three equal channels.
ColourEstimates fusionMeans(const cv::Mat& foreground, const cv::Mat& background, const cv::Mat& alpha3, int radius) {
    const cv::Mat meanAlpha = boxMean(alpha3, radius);
    const cv::Mat rest3 = cv::Scalar::all(1.0) - alpha3;
    return {boxMean(foreground.mul(alpha3), radius) / (meanAlpha + cv::Scalar::all(1e-5)),
            boxMean(background.mul(rest3), radius) / (cv::Scalar::all(1.0 + 1e-5) - meanAlpha)};
}

ColourEstimates colourEstimates(const cv::Mat& image, const cv::Mat& matte) {
    const cv::Size half(int(std::lround(image.cols / 2.0)), int(std::lround(image.rows / 2.0)));
    cv::Mat small, smallFloat, smallMatte, alpha;
    cv::resize(image, small, half, 0, 0, cv::INTER_AREA);
    small.convertTo(smallFloat, CV_32FC3);
    cv::resize(matte, smallMatte, half, 0, 0, cv::INTER_LINEAR);
    smallMatte.convertTo(alpha, CV_32F, 1.0 / 255.0);
    const cv::Mat alpha3 = expandCh3(alpha);

    // Wide pass from the photo itself, then each pixel's colour corrected by its matte value:
    // F = F̂ + α·(I − α·F̂ − (1 − α)·B̂), B = B̂.
    const int wide = std::max(3, int(std::lround(0.06 * std::max(half.width, half.height))));
    ColourEstimates first = fusionMeans(smallFloat, smallFloat, alpha3, wide);
    cv::Mat foreground = first.foreground + alpha3.mul(smallFloat - alpha3.mul(first.foreground) -
                                                       (cv::Scalar::all(1.0) - alpha3).mul(first.background));
    cv::max(foreground, 0.0, foreground);
    cv::min(foreground, 255.0, foreground);
    // Narrow pass; its per-pixel correction is made at full size from the photo's own pixels.
    const ColourEstimates second = fusionMeans(foreground, first.background, alpha3, 3);
    ColourEstimates estimates;
    cv::resize(second.foreground, estimates.foreground, image.size(), 0, 0, cv::INTER_LINEAR);
    cv::resize(second.background, estimates.background, image.size(), 0, 0, cv::INTER_LINEAR);
    return estimates;
}

// The person's own colour at every pixel the matte does not fully cover:
// F = F̂ + α·(I − α·F̂ − (1 − α)·B̂), rounded and saturated to 8 bits, so that partly covered
// pixels at the edges take the person's colour and none of the old background's; where the
// matte is full the photo's pixel is kept. One pass over the pixels: the full-size float
// temporaries would cost more than the arithmetic.
cv::Mat foregroundColour(const cv::Mat& image, const cv::Mat& matte) {
    const ColourEstimates estimates = colourEstimates(image, matte);
    cv::Mat foreground(image.size(), CV_8UC3);
    for (int r = 0; r < image.rows; ++r) {
        const uchar* in = image.ptr<uchar>(r);
        const float* fg = estimates.foreground.ptr<float>(r);
        const float* bg = estimates.background.ptr<float>(r);
        const uchar* m = matte.ptr<uchar>(r);
        uchar* out = foreground.ptr<uchar>(r);
        for (int c = 0; c < image.cols; ++c) {
            if (m[c] == 255) {
                for (int k = 0; k < 3; ++k) out[3 * c + k] = in[3 * c + k];
                continue;
            }
            const float alpha = m[c] * (1.0f / 255.0f);
            for (int k = 0; k < 3; ++k) {
                const float f = fg[3 * c + k], b = bg[3 * c + k];
                out[3 * c + k] =
                    cv::saturate_cast<uchar>(f + alpha * (in[3 * c + k] - alpha * f - (1.0f - alpha) * b));
            }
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

    const IdPhotoFrame frame =
        idPhotoFrame(image.size(), stage.face, stage.face ? std::nullopt : alphaBBox(rawMatte));
    cv::Mat composite;
    QByteArray cutoutPng;
    {
        const cv::Mat matte = conditionedMatte(rawMatte);
        const cv::Mat foreground = foregroundColour(image, matte);
        composite = onWhite(foreground, matte);
        cutoutPng = encodeImage(".png", cutoutOf(foreground, matte, frame));
    }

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
    return {encodeJpeg95(photo), cutoutPng};
}

}  // namespace quorvel
