#include "camera/camera_frame.h"

#include <opencv2/imgproc.hpp>

#include "imaging/crop_geometry.h"

namespace quorvel {

CameraFrame prepareCameraFrame(cv::Mat frame) {
    CameraFrame prepared;
    if (frame.empty())
        return prepared;
    try {
        prepared.analysis = analysisImage(cropGuideRatio(frame));
        // The conversion writes straight into the image's pixels (B, G, R, A bytes match RGB32
        // on little-endian; the alpha byte is 255). An opaque format: the view scales it onto
        // the screen every frame without converting it to premultiplied alpha first.
        QImage preview(prepared.analysis.cols, prepared.analysis.rows, QImage::Format_RGB32);
        if (!preview.isNull()) {
            cv::Mat bgra(preview.height(), preview.width(), CV_8UC4, preview.bits(), size_t(preview.bytesPerLine()));
            cv::cvtColor(prepared.analysis, bgra, cv::COLOR_BGR2BGRA);
            prepared.preview = std::move(preview);
        }
    } catch (const cv::Exception&) {
        // A frame OpenCV cannot convert (an odd pixel format) gets no preview; the loop keeps
        // the previous one.
        prepared.preview = QImage();
    }
    prepared.full = std::move(frame);
    return prepared;
}

}  // namespace quorvel
