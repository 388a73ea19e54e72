/*
 * Stages a captured frame while its eye line is measured on a second thread, then levels the
 * result. stageCapturedFrame() joins the two and hands the angle to levelStage(), which applies
 * one rotation to image, matte and face box so that they stay aligned.
 */
#include "photo/captured_stage.h"

#include <exception>
#include <future>
#include <opencv2/imgproc.hpp>

namespace quorvel {

bool levelStage(PhotoStage& stage, const CapturedFrame& captured, double tiltDegrees) {
    if (!needsLevelling(tiltDegrees) || !captured.face || !stage.face || captured.image.empty())
        return false;
    // The face is in the crop's pixels: a crop 2000 wide staged at 1000 halves its centre.
    const double scale = double(stage.image.cols) / captured.image.cols;
    const DetectedFace& face = *captured.face;
    const Levelling levelling{{(face.x + face.w / 2) * scale, (face.y + face.h / 2) * scale}, tiltDegrees};
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(levelling.centre), levelling.degrees, 1.0);
    cv::Mat image, matte;
    cv::warpAffine(stage.image, image, turn, stage.image.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
    cv::warpAffine(stage.alpha, matte, turn, stage.alpha.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
    // Assigned after both warps, so that one that throws leaves image and matte unturned together.
    stage.image = image;
    stage.alpha = matte;
    stage.face = plausibleFace(levelling.turned(*stage.face), image.size());
    return true;
}

PhotoStage stageCapturedFrame(MattingService& matting, const CapturedFrame& captured, const FaceFinder& find,
                              const StatusCallback& status) {
    // The future waits for the measuring also when staging throws.
    std::future<double> tilt = std::async(std::launch::async, [&captured, &find] { return capturedTilt(captured, find); });
    // Staging gets its own copy because the other thread reads captured.image meanwhile.
    PhotoStage stage = stageImage(matting, captured.image.clone(), captured.box(), status);
    try {
        // get() rethrows what the measuring threw, so it belongs inside the try.
        const double degrees = tilt.get();
        if (needsLevelling(degrees) && stage.face) {
            status(QStringLiteral("端正构图…"));
            levelStage(stage, captured, degrees);
        }
    } catch (const std::exception&) {
        // Levelling is a nicety: the unlevelled photo is still a good photo.
    }
    status(QStringLiteral("暂存处理结果…"));
    return stage;
}

}  // namespace quorvel
