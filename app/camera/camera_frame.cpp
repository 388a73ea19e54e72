#include "camera/camera_frame.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "imaging/crop_geometry.h"

namespace quorvel {

namespace {

// The size of `picture` scaled to cover `box`, its aspect kept.
cv::Size coverSize(cv::Size picture, cv::Size box) {
    const double scale = std::max(double(box.width) / picture.width, double(box.height) / picture.height);
    return {std::max(1, int(std::lround(picture.width * scale))), std::max(1, int(std::lround(picture.height * scale)))};
}

// `picture` (B, G, R) at `size` as RGB32, mirrored when asked. The conversion writes straight
// into the image's pixels (B, G, R, A bytes match RGB32 on little-endian; the alpha byte is
// 255). An opaque format: the view draws it without converting it to premultiplied alpha.
QImage previewImage(const cv::Mat& picture, cv::Size size, bool mirrored) {
    QImage preview(size.width, size.height, QImage::Format_RGB32);
    if (preview.isNull())
        return preview;
    cv::Mat bgra(preview.height(), preview.width(), CV_8UC4, preview.bits(), size_t(preview.bytesPerLine()));
    if (picture.size() == size) {
        cv::cvtColor(picture, bgra, cv::COLOR_BGR2BGRA);
    } else {
        cv::Mat scaled;
        cv::resize(picture, scaled, size, 0, 0, cv::INTER_LINEAR);
        cv::cvtColor(scaled, bgra, cv::COLOR_BGR2BGRA);
    }
    if (mirrored)
        cv::flip(bgra, bgra, 1);
    return preview;
}

}  // namespace

PreviewShape PreviewShape::forBox(int width, int height, double pixelRatio, bool mirrored) {
    return {cv::Size(int(std::lround(width * pixelRatio)), int(std::lround(height * pixelRatio))), pixelRatio,
            mirrored};
}

CameraFrame prepareCameraFrame(cv::Mat frame, PreviewShape shape) {
    CameraFrame prepared;
    if (frame.empty())
        return prepared;
    try {
        prepared.crop = cropGuideRatio(frame);
        prepared.analysisSize = analysisSize(prepared.crop.size());
        prepared.preview = shape.box.empty()
                               ? previewImage(analysisImage(prepared.crop), prepared.analysisSize, shape.mirrored)
                               : previewImage(prepared.crop, coverSize(prepared.crop.size(), shape.box), shape.mirrored);
        prepared.preview.setDevicePixelRatio(shape.pixelRatio);
        prepared.shape = shape;
    } catch (const cv::Exception&) {
        // A frame OpenCV cannot convert (an odd pixel format) gets no preview; the loop keeps
        // the previous one.
        prepared.preview = QImage();
    }
    prepared.full = std::move(frame);
    return prepared;
}

}  // namespace quorvel
