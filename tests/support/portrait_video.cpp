/*
 * Composes two still frames, the bare backdrop and the same backdrop with the portrait on it, then
 * writes one or the other for as long as each scene lasts.
 */
#include "portrait_video.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace quorvel::test {

bool writePortraitVideo(const QString& path, const QString& portrait,
                        const std::vector<std::pair<bool, double>>& scenes, double fps,
                        int portraitHeight, cv::Size frameSize) {
    const cv::Mat photo = cv::imread(portrait.toStdString(), cv::IMREAD_COLOR);
    if (photo.empty())
        return false;
    // A wall with a soft gradient: an empty scene that compresses well.
    cv::Mat backdrop(frameSize, CV_8UC3);
    for (int y = 0; y < frameSize.height; ++y)
        backdrop.row(y).setTo(cv::Scalar(150 + y * 30 / frameSize.height, 160 + y * 30 / frameSize.height,
                                         168 + y * 24 / frameSize.height));
    cv::Mat withPortrait = backdrop.clone();
    cv::Mat scaled;
    // portraitHeight is meant for 720 rows: 680 becomes 1020 in a 1080-row frame.
    const double scale = double(portraitHeight) * frameSize.height / 720 / photo.rows;
    cv::resize(photo, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    // The scaled portrait must fit inside the frame, as OpenCV throws on a region that reaches
    // outside the image.
    scaled.copyTo(withPortrait(cv::Rect((frameSize.width - scaled.cols) / 2, frameSize.height - scaled.rows,
                                        scaled.cols, scaled.rows)));

    // OpenCV's own MJPEG writer needs no codec installed on the system.
    cv::VideoWriter writer(path.toStdString(), cv::CAP_OPENCV_MJPEG,
                           cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, frameSize);
    if (!writer.isOpened())
        return false;
    // Frame counts are cut to whole numbers per scene: 0.5 s at 25 frames a second gives 12.
    for (const auto& [present, seconds] : scenes)
        for (int i = 0; i < int(seconds * fps); ++i)
            writer.write(present ? withPortrait : backdrop);
    return true;
}

}  // namespace quorvel::test
