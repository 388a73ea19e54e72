#include "photo/photo_render.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "photo/background_spill.h"
#include "photo/id_photo_frame.h"
#include "imaging/image_codec.h"
#include "photo/photo_cutout.h"
#include "photo/subject_matte.h"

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
    // The blur's faintest tail would tint the white background by a step or two.
    matte.setTo(0, matte < 3);
    return matte;
}

// Smooth estimates of the person's colour and of the old background's colour near every
// pixel, by blur fusion: the matte-weighted local mean of the foreground colours (weights α)
// and of the background colours (weights 1 − α), each pixel's colour then corrected by what
// its matte value says it holds. A wide pass (6 % of the longer side, at quarter size) reaches
// into the person and the background far enough for thin hair; a narrow one (3 pixels at half
// size) sharpens the estimate along the edge. These estimates are smooth and lose nothing at
// the smaller sizes; only the final correction works on the photo's own pixels.
struct ColourEstimates {
    cv::Mat foreground;  // F̂, 32-bit float B, G, R (0–255)
    cv::Mat background;  // B̂, likewise
    cv::Mat weights;     // the means' weights, 32-bit float: person, background
};

// How surely a pixel of matte value α is person and how surely it is background, as the
// weights of the colour means.
struct Certainty {
    float person;
    float background;
};

// α³ and (1 − α)³. Weighted by α alone, the many faint pixels of a soft hair edge, which are
// mostly background, pulled the hair's estimate towards the background's colour (hair over a
// dark wall came out grey).
Certainty cubed(float a) {
    return {a * a * a, (1.0f - a) * (1.0f - a) * (1.0f - a)};
}

// Only what the matte is sure of: person from 0.95 up, background up to 0.02.
Certainty settled(float a) {
    return {a >= 0.95f ? 1.0f : 0.0f, a <= 0.02f ? 1.0f : 0.0f};
}

// One pass's means, each colour weighted by how surely it is what it is estimated for:
// F̂ = box(F·w_F(α)) / box(w_F(α)), B̂ = box(B·w_B(α)) / box(w_B(α)).
ColourEstimates fusionMeans(const cv::Mat& foreground, const cv::Mat& background,
                            const cv::Mat& alpha, int radius, Certainty (*certainty)(float)) {
    cv::Mat weightedF(alpha.size(), CV_32FC3), weightedB(alpha.size(), CV_32FC3);
    cv::Mat weights(alpha.size(), CV_32FC2);
    for (int r = 0; r < alpha.rows; ++r) {
        const float* a = alpha.ptr<float>(r);
        const float* f = foreground.ptr<float>(r);
        const float* b = background.ptr<float>(r);
        float* wf = weightedF.ptr<float>(r);
        float* wb = weightedB.ptr<float>(r);
        float* w = weights.ptr<float>(r);
        for (int c = 0; c < alpha.cols; ++c) {
            const auto [person, rest] = certainty(a[c]);
            w[2 * c] = person;
            w[2 * c + 1] = rest;
            for (int k = 3 * c; k < 3 * c + 3; ++k) {
                wf[k] = f[k] * person;
                wb[k] = b[k] * rest;
            }
        }
    }
    const cv::Size box(2 * radius + 1, 2 * radius + 1);
    ColourEstimates means;
    cv::Mat& meanWeights = means.weights;
    cv::boxFilter(weights, meanWeights, -1, box);
    cv::boxFilter(weightedF, means.foreground, -1, box);
    cv::boxFilter(weightedB, means.background, -1, box);
    for (int r = 0; r < alpha.rows; ++r) {
        const float* m = meanWeights.ptr<float>(r);
        float* f = means.foreground.ptr<float>(r);
        float* b = means.background.ptr<float>(r);
        for (int i = 0; i < alpha.cols * 3; ++i) {
            f[i] /= m[2 * (i / 3)] + 1e-5f;
            b[i] /= m[2 * (i / 3) + 1] + 1e-5f;
        }
    }
    return means;
}

// F = F̂ + α·(I − α·F̂ − (1 − α)·B̂): the colour of a partly covered pixel once the
// background's share, as the matte tells it, is taken out.
inline float corrected(float image, float alpha, float fHat, float bHat) {
    return fHat + alpha * (image - alpha * fHat - (1.0f - alpha) * bHat);
}

// The image reduced to `size` (INTER_AREA) and converted to `type` with `scale`.
cv::Mat scaledFloat(const cv::Mat& image, cv::Size size, int type, double scale) {
    cv::Mat scaled, converted;
    cv::resize(image, scaled, size, 0, 0, cv::INTER_AREA);
    scaled.convertTo(converted, type, scale);
    return converted;
}

// The blur fusion's estimates at half the image's size, and the plain local means of what the
// matte is sure of (settled) at quarter size, 6 pixels around, which reach across a soft band
// from both sides.
struct EdgeEstimates {
    ColourEstimates fused;
    ColourEstimates settled;
};

EdgeEstimates colourEstimates(const cv::Mat& image, const cv::Mat& matte) {
    const auto part = [&](double f) {
        return cv::Size(std::max(1, int(std::lround(image.cols * f))), std::max(1, int(std::lround(image.rows * f))));
    };
    const cv::Size half = part(0.5), quarter = part(0.25);
    const cv::Mat halfImage = scaledFloat(image, half, CV_32FC3, 1.0);
    const cv::Mat halfAlpha = scaledFloat(matte, half, CV_32F, 1.0 / 255.0);

    // Wide pass from the photo itself.
    const cv::Mat quarterImage = scaledFloat(image, quarter, CV_32FC3, 1.0);
    const int wide = std::max(2, int(std::lround(0.06 * std::max(quarter.width, quarter.height))));
    const cv::Mat quarterAlpha = scaledFloat(matte, quarter, CV_32F, 1.0 / 255.0);
    const ColourEstimates first =
        fusionMeans(quarterImage, quarterImage, quarterAlpha, wide, cubed);
    cv::Mat fHat, bHat;
    cv::resize(first.foreground, fHat, half, 0, 0, cv::INTER_LINEAR);
    cv::resize(first.background, bHat, half, 0, 0, cv::INTER_LINEAR);
    // Each pixel corrected by its matte value, then the narrow pass over that.
    cv::Mat foreground(half, CV_32FC3);
    for (int r = 0; r < half.height; ++r) {
        const float* a = halfAlpha.ptr<float>(r);
        const float* in = halfImage.ptr<float>(r);
        const float* f = fHat.ptr<float>(r);
        const float* b = bHat.ptr<float>(r);
        float* out = foreground.ptr<float>(r);
        for (int i = 0; i < half.width * 3; ++i) out[i] = std::clamp(corrected(in[i], a[i / 3], f[i], b[i]), 0.0f, 255.0f);
    }
    return {fusionMeans(foreground, bHat, halfAlpha, 3, cubed),
            fusionMeans(quarterImage, quarterImage, quarterAlpha, 6, settled)};
}

// Bilinear sample of a three-channel float image at full-size pixel (c, r), with the pixel
// centres placed as INTER_LINEAR places them.
void sampleHalf(const cv::Mat& half, double sx, double sy, int c, int r, float out[3]) {
    const double x = std::clamp((c + 0.5) * sx - 0.5, 0.0, double(half.cols - 1));
    const double y = std::clamp((r + 0.5) * sy - 0.5, 0.0, double(half.rows - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, half.cols - 1), y1 = std::min(y0 + 1, half.rows - 1);
    const float fx = float(x - x0), fy = float(y - y0);
    const float* top = half.ptr<float>(y0);
    const float* bottom = half.ptr<float>(y1);
    for (int k = 0; k < 3; ++k) {
        const float upper = top[3 * x0 + k] + fx * (top[3 * x1 + k] - top[3 * x0 + k]);
        const float lower = bottom[3 * x0 + k] + fx * (bottom[3 * x1 + k] - bottom[3 * x0 + k]);
        out[k] = upper + fy * (lower - upper);
    }
}

// How much of a partly covered pixel its colour says is person: where it lies on the line from
// the settled background colour b to the settled person colour f, (I − b)·(f − b) / |f − b|²,
// 0 … 1, taken as far as the two colours are told apart (not at all while |f − b| is under
// 40, fully from 100 on) and both are known nearby (each from a twentieth of the pixels
// around). The model leaves a soft band over a textured window or curtain beside the ears,
// the temples and the shoulders, half person and half background at every pixel, which on
// white is a grey haze; by their colours its pixels are hair and cloth, or plainly the
// background's. Skin and hair in front of a background of their own colour keep the model's
// values.
struct EdgeAlpha {
    // How much of the pixel the person covers: the colour settles only what the model leans
    // to and never turns it (dark bars of a window are as person-coloured as hair, and a
    // light shirt's edge as window-coloured as the window).
    float coverage;
    // The share of the old background taken out of the pixel's colour: the colour's, where it
    // finds less of the person than the model (a matte wider than the person).
    float unmixing;
};

EdgeAlpha colourAlpha(const uchar image[3], float alpha, const float f[3], const float b[3],
                      float known) {
    float along = 0, length = 0;
    for (int k = 0; k < 3; ++k) {
        along += (image[k] - b[k]) * (f[k] - b[k]);
        length += (f[k] - b[k]) * (f[k] - b[k]);
    }
    const float trust = std::clamp((std::sqrt(length) - 40.0f) / 60.0f, 0.0f, 1.0f) * known;
    if (trust == 0)
        return {alpha, alpha};
    const float byColour = std::clamp(along / length, 0.0f, 1.0f);
    const float settled = alpha + trust * (byColour - alpha);
    return {(byColour - alpha) * (alpha - 0.5f) > 0 ? settled : alpha, std::min(alpha, settled)};
}

// The photo's colours and matte with the old background taken out of the edge.
struct CleanEdge {
    cv::Mat foreground;
    cv::Mat matte;
};

// The matte as the photo's colours say (colourAlpha), and the person's own colour at every
// pixel it still covers partly, from the blur fusion's estimates, the photo's pixel and the
// share of background found in it, rounded and saturated to 8 bits, so partly covered pixels
// take the person's colour and none of the old background's. Where the matte is full (or empty,
// where the colour does not show) the photo's pixel and the matte are kept. Only the edge
// pixels need the estimates, so they are sampled there instead of being scaled up whole.
CleanEdge cleanEdge(const cv::Mat& image, const cv::Mat& matte) {
    const EdgeEstimates estimates = colourEstimates(image, matte);
    const cv::Mat& weights = estimates.settled.weights;
    const double qx = double(weights.cols) / image.cols, qy = double(weights.rows) / image.rows;
    const double sx = double(estimates.fused.foreground.cols) / image.cols;
    const double sy = double(estimates.fused.foreground.rows) / image.rows;
    CleanEdge edge{image.clone(), matte.clone()};
    for (int r = 0; r < image.rows; ++r) {
        const uchar* in = image.ptr<uchar>(r);
        const float* w = weights.ptr<float>(std::min(weights.rows - 1, int(r * qy)));
        uchar* m = edge.matte.ptr<uchar>(r);
        uchar* out = edge.foreground.ptr<uchar>(r);
        for (int c = 0; c < image.cols; ++c) {
            if (m[c] == 255 || m[c] == 0)
                continue;
            float f[3], b[3];
            sampleHalf(estimates.settled.foreground, qx, qy, c, r, f);
            sampleHalf(estimates.settled.background, qx, qy, c, r, b);
            const int q = std::min(weights.cols - 1, int(c * qx));
            const float known = std::min(1.0f, 20 * std::min(w[2 * q], w[2 * q + 1]));
            const float model = m[c] * (1.0f / 255.0f);
            const EdgeAlpha alpha = colourAlpha(in + 3 * c, model, f, b, known);
            // Like the conditioned matte, no faint tail that would tint the background.
            m[c] = alpha.coverage < 3.0f / 255.0f
                       ? 0
                       : cv::saturate_cast<uchar>(alpha.coverage * 255.0f);
            sampleHalf(estimates.fused.foreground, sx, sy, c, r, f);
            sampleHalf(estimates.fused.background, sx, sy, c, r, b);
            for (int k = 0; k < 3; ++k)
                out[3 * c + k] =
                    cv::saturate_cast<uchar>(corrected(in[3 * c + k], alpha.unmixing, f[k], b[k]));
        }
    }
    return edge;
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

// The block of the staged image that the frame cuts out, and where it lands on the frame's
// canvas (in the middle when the image is smaller than the frame).
struct FramedCopy {
    cv::Size canvas;
    cv::Rect from;
    int offsetX = 0;
    int offsetY = 0;
};

FramedCopy framedCopy(const IdPhotoFrame& frame, cv::Size image) {
    const int width = std::clamp(frame.cropWidth, 1, image.width);
    const int above = std::max(0, -frame.cropTop);  // rows of the frame above the image
    const int height = std::clamp(frame.cropHeight - above, 1, image.height);
    return {cv::Size(frame.cropWidth, frame.cropHeight), cv::Rect(frame.cropLeft, frame.cropTop + above, width, height),
            int(std::lround((frame.cropWidth - width) / 2.0)),
            above ? above : int(std::lround((frame.cropHeight - height) / 2.0))};
}

// The frame's part of a staged-image-sized picture on a canvas of `fill`, scaled to the
// output size.
cv::Mat framed(const cv::Mat& full, const FramedCopy& copy, const cv::Scalar& fill) {
    cv::Mat canvas(copy.canvas, full.type(), fill);
    full(copy.from).copyTo(canvas(cv::Rect(copy.offsetX, copy.offsetY, copy.from.width, copy.from.height)));
    cv::Mat out;
    cv::resize(canvas, out, cv::Size(kIdPhotoWidth, kIdPhotoHeight), 0, 0, cv::INTER_AREA);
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

void lightSkinCorrection(cv::Mat& image, const std::optional<FaceBox>& face,
                         const OutputMapping& mapping, const cv::Mat& person) {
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
        const uchar* m = person.empty() ? nullptr : person.ptr<uchar>(r);
        uchar* p = image.ptr<uchar>(r);
        for (int c = 0; c < image.cols; ++c) {
            const double covered = m ? m[c] / 255.0 : 1.0;
            if (s[c] == 0 || covered == 0)
                continue;
            const double weight = s[c] / 255.0 * 0.12 * covered;
            for (int k = 0; k < 3; ++k) {
                const double value = p[3 * c + k];
                const double balanced = toByte(value * gain[k]);
                p[3 * c + k] = toByte(value * (1 - weight) + balanced * weight);
            }
        }
    }
}

RenderResult render(const PhotoStage& stage, const FinishedPhotoCheck& check) {
    const cv::Mat& image = stage.image;
    cv::Mat rawMatte = stage.alpha;
    if (image.empty() || image.type() != CV_8UC3 || rawMatte.type() != CV_8UC1 || rawMatte.size() != image.size())
        throw std::runtime_error("无法读取该图片，请换一张");
    // Only the student whose face was chosen stays; neighbours and the queue behind go.
    if (stage.face)
        rawMatte = subjectMatte(image, rawMatte, *stage.face);

    const IdPhotoFrame frame =
        stage.face ? idPhotoFrame(image.size(), stage.face, std::nullopt, crownOf(rawMatte, *stage.face))
                   : idPhotoFrame(image.size(), stage.face, alphaBBox(rawMatte));
    const CleanEdge edge = cleanEdge(image, lowerBackgroundSpill(image, conditionedMatte(rawMatte)));
    const cv::Mat& matte = edge.matte;
    const cv::Mat& foreground = edge.foreground;
    // The cut-out's PNG (the longest step left, ≈ 15 ms) is encoded on a thread of its own
    // while the photo is composed and checked; the future waits for it also when they throw.
    std::future<QByteArray> cutoutPng = std::async(std::launch::async, [&foreground, &matte, &frame] {
        return encodeImage(".png", cutoutOf(foreground, matte, frame));
    });
    const FramedCopy copy = framedCopy(frame, image.size());
    cv::Mat photo = framed(onWhite(foreground, matte), copy, cv::Scalar::all(255));
    const cv::Mat person = framed(matte, copy, cv::Scalar(0));
    lightSkinCorrection(photo, stage.face,
                        {.cropLeft = copy.from.x,
                         .cropTop = copy.from.y,
                         .offsetX = copy.offsetX,
                         .offsetY = copy.offsetY,
                         .scaleX = double(kIdPhotoWidth) / frame.cropWidth,
                         .scaleY = double(kIdPhotoHeight) / frame.cropHeight},
                        person);
    RenderResult result{encodeJpeg95(photo), QByteArray()};
    if (check)
        result.compliance = check(result.jpeg);
    result.cutoutPng = cutoutPng.get();
    return result;
}

}  // namespace quorvel
