/*
 * Composes one still frame per portrait over a shared backdrop, then repeats these stills for the
 * length of each scene. The yes-or-no overload translates its scenes into portrait indices and
 * hands over to the list overload, which does the writing. Portraits are read before the video is
 * opened, so an unreadable one leaves no new file behind.
 */
#include "portrait_video.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace quorvel::test {

cv::Mat emptySeatBackdrop(cv::Size frameSize) {
    cv::Mat backdrop(frameSize, CV_8UC3);
    // Each row has one colour: in a 720-row frame, blue rises from 150 at the top to 165 at row
    // 360.
    for (int y = 0; y < frameSize.height; ++y)
        backdrop.row(y).setTo(cv::Scalar(150 + y * 30 / frameSize.height, 160 + y * 30 / frameSize.height,
                                         168 + y * 24 / frameSize.height));
    return backdrop;
}

bool writePortraitVideo(const QString& path, const QString& portrait,
                        const std::vector<std::pair<bool, double>>& scenes, double fps,
                        int portraitHeight, cv::Size frameSize) {
    std::vector<std::pair<int, double>> shown;
    for (const auto& [present, seconds] : scenes) shown.emplace_back(present ? 0 : -1, seconds);
    return writePortraitVideo(path, QStringList{portrait}, shown, fps, portraitHeight, frameSize);
}

bool writePortraitVideo(const QString& path, const QStringList& portraits,
                        const std::vector<std::pair<int, double>>& scenes, double fps,
                        int portraitHeight, cv::Size frameSize) {
    const cv::Mat backdrop = emptySeatBackdrop(frameSize);
    std::vector<cv::Mat> people;
    for (const QString& portrait : portraits) {
        const cv::Mat photo = cv::imread(portrait.toStdString(), cv::IMREAD_COLOR);
        if (photo.empty())
            return false;
        cv::Mat withPortrait = backdrop.clone();
        cv::Mat scaled;
        // The height is relative to 720 rows: 680 in a 1080-row frame becomes 1020 pixels,
        // whatever the photo's own size.
        const double scale = double(portraitHeight) * frameSize.height / 720 / photo.rows;
        cv::resize(photo, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
        // The scaled portrait must fit inside the frame in both directions, since OpenCV rejects a
        // rectangle that reaches outside the image.
        scaled.copyTo(withPortrait(cv::Rect((frameSize.width - scaled.cols) / 2, frameSize.height - scaled.rows,
                                            scaled.cols, scaled.rows)));
        people.push_back(withPortrait);
    }

    cv::VideoWriter writer(path.toStdString(), cv::CAP_OPENCV_MJPEG,
                           cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, frameSize);
    if (!writer.isOpened())
        return false;
    for (const auto& [who, seconds] : scenes)
        for (int i = 0; i < int(seconds * fps); ++i)
            writer.write(who < 0 ? backdrop : people.at(size_t(who)));
    return true;
}

}  // namespace quorvel::test
