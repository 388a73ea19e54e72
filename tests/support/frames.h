#pragma once
// Frames for the detection tests: painted or read from the shared test photos, and their
// packed B,G,R bytes as the capture loop hands them to the detector.
#include <QByteArray>
#include <QString>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace quorvel::test {

// A frame as review() takes it.
struct Frame {
    QByteArray bytes;
    int width = 0;
    int height = 0;
};

inline QByteArray frameBytes(const cv::Mat& bgr) {
    const cv::Mat packed = bgr.isContinuous() ? bgr : bgr.clone();
    return QByteArray(reinterpret_cast<const char*>(packed.data),
                      qsizetype(packed.total() * packed.elemSize()));
}

// A frame of one grey level.
inline cv::Mat greyFrame(int width, int height, int level) {
    return cv::Mat(height, width, CV_8UC3, cv::Scalar::all(level));
}

inline Frame reviewFrame(const cv::Mat& bgr) {
    return {frameBytes(bgr), bgr.cols, bgr.rows};
}

inline cv::Mat photoFrame(const QString& path) {
    return cv::imread(path.toStdString(), cv::IMREAD_COLOR);
}

}  // namespace quorvel::test
