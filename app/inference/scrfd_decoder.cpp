/*
 * Stretches a frame into the detector's planar input tensor and reads the raw output tensors back
 * as scored faces in frame pixels. Decoding files the outputs by shape into one slot per stride,
 * decodes the strides that have all three kinds into one common list, and thins that list with
 * nms(). The filed views point into the caller's tensors, which must stay alive until decoding
 * ends. Nothing is kept between calls.
 */
#include "inference/scrfd_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <span>
#include <stdexcept>

namespace quorvel {

namespace {

// The position in this array is also the slot number in the array classify() returns.
constexpr std::array<int, 3> kStrides{8, 16, 32};
constexpr double kMinBoxFraction = 0.04;
constexpr double kIouLimit = 0.4;
// Catches a small box inside a large one, which IoU misses: 30 × 30 within 100 × 100 has an IoU of
// only 0.09 but a containment of 1.
constexpr double kContainmentLimit = 0.6;

// The three kinds of output of one stride, as views on the output tensors' data.
struct StrideOutputs {
    std::span<const float> scores;
    std::span<const float> boxes;
    std::span<const float> landmarks;
};

bool isFinite(const DetectedFace& face) {
    const auto finite = [](double v) { return std::isfinite(v); };
    return finite(face.x) && finite(face.y) && finite(face.w) && finite(face.h) &&
           std::all_of(face.landmarks.begin(), face.landmarks.end(),
                       [&](const QPointF& p) { return finite(p.x()) && finite(p.y()); });
}

// An unknown stride would give 3, one past the last slot; strideFromAnchors() returns only the
// three listed values, so the index stays in range.
std::size_t strideSlot(int stride) {
    return std::size_t(std::find(kStrides.begin(), kStrides.end(), stride) - kStrides.begin());
}

// Files each output under its stride and kind; a later output of the same kind and stride
// replaces an earlier one.
std::array<StrideOutputs, 3> classify(std::span<const FloatTensor> outputs) {
    std::array<StrideOutputs, 3> filed{};
    for (const FloatTensor& output : outputs) {
        const std::vector<std::int64_t>& dims = output.shape();
        const std::span<const float> values = output.values();
        const std::size_t count = values.size();
        if (dims.empty() || count == 0)
            continue;
        const std::int64_t last = dims.back();
        if (last < 1)
            continue;
        // Dividing by the last dimension gives the rows whatever the leading dimensions are: 25088
        // box values / 4 = 6272 rows, which is stride 8. Another last dimension leaves the slot as
        // it was.
        StrideOutputs& slot = filed[strideSlot(strideFromAnchors(std::int64_t(count) / last))];
        if (last == 1)
            slot.scores = values;
        else if (last == 4)
            slot.boxes = values;
        else if (last == 10)
            slot.landmarks = values;
    }
    return filed;
}

void decodeStride(int stride, const StrideOutputs& outputs, int frameWidth, int frameHeight,
                  std::vector<DetectedFace>& faces) {
    const std::size_t cellsPerSide = std::size_t(kScrfdInputSize / stride);
    const std::size_t cells = cellsPerSide * cellsPerSide;
    const std::size_t anchors = outputs.scores.size();
    // The caller passes only non-empty scores, so a whole multiple of the cells means at least one
    // anchor per cell, and the division by anchorsPerCell below cannot be by zero. Longer box or
    // landmark outputs pass, their surplus unread.
    if (anchors % cells != 0 || outputs.boxes.size() < 4 * anchors ||
        outputs.landmarks.size() < 10 * anchors)
        throw std::out_of_range("人脸检测模型的输出长度不符（步长 " + std::to_string(stride) +
                                "）");
    const std::size_t anchorsPerCell = anchors / cells;
    // The frame was stretched to a square, so each axis has its own way back: for 1920 × 1080 the
    // factors are about 4.29 and 2.41.
    const double sx = double(frameWidth) / kScrfdInputSize;
    const double sy = double(frameHeight) / kScrfdInputSize;
    const double minWidth = kMinBoxFraction * frameWidth;
    const double minHeight = kMinBoxFraction * frameHeight;
    // Box and landmark values count in strides.
    const auto value = [stride](std::span<const float> values, std::size_t at) {
        return double(values[at]) * stride;
    };

    for (std::size_t i = 0; i < anchors; ++i) {
        // The logistic is below 0.5 exactly for negative raw scores; testing the raw score
        // keeps the tiniest negative ones (and NaN) out where the logistic rounds to 0.5.
        const double raw = outputs.scores[i];
        if (!(raw >= 0))
            continue;
        // Anchors of one cell are adjacent and cells run row by row. At stride 8 with two anchors
        // per cell, anchor 115 is in cell 57, which is column 1 of row 1, at (8, 8).
        const std::size_t cell = i / anchorsPerCell;
        const double cx = double(float(cell % cellsPerSide) * float(stride));
        const double cy = double(float(cell / cellsPerSide) * float(stride));

        // The four distances point outwards from the anchor, hence minus for left and top, plus
        // for right and bottom. The box is not clipped, so it may reach beyond the frame.
        const double left = (cx - value(outputs.boxes, 4 * i)) * sx;
        const double top = (cy - value(outputs.boxes, 4 * i + 1)) * sy;
        const double right = (cx + value(outputs.boxes, 4 * i + 2)) * sx;
        const double bottom = (cy + value(outputs.boxes, 4 * i + 3)) * sy;
        const double width = right - left;
        const double height = bottom - top;
        // Inverted boxes have a negative size and go here too. A NaN size compares false and
        // passes, which is why isFinite() is still needed below.
        if (width < minWidth || height < minHeight)
            continue;

        DetectedFace face;
        face.x = left;
        face.y = top;
        face.w = width;
        face.h = height;
        // With raw scores of 0 and above, the score lies between 0.5 and 1.
        face.score = 1.0 / (1.0 + std::exp(-raw));
        for (std::size_t j = 0; j < face.landmarks.size(); ++j)
            face.landmarks[j] = QPointF((cx + value(outputs.landmarks, 10 * i + 2 * j)) * sx,
                                        (cy + value(outputs.landmarks, 10 * i + 2 * j + 1)) * sy);
        // A model that emits NaN or infinities must not hand such a face to the framing.
        if (isFinite(face))
            faces.push_back(face);
    }
}

bool suppresses(const DetectedFace& kept, const DetectedFace& other) {
    // Without the clamp to 0, boxes apart on both axes would multiply two negative overlaps into a
    // positive area.
    const double overlapW =
        std::max(0.0, std::min(kept.x + kept.w, other.x + other.w) - std::max(kept.x, other.x));
    const double overlapH =
        std::max(0.0, std::min(kept.y + kept.h, other.y + other.h) - std::max(kept.y, other.y));
    const double intersection = overlapW * overlapH;
    const double keptArea = kept.w * kept.h;
    const double otherArea = other.w * other.h;
    const double unionArea = keptArea + otherArea - intersection;
    const double iou = unionArea > 0 ? intersection / unionArea : 0;
    if (iou > kIouLimit)
        return true;
    const double smaller = std::min(keptArea, otherArea);
    const double containment = intersection > 0 && smaller > 0 ? intersection / smaller : 0;
    return containment > kContainmentLimit;
}

}  // namespace

std::vector<float> scrfdInput(const cv::Mat& frame) {
    CV_CheckTypeEQ(frame.type(), CV_8UC3, "the detector takes 8-bit B,G,R frames");
    const cv::Size inputSize(kScrfdInputSize, kScrfdInputSize);
    cv::Mat resized;
    cv::resize(frame, resized, inputSize, 0, 0, cv::INTER_LINEAR);
    std::array<cv::Mat, 3> bgr;
    cv::split(resized, bgr.data());
    // Frees the interleaved copy before the larger float tensor is allocated.
    resized.release();

    // Each 8-bit channel is scaled straight into its plane, R first: one pass, and only the
    // small 8-bit planes besides the tensor itself (a float copy of the interleaved image
    // costs more than the conversion). p · 2⁻⁷ − 255 · 2⁻⁸ is exactly (p − 127.5) / 128.
    const std::size_t planeSize = std::size_t(inputSize.area());
    std::vector<float> planar(3 * planeSize);
    for (std::size_t c = 0; c < 3; ++c) {
        // The Mat is a header over the vector's memory. Its size and type already match what
        // convertTo() produces, so the values land in the tensor instead of a new allocation.
        cv::Mat plane(inputSize, CV_32F, planar.data() + c * planeSize);
        bgr[2 - c].convertTo(plane, CV_32F, 0.0078125, -0.99609375);
    }
    return planar;
}

std::vector<DetectedFace> decodeScrfdOutputs(std::span<const FloatTensor> outputs, int frameWidth,
                                             int frameHeight) {
    const std::array<StrideOutputs, 3> filed = classify(outputs);
    std::vector<DetectedFace> faces;
    for (std::size_t slot = 0; slot < kStrides.size(); ++slot) {
        const StrideOutputs& stride = filed[slot];
        if (stride.scores.empty() || stride.boxes.empty() || stride.landmarks.empty())
            continue;
        decodeStride(kStrides[slot], stride, frameWidth, frameHeight, faces);
    }
    // Runs once over all strides together, so a face found at two strides is reduced to one.
    return nms(std::move(faces));
}

std::vector<DetectedFace> nms(std::vector<DetectedFace> faces) {
    std::sort(faces.begin(), faces.end(),
              [](const DetectedFace& a, const DetectedFace& b) { return a.score > b.score; });
    std::vector<bool> suppressed(faces.size(), false);
    std::vector<DetectedFace> kept;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (suppressed[i])
            continue;
        kept.push_back(faces[i]);
        // Only kept faces suppress others: if A removes B, and B overlaps C but A does not, C
        // stays. The descending sort makes the survivor of an overlapping pair the one with the
        // higher score.
        for (std::size_t j = i + 1; j < faces.size(); ++j) {
            if (!suppressed[j] && suppresses(faces[i], faces[j]))
                suppressed[j] = true;
        }
    }
    return kept;
}

int strideFromAnchors(std::int64_t rows) {
    if (rows <= 0)
        return 8;
    // For 1568 rows, √784 = 28 and 448 / 28 = 16. For 392 rows, √196 = 14 gives 32.
    const long stride = std::lround(kScrfdInputSize / std::sqrt(double(rows) / 2.0));
    return stride == 16 || stride == 32 ? int(stride) : 8;
}

}  // namespace quorvel
