#include "portrait_video.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace quorvel::test {

bool writePortraitVideo(const QString& path, const QString& portrait,
                        const std::vector<std::pair<bool, double>>& scenes, double fps) {
    const cv::Mat photo = cv::imread(portrait.toStdString(), cv::IMREAD_COLOR);
    if (photo.empty())
        return false;
    const cv::Size frameSize(1280, 720);
    cv::Mat backdrop(frameSize, CV_8UC3, cv::Scalar(168, 176, 180));
    // A little texture so the empty scene is not a flat, "blurred" grey.
    cv::randn(backdrop, cv::Scalar(168, 176, 180), cv::Scalar(12, 12, 12));
    cv::Mat withPortrait = backdrop.clone();
    cv::Mat scaled;
    const double scale = 680.0 / photo.rows;
    cv::resize(photo, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    scaled.copyTo(withPortrait(cv::Rect((frameSize.width - scaled.cols) / 2, frameSize.height - scaled.rows,
                                        scaled.cols, scaled.rows)));

    cv::VideoWriter writer(path.toStdString(), cv::CAP_OPENCV_MJPEG,
                           cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, frameSize);
    if (!writer.isOpened())
        return false;
    for (const auto& [present, seconds] : scenes)
        for (int i = 0; i < int(seconds * fps); ++i)
            writer.write(present ? withPortrait : backdrop);
    return true;
}

}  // namespace quorvel::test
