#include "portrait_video.h"

#include <QHash>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace quorvel::test {

bool writePortraitVideo(const QString& path, const QString& portrait,
                        const std::vector<std::pair<bool, double>>& scenes, double fps,
                        int portraitHeight, cv::Size frameSize) {
    std::vector<SeatScene> seated;
    for (const auto& [present, seconds] : scenes)
        seated.push_back({present ? portrait : QString(), seconds, portraitHeight});
    return writeSeatVideo(path, seated, fps, frameSize);
}

bool writeSeatVideo(const QString& path, const std::vector<SeatScene>& scenes, double fps,
                    cv::Size frameSize) {
    // A wall with a soft gradient: an empty scene that compresses well.
    cv::Mat backdrop(frameSize, CV_8UC3);
    for (int y = 0; y < frameSize.height; ++y)
        backdrop.row(y).setTo(cv::Scalar(150 + y * 30 / frameSize.height, 160 + y * 30 / frameSize.height,
                                         168 + y * 24 / frameSize.height));
    // One frame per portrait and height.
    const auto lookOf = [](const SeatScene& scene) {
        return scene.path + QStringLiteral("@%1+%2").arg(scene.height).arg(scene.sunk);
    };
    QHash<QString, cv::Mat> frames;
    for (const SeatScene& scene : scenes) {
        const QString look = lookOf(scene);
        if (scene.path.isEmpty() || frames.contains(look))
            continue;
        const cv::Mat photo = cv::imread(scene.path.toStdString(), cv::IMREAD_COLOR);
        if (photo.empty())
            return false;
        cv::Mat withPortrait = backdrop.clone();
        cv::Mat scaled;
        const double scale = double(scene.height) * frameSize.height / 720 / photo.rows;
        cv::resize(photo, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
        const int width = std::min(scaled.cols, frameSize.width);
        const int sunk = scene.sunk * frameSize.height / 720;
        const int rows = std::min(scaled.rows - sunk, frameSize.height);
        scaled(cv::Rect((scaled.cols - width) / 2, scaled.rows - sunk - rows, width, rows))
            .copyTo(withPortrait(cv::Rect((frameSize.width - width) / 2, frameSize.height - rows, width, rows)));
        frames.insert(look, withPortrait);
    }

    cv::VideoWriter writer(path.toStdString(), cv::CAP_OPENCV_MJPEG,
                           cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, frameSize);
    if (!writer.isOpened())
        return false;
    for (const SeatScene& scene : scenes)
        for (int i = 0; i < int(scene.seconds * fps); ++i)
            writer.write(scene.path.isEmpty() ? backdrop : frames.value(lookOf(scene)));
    return true;
}

}  // namespace quorvel::test
