#pragma once
// A camera frame made ready for the UI thread on the camera's own thread: the 7:9 crop scaled
// to the analysis size (imaging/crop_geometry.h) and the same pixels as the preview image.
// At 1920 × 1080 the scaling is most of the frame loop's cost; done here, the UI thread only
// shows the finished preview and hands the analysis image over.
#include <QImage>
#include <opencv2/core.hpp>

namespace quorvel {

struct CameraFrame {
    cv::Mat full;      // the frame as read (B, G, R), for a capture
    cv::Mat analysis;  // analysisImage(cropGuideRatio(full)); may be a view on `full`
    QImage preview;    // `analysis` as RGB32, an image of its own
};

// Prepares a B, G, R frame. Any thread; the frame is kept (shared, not copied), so the caller
// must not read into its buffer again. An empty frame gives an empty CameraFrame.
CameraFrame prepareCameraFrame(cv::Mat frame);

}  // namespace quorvel
