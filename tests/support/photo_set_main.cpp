// quorvel_photo_set DIR — writes the photos the ID-photo timings are taken on (quorvel idphoto):
//  DIR/mixed/: 16 photos of the four single-person test portraits, each as it is, turned by
//    6 degrees (the face is levelled), scaled to 1920 pixels on its longer side, and both;
//  DIR/big/: three copies of a 12-megapixel phone photo (3000 × 4000) of a portrait turned
//    by 6 degrees, so that the first can warm the sessions up.
// JPEG quality 92, as phones write them. Exits 1 when a portrait cannot be read or a photo
// written, 2 on bad usage.
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// The photo turned by `degrees` about its centre, the corners filled with the border's colours.
cv::Mat turned(const cv::Mat& photo, double degrees) {
    if (degrees == 0)
        return photo;
    cv::Mat out;
    const cv::Point2f centre(float(photo.cols) / 2, float(photo.rows) / 2);
    cv::warpAffine(photo, out, cv::getRotationMatrix2D(centre, degrees, 1.0), photo.size(), cv::INTER_LINEAR,
                   cv::BORDER_REPLICATE);
    return out;
}

cv::Mat withLongerSide(const cv::Mat& photo, int side) {
    const double scale = double(side) / std::max(photo.cols, photo.rows);
    cv::Mat out;
    cv::resize(photo, out, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
    return out;
}

bool write(const QString& path, const cv::Mat& photo) {
    return cv::imwrite(path.toStdString(), photo, {cv::IMWRITE_JPEG_QUALITY, 92});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quorvel_photo_set DIR\n");
        return 2;
    }
    const QDir dir(args[0]);
    if (!dir.mkpath(QStringLiteral("mixed")) || !dir.mkpath(QStringLiteral("big"))) {
        std::fprintf(stderr, "quorvel_photo_set: cannot create %s\n", qPrintable(args[0]));
        return 1;
    }
    const QStringList portraits{"portrait_astronaut.png", "portrait_office.jpg", "portrait_standing.jpg",
                                "portrait_uniform.jpg"};
    int index = 0;
    for (const QString& name : portraits) {
        const cv::Mat photo = cv::imread(QStringLiteral(QUORVEL_TESTDATA "/%1").arg(name).toStdString());
        if (photo.empty()) {
            std::fprintf(stderr, "quorvel_photo_set: cannot read %s\n", qPrintable(name));
            return 1;
        }
        for (const bool large : {false, true})
            for (const double degrees : {0.0, 6.0}) {
                const cv::Mat sized = large ? withLongerSide(photo, 1920) : photo;
                const QString path = dir.filePath(QStringLiteral("mixed/photo_%1.jpg").arg(++index, 2, 10, QChar('0')));
                if (!write(path, turned(sized, degrees))) {
                    std::fprintf(stderr, "quorvel_photo_set: cannot write %s\n", qPrintable(path));
                    return 1;
                }
            }
    }
    const cv::Mat office = cv::imread(QUORVEL_TESTDATA "/portrait_office.jpg");
    cv::Mat phone;
    // A 3:4 cut of the portrait, scaled up to 3000 × 4000.
    const int width = std::min(office.cols, office.rows * 3 / 4);
    cv::resize(office(cv::Rect((office.cols - width) / 2, 0, width, width * 4 / 3)), phone, cv::Size(3000, 4000), 0,
               0, cv::INTER_CUBIC);
    phone = turned(phone, 6);
    for (int i = 1; i <= 3; ++i) {
        const QString path = dir.filePath(QStringLiteral("big/phone_%1.jpg").arg(i));
        if (!write(path, phone)) {
            std::fprintf(stderr, "quorvel_photo_set: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
