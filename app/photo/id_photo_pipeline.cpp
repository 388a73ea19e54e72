/*
 * Finds the subject in the whole decoded picture, cuts the picture around that face, detects again
 * on the cut and hands the cut to staging and render. The first detection admits the picture and
 * places the cut; the second supplies the face passed on with it. Decoded picture, analysis images
 * and stage can differ in pixel scale, so boxes are rescaled between them.
 */
#include "photo/id_photo_pipeline.h"

#include <QElapsedTimer>
#include <opencv2/core.hpp>
#include <vector>

#include "compliance/face_checks.h"
#include "inference/face_detector.h"
#include "photo/capture_frame.h"
#include "photo/captured_stage.h"
#include "imaging/crop_geometry.h"
#include "photo/photo_render.h"
#include "photo/stage_preparation.h"

namespace quorvel {

namespace {
double lap(QElapsedTimer& clock) {
    // The clock is read, not reset, so each step restarts it first.
    return double(clock.nsecsElapsed()) / 1e6;
}
}  // namespace

void makeIdPhoto(const QByteArray& photo, FaceDetector& detector, MattingService& matting,
                 IdPhotoRun& run, People people) {
    const auto silent = [](const QString&) {};
    QElapsedTimer clock;
    clock.start();
    cv::Mat frame = decodeOriented(photo);
    run.ms.decode = lap(clock);

    clock.restart();
    std::optional<DetectedFace> face;
    int analysisWidth = 0;
    {
        // The whole picture first: who is in it, and where the 7:9 cut goes.
        const cv::Mat whole = analysisImage(frame);
        const std::vector<DetectedFace> found = detector.detect(whole);
        const std::optional<DetectedFace> subject = subjectFace(found);
        if (!subject)
            throw std::runtime_error(kNoFaceText);
        if (people == People::One && peopleIn(found) > 1)
            throw std::runtime_error(kSeveralPeopleText);
        // From the analysis image back to full size: 3000 columns analysed at 500 give 6, so x =
        // 100 becomes 600. One factor serves both axes.
        const double up = double(frame.cols) / whole.cols;
        frame = frame(cropGuideRectAround(frame.size(), cv::Rect2d(subject->x * up, subject->y * up,
                                                                   subject->w * up, subject->h * up)));
    }
    {
        const cv::Mat analysis = analysisImage(frame);
        analysisWidth = analysis.cols;
        const std::vector<DetectedFace> faces = detector.detect(analysis);
        // No face in the cut is not an error here: face stays empty and is passed on that way.
        if (!faces.empty())
            face = faces.front();
    }
    run.ms.detect = lap(clock);

    clock.restart();
    const CapturedFrame captured = cropCapturedFrame(frame, analysisWidth, face);
    frame.release();
    run.face = captured.box();
    run.ms.frame = lap(clock);

    clock.restart();
    run.stage = stageCapturedFrame(matting, captured, [&detector](const cv::Mat& image) { return detector.detect(image); },
                                   silent);
    run.ms.stage = lap(clock);
    // As staging levelled it, in the crop's pixels again.
    const double back = double(captured.image.cols) / run.stage.image.cols;
    // A crop 1200 wide staged at 600 gives back = 2. This replaces the box set before staging, and
    // clears it when the stage has no face.
    run.face = run.stage.face ? std::optional(run.stage.face->scaled(back)) : std::nullopt;

    clock.restart();
    run.photo = render(run.stage);
    run.ms.render = lap(clock);
}

}  // namespace quorvel
