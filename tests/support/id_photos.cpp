/*
 * Paints synthetic pictures with known colours and shapes, so that output pixels can be compared
 * with values fixed in advance. The plain figure photos go straight to disk, while the textured
 * stage passes through the real render before its JPEG and cut-out are stored. The pixel checks at
 * the end work on 8-bit, three-channel colours and compare channel by channel.
 */
#include "id_photos.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/atomic_file.h"
#include "storage/cutout_files.h"
#include "imaging/image_codec.h"

namespace quorvel::test {

bool writeIdPhoto(const QString& path, const cv::Scalar& colour) {
    cv::Mat photo(kIdPhotoHeight, kIdPhotoWidth, CV_8UC3, cv::Scalar::all(255));
    // Integer division makes the half axes 413 * 3 / 10 = 123 and 531 * 3 / 10 = 159, so the
    // figure spans about columns 83 to 329 around the centre (206, 265) and the corners stay
    // white.
    cv::ellipse(photo, cv::Point(kIdPhotoWidth / 2, kIdPhotoHeight / 2),
                cv::Size(kIdPhotoWidth * 3 / 10, kIdPhotoHeight * 3 / 10), 0, 0, 360, colour,
                cv::FILLED);
    return cv::imwrite(path.toStdString(), photo, {cv::IMWRITE_JPEG_QUALITY, 95});
}

cv::Scalar idPhotoColour(int index) {
    // Well apart from white, from the frame's grey and from each other for the first dozens.
    static const cv::Scalar base[] = {{200, 60, 30}, {30, 60, 200}, {40, 170, 40},
                                      {160, 40, 160}, {20, 140, 200}, {120, 120, 20}};
    // Index 7 takes base[1] at shade 0.88, about (26, 53, 176). The sequence repeats after 30
    // indices, and the index must not be negative.
    const cv::Scalar b = base[index % 6];
    const double shade = 1.0 - 0.12 * ((index / 6) % 5);
    return {b[0] * shade, b[1] * shade, b[2] * shade};
}

QStringList writeIdPhotos(const QString& folder, int count) {
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path =
            folder + QStringLiteral("/证件照_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        // One failed write discards the whole list, though photos written before it stay on disk.
        if (!writeIdPhoto(path, idPhotoColour(i)))
            return {};
        paths << path;
    }
    return paths;
}

PhotoStage paintedStage(bool withFace) {
    cv::Mat matte = cv::Mat::zeros(1280, 960, CV_8U);
    cv::ellipse(matte, {480, 410}, {125, 160}, 0, 0, 360, 255, cv::FILLED);
    cv::ellipse(matte, {480, 1250}, {470, 420}, 0, 0, 360, 255, cv::FILLED);
    cv::Mat texture(matte.size(), CV_8UC3);
    // The fixed seed gives the same texture on each run.
    cv::RNG rng(7);
    rng.fill(texture, cv::RNG::NORMAL, cv::Scalar(110, 130, 170), cv::Scalar::all(14));
    cv::Mat image(matte.size(), CV_8UC3, cv::Scalar(40, 160, 60));
    texture.copyTo(image, matte);
    std::optional<FaceBox> face;
    if (withFace)
        face = FaceBox{370, 280, 220, 270};
    return {image, matte, face};
}

QString writeSavedPhoto(const QString& path, bool keepTheCutout) {
    const RenderResult rendered = render(paintedStage(true));
    QDir().mkpath(QFileInfo(path).path());
    writeFileAtomically(path, rendered.jpeg);
    keepCutout(path, keepTheCutout ? rendered.cutoutPng : QByteArray());
    return path;
}

bool near(const cv::Vec3b& pixel, const cv::Scalar& colour, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(pixel[c]) - int(colour[c])) > tolerance)
            return false;
    return true;
}

int cornerDistance(const cv::Mat& image, const cv::Vec3b& colour) {
    int worst = 0;
    for (const cv::Point p :
         {cv::Point(1, 1), cv::Point(image.cols - 2, 1), cv::Point(1, image.rows - 2),
          cv::Point(image.cols - 2, image.rows - 2)})
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(image.at<cv::Vec3b>(p)[k] - colour[k]));
    return worst;
}

}  // namespace quorvel::test
