#pragma once
// A camera frame made ready for the UI thread on the camera's own thread: the 7:9 crop and the
// preview image, scaled from the crop straight to the size the live view shows it at (and
// mirrored when the view is a mirror). At 1920 × 1080 the scaling is most of the frame loop's
// cost; done here, the UI thread only draws the finished preview. The analysis image
// (imaging/crop_geometry.h) is made from the crop only for the frames the detector gets, a few
// a second of the camera's 30.
#include <QImage>
#include <opencv2/core.hpp>

namespace quorvel {

// How the live view shows the preview: the box it covers, in screen pixels, the screen's
// pixels per layout pixel, and whether it is a mirror. An empty box: the preview at the
// analysis size, as the camera sees.
struct PreviewShape {
    cv::Size box;
    double pixelRatio = 1;
    bool mirrored = false;

    // A box of `width` × `height` layout pixels.
    static PreviewShape forBox(int width, int height, double pixelRatio, bool mirrored);
    bool operator==(const PreviewShape&) const = default;
};

struct CameraFrame {
    cv::Mat full;      // the frame as read (B, G, R), for a capture
    cv::Mat crop;          // cropGuideRatio(full): a view on `full`
    cv::Size analysisSize;  // analysisSize(crop.size())
    // RGB32, an image of its own: the crop scaled to cover `shape.box` (centred on it, at most
    // a pixel more than the box each way), mirrored when `shape.mirrored`, its device pixel
    // ratio `shape.pixelRatio`; at the analysis size (analysisImage(crop)) when the box is empty.
    QImage preview;
    PreviewShape shape;  // what `preview` was made for
};

// Prepares a B, G, R frame. Any thread; the frame is kept (shared, not copied), so the caller
// must not read into its buffer again. An empty frame gives an empty CameraFrame.
CameraFrame prepareCameraFrame(cv::Mat frame, PreviewShape shape = {});

}  // namespace quorvel
