#pragma once
// Turns a captured photo into a finished ID photo in two calls: prepareStage (decode, EXIF
// orientation, size limit, brightening, matting, staged as PNG) and render (matte clean-up,
// colour decontamination, white background, head framing, 413 × 531 JPEG).
//
// Threads: both calls are synchronous and may run on any thread (the station runs them through
// QtConcurrent and waits); PhotoProcessor has no state of its own, and the matting service
// serialises its model runs. The status callback is called on the thread that runs
// prepareStage, before each long step; a caller on another thread posts the text on to its
// own. Failures are exceptions whose what() is the operator's text.
#include <QByteArray>
#include <QString>
#include <functional>
#include <opencv2/core.hpp>
#include <optional>

#include "models/face_box.h"
#include "models/photo_stage.h"

namespace quorvel {

class MattingService;

class PhotoProcessor {
public:
    using StatusCallback = std::function<void(const QString&)>;

    // The process-wide processor over MattingService::instance(), created on first use.
    static PhotoProcessor& instance();
    explicit PhotoProcessor(MattingService& matting) : matting_(matting) {}

    // Stages an encoded photo (JPEG, PNG, … as OpenCV reads them). `face` is in the photo's
    // pixels; the stage carries it in the staged image's pixels, or none when it was absent or
    // implausible. Reports "读取照片…", "检测光线并优化…", "AI 抠图中（本地推理）…" and
    // "暂存处理结果…". Throws std::runtime_error("无法读取该图片，请换一张") for bytes that do
    // not decode; matting and encoding failures propagate unchanged.
    PhotoStage prepareStage(const QByteArray& photo, std::optional<FaceBox> face,
                            const StatusCallback& status) const;

    // The finished ID photo of a stage. Writes no file; every failure propagates (a stage
    // whose PNGs do not decode throws std::runtime_error("无法读取该图片，请换一张")).
    static RenderResult render(const PhotoStage& stage);

    // --- staging steps ---------------------------------------------------------------
    // Decodes a photo as B, G, R and turns it upright by its EXIF orientation (once: OpenCV's
    // own turning is switched off). Throws std::runtime_error("无法读取该图片，请换一张").
    static cv::Mat decodeOriented(const QByteArray& photo);
    // EXIF orientation of a JPEG (1 when there is none). Every read is bounds-checked:
    // truncated or hostile data gives 1.
    static int readExifOrientation(const QByteArray& bytes);
    // Orientation tag of the first directory of the TIFF header at `offset`, 1 when absent.
    static int readTiffOrientation(const QByteArray& bytes, qsizetype offset);
    // Turns the image as the orientation value says: 2 mirror, 3 half turn, 6 quarter turn
    // clockwise, 8 counter-clockwise; any other value leaves it as it is.
    static void applyOrientation(cv::Mat& image, int orientation);
    // The face box if it lies inside the image (up to 20 pixels beyond the right and bottom
    // edges), otherwise none.
    static std::optional<FaceBox> plausibleFace(const std::optional<FaceBox>& face, cv::Size image);
    // Shrinks an image whose longer side exceeds 1280 to 1280 (INTER_AREA) and returns the
    // face box scaled with it.
    static std::optional<FaceBox> limitSize(cv::Mat& image, const std::optional<FaceBox>& face);
    // Brightens a dark B, G, R image in place (mean grey below 82): CLAHE on the lightness,
    // blended by darkness, plus a mid-tone lift below 62.
    static void enhanceIfDark(cv::Mat& image);

    // --- rendering steps -------------------------------------------------------------
    // Bounding box of the matte's pixels above 24 (width = last − first column), or none
    // when it would be empty in either direction.
    static std::optional<cv::Rect> alphaBBox(const QByteArray& mattePng);
    static std::optional<cv::Rect> alphaBBox(const cv::Mat& matte);
    // A gentle colour balance (at most 12 %) of the skin region around the face box in the
    // 413 × 531 output; the box is in staged-image pixels and is mapped by the crop (left,
    // top), the canvas offsets and the scales. No box, a degenerate region or a near-black
    // region leave the image unchanged.
    static void lightSkinCorrection(cv::Mat& image, const std::optional<FaceBox>& face, int offsetX,
                                    int offsetY, int cropLeft, double scaleX, double scaleY,
                                    int cropTop);
    // A three-channel float image with the single channel's value in each of B, G, R.
    static cv::Mat expandCh3(const cv::Mat& single);

private:
    MattingService& matting_;
};

}  // namespace quorvel
