// bench_white_ear [--dump DIR] [IMAGE...] — how much of the skin just beside the face turns
// white in the ID photo (an ear or a cheek lost to the background).
//
// Each test portrait (portrait_*.jpg/png and two_faces.jpg), each IMAGE given, and a tight
// close-up cut from each of them (7:9, 1.7 face widths wide) goes through the station's steps
// (makeIdPhoto). In the source, the bands beside the station's face box, from the eyes down to
// the chin and a quarter of the box wide on each side, are searched for the face's skin
// (skin-coloured, near the chroma of the face's own skin, connected to it). The source is mapped onto the ID photo by feature matching
// (ORB around the face, RANSAC similarity), and each of those skin pixels counts as white when
// its place in the photo is above 245 in all three channels. Warm walls and flag stripes pass
// the skin rule too, and their white is the background's, rightly: the person_ figures count
// only the skin pixels that a reference matte of the source holds as person (the portrait
// model's own raw matte, apart from the station's chain of RVM, refinement and isolation).
// One JSON line per photo: {"name":"white_ear","input","framing","skin_pixels",
// "white_pixels","white_share","person_skin_pixels","person_white_share","inliers"} (shares
// in percent), then {"name":"white_ear_worst",...} and {"name":"white_ear_person_worst",...}.
// --dump writes DIR/<input>_<framing>.png: the ID photo with the counted pixels marked (green
// kept, red white; magenta and cyan for those outside the reference person). Exits 1 when a
// photo could not be made or mapped.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "feature_match.h"
#include "inference/face_detector.h"
#include "imaging/crop_geometry.h"
#include "photo/id_photo_pipeline.h"
#include "imaging/image_codec.h"
#include "photo/matting_service.h"

using namespace quorvel;

namespace {

constexpr int kMinInliers = 12;

struct Portrait {
    QString input;
    QString framing;
    cv::Mat image;
};

struct Measure {
    int skin = 0;
    int white = 0;
    int personSkin = 0;   // of those, where the reference matte holds the person
    int personWhite = 0;
    int inliers = 0;
};

// The face the station would photograph: the best face of the analysis image of the 7:9 cut,
// in the source's pixels.
std::optional<DetectedFace> stationFace(FaceDetector& detector, const cv::Mat& source) {
    const cv::Rect cut = cropGuideRect(source.size());
    const cv::Mat analysis = analysisImage(source(cut));
    const std::vector<DetectedFace> faces = detector.detect(analysis);
    if (faces.empty())
        return std::nullopt;
    DetectedFace face = faces.front();
    const double s = double(cut.width) / analysis.cols;
    face.x = face.x * s + cut.x;
    face.y = face.y * s + cut.y;
    face.w *= s;
    face.h *= s;
    for (QPointF& p : face.landmarks) p = QPointF(p.x() * s + cut.x, p.y() * s + cut.y);
    return face;
}

// A tight 7:9 close-up around the face: 1.7 face widths wide, the face a little above the
// middle, moved inside the image where it would leave it.
cv::Mat closeUp(const cv::Mat& source, const DetectedFace& face) {
    const int width = std::min(source.cols, int(std::lround(1.7 * face.w)));
    const int height = std::min(source.rows, int(std::lround(width * 9.0 / 7.0)));
    const int left = std::clamp(int(std::lround(face.x + face.w / 2 - width / 2.0)), 0, source.cols - width);
    const int top = std::clamp(int(std::lround(face.y + 0.55 * face.h - height / 2.0)), 0, source.rows - height);
    return source(cv::Rect(left, top, width, height)).clone();
}

// The similarity that takes source pixels onto the photo, from ORB matches around the face;
// the source is first scaled by the ratio of the face widths so the two look alike.
std::optional<cv::Matx23d> sourceToPhoto(FaceDetector& detector, const cv::Mat& source, const DetectedFace& face,
                                         const cv::Mat& photo, int& inliers) {
    const std::vector<DetectedFace> photoFaces = detector.detect(photo);
    if (photoFaces.empty())
        return std::nullopt;
    const double s = photoFaces.front().w / face.w;
    cv::Mat scaled;
    cv::resize(source, scaled, cv::Size(), s, s, s < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    cv::Mat mask = cv::Mat::zeros(scaled.size(), CV_8U);
    const cv::Rect around(int((face.x - face.w) * s), int((face.y - 0.8 * face.h) * s), int(3 * face.w * s),
                          int(3.3 * face.h * s));
    mask(around & cv::Rect(0, 0, scaled.cols, scaled.rows)).setTo(255);

    const test::MatchedPoints points = test::matchFeatures(scaled, mask, photo, 4000);
    if (points.from.size() < size_t(kMinInliers))
        return std::nullopt;
    std::vector<uchar> kept;
    const cv::Mat fit = cv::estimateAffinePartial2D(points.from, points.to, kept, cv::RANSAC, 3.0);
    inliers = cv::countNonZero(kept);
    if (fit.empty() || inliers < kMinInliers)
        return std::nullopt;
    cv::Matx23d m;
    for (int r = 0; r < 2; ++r) {
        m(r, 0) = fit.at<double>(r, 0) * s;
        m(r, 1) = fit.at<double>(r, 1) * s;
        m(r, 2) = fit.at<double>(r, 2);
    }
    return m;
}

// Skin of this face: the generic skin rule (YCrCb: Cr 133–173, Cb 77–127) and, so that warm
// walls and curtains behind the head do not count, within 3 standard deviations of the
// face's own skin (the middle of its box below the eyes) in Y, Cr and Cb, connected to that
// skin.
// 255 where skin, over `area` (the face box with its bands).
cv::Mat faceSkin(const cv::Mat& ycrcb, const DetectedFace& face, const cv::Rect& area) {
    cv::Mat generic;
    cv::inRange(ycrcb(area), cv::Scalar(0, 133, 77), cv::Scalar(255, 173, 127), generic);
    const double eyes = (face.landmarks[0].y() + face.landmarks[1].y()) / 2;
    const cv::Rect core = cv::Rect(int(face.x + 0.3 * face.w) - area.x, int(eyes + 0.1 * face.h) - area.y,
                                   int(0.4 * face.w), int(0.3 * face.h)) &
                          cv::Rect(0, 0, area.width, area.height);
    std::vector<cv::Mat> channels;
    cv::split(ycrcb(area), channels);
    // Within 3 standard deviations (at least `least`) of the face skin's mean.
    const auto near = [&](int channel, double least) {
        cv::Scalar mean, dev;
        cv::meanStdDev(channels[size_t(channel)](core), mean, dev, generic(core));
        const double reach = 3 * std::max(dev[0], least);
        cv::Mat out;
        cv::inRange(channels[size_t(channel)], cv::Scalar(mean[0] - reach), cv::Scalar(mean[0] + reach), out);
        return out;
    };
    const cv::Mat skin = generic & near(0, 15) & near(1, 2) & near(2, 2);
    cv::Mat labels;
    cv::connectedComponents(skin, labels, 8, CV_32S);
    std::vector<bool> faceLabel(size_t(cv::norm(labels, cv::NORM_INF)) + 1, false);
    for (int y = core.y; y < core.y + core.height; ++y)
        for (int x = core.x; x < core.x + core.width; ++x) faceLabel[size_t(labels.at<int>(y, x))] = true;
    faceLabel[0] = false;
    cv::Mat connected = cv::Mat::zeros(skin.size(), CV_8U);
    for (int y = 0; y < skin.rows; ++y)
        for (int x = 0; x < skin.cols; ++x)
            if (skin.at<uchar>(y, x) && faceLabel[size_t(labels.at<int>(y, x))])
                connected.at<uchar>(y, x) = 255;
    return connected;
}

// Counts the face's skin pixels in the bands beside the face box, from the eyes to the chin,
// and those of them that are white in the photo; marks them on `marked` (a copy of the photo).
Measure whiteShare(const cv::Mat& source, const cv::Mat& reference, const DetectedFace& face, const cv::Mat& photo,
                   const cv::Matx23d& map, cv::Mat& marked) {
    cv::Mat ycrcb;
    cv::cvtColor(source, ycrcb, cv::COLOR_BGR2YCrCb);
    const double eyes = (face.landmarks[0].y() + face.landmarks[1].y()) / 2;
    const int top = std::max(0, int(std::lround(eyes)));
    const int bottom = std::min(source.rows, int(std::lround(face.y + face.h)));
    const double band = 0.25 * face.w;
    const int left = std::max(0, int(std::lround(face.x - band)));
    const int right = std::min(source.cols, int(std::lround(face.x + face.w + band)));
    Measure measure;
    if (bottom <= top || right <= left)
        return measure;
    const cv::Rect area(left, top, right - left, bottom - top);
    const cv::Mat skin = faceSkin(ycrcb, face, area);
    const int inner0 = int(std::lround(face.x)) - left, inner1 = int(std::lround(face.x + face.w)) - left;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            if ((x >= inner0 && x < inner1) || !skin.at<uchar>(y, x))
                continue;
            const double sx = x + left, sy = y + top;
            const int px = int(std::lround(map(0, 0) * sx + map(0, 1) * sy + map(0, 2)));
            const int py = int(std::lround(map(1, 0) * sx + map(1, 1) * sy + map(1, 2)));
            if (px < 0 || py < 0 || px >= photo.cols || py >= photo.rows)
                continue;
            const cv::Vec3b& p = photo.at<cv::Vec3b>(py, px);
            const bool white = p[0] > 245 && p[1] > 245 && p[2] > 245;
            ++measure.skin;
            measure.white += white;
            const bool person = reference.at<uchar>(int(sy), int(sx)) >= 128;
            measure.personSkin += person;
            measure.personWhite += person && white;
            marked.at<cv::Vec3b>(py, px) = !person ? (white ? cv::Vec3b(255, 255, 0) : cv::Vec3b(255, 0, 255))
                                           : (white ? cv::Vec3b(0, 0, 255) : cv::Vec3b(0, 200, 0));
        }
    return measure;
}

QString dumpName(const Portrait& portrait) {
    return QFileInfo(portrait.input).completeBaseName() + QLatin1Char('_') + portrait.framing +
           QStringLiteral(".png");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dump(QStringLiteral("dump"), QStringLiteral("Folder for marked photos."),
                                  QStringLiteral("DIR"));
    parser.addOption(dump);
    parser.addPositionalArgument(QStringLiteral("IMAGE"), QStringLiteral("More portraits."), QStringLiteral("[IMAGE...]"));
    parser.process(app);

    QStringList inputs;
    for (const QFileInfo& file : QDir(QStringLiteral(QUORVEL_TESTDATA))
                                     .entryInfoList({"portrait_*.jpg", "portrait_*.png", "two_faces.jpg"}, QDir::Files,
                                                    QDir::Name))
        inputs << file.filePath();
    inputs << parser.positionalArguments();
    if (parser.isSet(dump))
        QDir().mkpath(parser.value(dump));

    FaceDetector detector = FaceDetector::fromFile(scrfdModelPath());
    MattingService matting;
    int failures = 0;
    double worst = -1, worstPerson = -1;
    QJsonObject worstLine, worstPersonLine;
    for (const QString& input : inputs) {
        const cv::Mat source = cv::imread(input.toStdString(), cv::IMREAD_COLOR);
        const std::optional<DetectedFace> face = source.empty() ? std::nullopt : stationFace(detector, source);
        if (!face) {
            std::fprintf(stderr, "bench_white_ear: no face in %s\n", qPrintable(input));
            ++failures;
            continue;
        }
        for (const Portrait& portrait : {Portrait{input, QStringLiteral("as_taken"), source},
                                         Portrait{input, QStringLiteral("close_up"), closeUp(source, *face)}}) {
            const std::optional<DetectedFace> seen = stationFace(detector, portrait.image);
            IdPhotoRun run;
            std::optional<cv::Matx23d> map;
            cv::Mat photo;
            int inliers = 0;
            if (seen) {
                makeIdPhoto(encodeImage(".png", portrait.image), detector, matting, run);
                photo = decodeImage(run.photo.jpeg, cv::IMREAD_COLOR);
                map = sourceToPhoto(detector, portrait.image, *seen, photo, inliers);
            }
            if (!map) {
                std::fprintf(stderr, "bench_white_ear: %s (%s) could not be mapped onto its photo\n", qPrintable(input),
                             qPrintable(portrait.framing));
                ++failures;
                continue;
            }
            cv::Mat marked = photo.clone();
            const cv::Mat reference = matting.inferModnet(portrait.image);
            const Measure m = whiteShare(portrait.image, reference, *seen, photo, *map, marked);
            const double share = m.skin ? 100.0 * m.white / m.skin : 0;
            const double personShare = m.personSkin ? 100.0 * m.personWhite / m.personSkin : 0;
            const QJsonObject line{{"name", "white_ear"},
                                   {"input", QFileInfo(input).fileName()},
                                   {"framing", portrait.framing},
                                   {"skin_pixels", m.skin},
                                   {"white_pixels", m.white},
                                   {"white_share", std::round(share * 100) / 100},
                                   {"person_skin_pixels", m.personSkin},
                                   {"person_white_share", std::round(personShare * 100) / 100},
                                   {"unit", "%"},
                                   {"inliers", inliers}};
            std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
            std::fflush(stdout);
            if (share > worst) {
                worst = share;
                worstLine = QJsonObject{{"name", "white_ear_worst"},
                                        {"white_share", line["white_share"]},
                                        {"person_white_share", line["person_white_share"]},
                                        {"unit", "%"},
                                        {"input", line["input"]},
                                        {"framing", portrait.framing}};
            }
            if (personShare > worstPerson) {
                worstPerson = personShare;
                worstPersonLine = QJsonObject{{"name", "white_ear_person_worst"},
                                              {"person_white_share", line["person_white_share"]},
                                              {"unit", "%"},
                                              {"input", line["input"]},
                                              {"framing", portrait.framing}};
            }
            if (parser.isSet(dump))
                cv::imwrite(QDir(parser.value(dump)).filePath(dumpName(portrait)).toStdString(), marked);
        }
    }
    for (const QJsonObject& last : {worstLine, worstPersonLine})
        if (!last.isEmpty())
            std::printf("%s\n", QJsonDocument(last).toJson(QJsonDocument::Compact).constData());
    return failures ? 1 : 0;
}
