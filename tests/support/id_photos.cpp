#include "id_photos.h"

#include <QDir>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace quorvel::test {

bool writeIdPhoto(const QString& path, const cv::Scalar& colour) {
    cv::Mat photo(kIdPhotoHeight, kIdPhotoWidth, CV_8UC3, cv::Scalar::all(255));
    cv::ellipse(photo, cv::Point(kIdPhotoWidth / 2, kIdPhotoHeight / 2),
                cv::Size(kIdPhotoWidth * 3 / 10, kIdPhotoHeight * 3 / 10), 0, 0, 360, colour,
                cv::FILLED);
    return cv::imwrite(path.toStdString(), photo, {cv::IMWRITE_JPEG_QUALITY, 95});
}

cv::Scalar idPhotoColour(int index) {
    // Well apart from white, from the frame's grey and from each other for the first dozens.
    static const cv::Scalar base[] = {{200, 60, 30}, {30, 60, 200}, {40, 170, 40},
                                      {160, 40, 160}, {20, 140, 200}, {120, 120, 20}};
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
        if (!writeIdPhoto(path, idPhotoColour(i)))
            return {};
        paths << path;
    }
    return paths;
}

bool near(const cv::Vec3b& pixel, const cv::Scalar& colour, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(pixel[c]) - int(colour[c])) > tolerance)
            return false;
    return true;
}

}  // namespace quorvel::test
