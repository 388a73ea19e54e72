// The ID photo shows the student alone and whole, with the real models: a neighbour behind
// and beside the student is left out, the student's own edges are kept, every portrait gets
// the same space above the hair, its ears and cheeks and a background that is exactly white.
#include <QFile>
#include <QtTest>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "core/paths.h"
#include "imaging/image_codec.h"
#include "inference/face_detector.h"
#include "photo/id_photo_frame.h"
#include "photo/id_photo_pipeline.h"
#include "photo/matting_service.h"
#include "photo/photo_render.h"
#include "photo/stage_preparation.h"
#include "photo/subject_matte.h"
#include "photo_fixtures.h"
#include "sandbox.h"

using namespace quorvel;

namespace {

cv::Mat testImage(const QString& name) {
    const cv::Mat image = cv::imread(test::testPhoto(name).toStdString(), cv::IMREAD_COLOR);
    if (image.empty())
        qFatal("missing test photo %s", qPrintable(name));
    return image;
}

FaceBox boxOf(const DetectedFace& face) {
    return {face.x, face.y, face.w, face.h};
}

cv::Mat rendered(const cv::Mat& image, const cv::Mat& matte, const std::optional<FaceBox>& face) {
    return decodeImage(render({image, matte, face}).jpeg, cv::IMREAD_COLOR);
}

// Pixels of `mask` (255/0) that are at least `distance` pixels inside it.
cv::Mat inside(const cv::Mat& mask, int distance) {
    cv::Mat eroded;
    cv::erode(
        mask, eroded,
        cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * distance + 1, 2 * distance + 1)));
    return eroded;
}

// 255 where all three channels are at least `level`.
cv::Mat whiteAt(const cv::Mat& photo, int level) {
    cv::Mat white;
    cv::inRange(photo, cv::Scalar::all(level), cv::Scalar::all(255), white);
    return white;
}

}  // namespace

class TestIdPhotoSubject : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        detector.emplace(FaceDetector::fromFile(scrfdModelPath()));
        matting.emplace(assetPath(QStringLiteral("models/rvm_mobilenetv3_fp32.onnx")),
                        assetPath(QStringLiteral("models/modnet_int8.onnx")));
    }

    // The office portrait with the astronaut standing behind the student, a little higher and
    // to the left, half hidden by the student's head and shoulder. Matted as one photo, the
    // ID photo must show exactly what the student's own matte (taken from the portrait alone)
    // shows: white wherever that is background, the student wherever it is the student.
    void neighbourBehindIsLeftOut() {
        const cv::Mat student = testImage("portrait_office.jpg");
        const cv::Mat studentMatte = matting->inferAlpha(student);
        const std::vector<DetectedFace> studentFaces = detector->detect(student);
        QVERIFY(!studentFaces.empty());
        const FaceBox face = boxOf(studentFaces.front());

        const cv::Mat neighbourPhoto = testImage("portrait_astronaut.png");
        const std::vector<DetectedFace> neighbourFaces = detector->detect(neighbourPhoto);
        QVERIFY(!neighbourFaces.empty());
        const FaceBox theirs = boxOf(neighbourFaces.front());
        // Their face 0.8 as wide as the student's, its centre 1.15 face widths to the left
        // and its top 0.15 face heights higher.
        const double s = 0.8 * face.w / theirs.w;
        cv::Mat scaled, scaledMatte;
        cv::resize(neighbourPhoto, scaled, cv::Size(), s, s, cv::INTER_AREA);
        cv::resize(matting->inferAlpha(neighbourPhoto), scaledMatte, scaled.size(), 0, 0,
                   cv::INTER_AREA);
        const cv::Point shift(
            int(face.x + face.w / 2 - 1.15 * face.w - (theirs.x + theirs.w / 2) * s),
            int(face.y - 0.15 * face.h - theirs.y * s));
        cv::Mat placed = cv::Mat::zeros(student.size(), CV_8UC3),
                placedMatte = cv::Mat::zeros(student.size(), CV_8U);
        const cv::Rect target =
            cv::Rect(shift, scaled.size()) & cv::Rect(cv::Point(), student.size());
        scaled(target - shift).copyTo(placed(target));
        scaledMatte(target - shift).copyTo(placedMatte(target));

        cv::Mat composite = student.clone();
        test::layOver(composite, placed, placedMatte);
        test::layOver(composite, student, studentMatte);

        const cv::Mat photo = rendered(composite, matting->inferAlpha(composite), face);
        const cv::Mat reference = rendered(composite, studentMatte, face);
        QCOMPARE(photo.size(), reference.size());
        // The neighbour shows in the ID frame beside the student's head.
        const IdPhotoFrame frame = idPhotoFrame(composite.size(), face, std::nullopt);
        const cv::Rect framed(frame.cropLeft, frame.cropTop, frame.cropWidth, frame.cropHeight);
        const cv::Mat neighbourOnly = (placedMatte > 128) & (studentMatte < 10);
        QVERIFY(cv::countNonZero(neighbourOnly(framed)) > 0.05 * framed.area());

        // Where the student's own matte shows background, nothing of anyone shows: no pixel
        // darker than a faint haze (215).
        const cv::Mat background = inside(whiteAt(reference, 254), 4);
        const int intruders = cv::countNonZero(background & ~whiteAt(photo, 215));
        QVERIFY2(intruders == 0,
                 qPrintable(QStringLiteral("%1 pixels of someone else").arg(intruders)));
        const cv::Mat studentPixels = inside(~whiteAt(reference, 200), 4);
        const double lost = double(cv::countNonZero(studentPixels & whiteAt(photo, 245))) /
                            cv::countNonZero(studentPixels);
        QVERIFY2(lost < 0.025, qPrintable(QStringLiteral("%1 of the student lost").arg(lost)));
    }

    // A larger person standing apart beside a smaller student (the astronaut, 1.1 times their
    // size, and the office portrait at half size, with a gap between them, on a plain wall),
    // staged with the student's face as the station stages it. The ID photo shows the student
    // as the student's own matte does, not the neighbour and not an empty white photo.
    void largerNeighbourApartIsNotTheStudent() {
        const cv::Mat office = testImage("portrait_office.jpg");
        const cv::Mat astronaut = testImage("portrait_astronaut.png");
        cv::Mat student, studentAlone, neighbour, neighbourAlone;
        cv::resize(office, student, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        cv::resize(matting->inferAlpha(office), studentAlone, student.size(), 0, 0, cv::INTER_AREA);
        cv::resize(astronaut, neighbour, cv::Size(), 1.1, 1.1, cv::INTER_AREA);
        cv::resize(matting->inferAlpha(astronaut), neighbourAlone, neighbour.size(), 0, 0,
                   cv::INTER_AREA);
        const cv::Size canvas(neighbour.cols + 40 + student.cols, neighbour.rows);
        const cv::Rect neighbourAt(cv::Point(0, 0), neighbour.size());
        const cv::Rect studentAt(cv::Point(canvas.width - student.cols, canvas.height - student.rows),
                                 student.size());
        cv::Mat placed(canvas, CV_8UC3, cv::Scalar(150, 160, 170)), composite = placed.clone();
        cv::Mat studentMatte = cv::Mat::zeros(canvas, CV_8U), neighbourMatte = studentMatte.clone();
        student.copyTo(placed(studentAt));
        studentAlone.copyTo(studentMatte(studentAt));
        neighbour.copyTo(placed(neighbourAt));
        neighbourAlone.copyTo(neighbourMatte(neighbourAt));
        test::layOver(composite, placed, neighbourMatte);
        placed.setTo(cv::Scalar::all(0));
        student.copyTo(placed(studentAt));
        test::layOver(composite, placed, studentMatte);
        QVERIFY(cv::countNonZero(neighbourMatte > 128) > 1.3 * cv::countNonZero(studentMatte > 128));

        const std::vector<DetectedFace> faces = detector->detect(student);
        QVERIFY(!faces.empty());
        const FaceBox face{faces.front().x + studentAt.x, faces.front().y + studentAt.y,
                           faces.front().w, faces.front().h};
        const PhotoStage stage =
            prepareStage(*matting, encodeImage(".png", composite), face, [](const QString&) {});
        const cv::Mat photo = decodeImage(render(stage).jpeg, cv::IMREAD_COLOR);
        const cv::Mat reference =
            rendered(stage.image, studentMatte, face);
        QCOMPARE(photo.size(), reference.size());

        const cv::Mat studentPixels = inside(~whiteAt(reference, 200), 4);
        QVERIFY(cv::countNonZero(studentPixels) > int(photo.total() / 4));
        const double lost = double(cv::countNonZero(studentPixels & whiteAt(photo, 245))) /
                            cv::countNonZero(studentPixels);
        QVERIFY2(lost < 0.025, qPrintable(QStringLiteral("%1 of the student lost").arg(lost)));
        const cv::Mat background = inside(whiteAt(reference, 254), 4);
        const int intruders = cv::countNonZero(background & ~whiteAt(photo, 215));
        QVERIFY2(intruders == 0,
                 qPrintable(QStringLiteral("%1 pixels of someone else").arg(intruders)));
    }

    // The astronaut's loose light hair over a dark wall, matted as the station mattes it:
    // where the hair's edge is partly covered, the colour kept for it (the cut-out's) is the
    // hair's own, not the dark wall's, so the hair does not turn into a grey smear on white.
    void looseHairOverDarkKeepsItsColour() {
        const cv::Mat portrait = testImage("portrait_astronaut.png");
        const cv::Mat alone = matting->inferAlpha(portrait);
        const cv::Vec3b wall(38, 30, 26);
        cv::Mat photo(portrait.size(), CV_8UC3, cv::Scalar(wall[0], wall[1], wall[2]));
        test::layOver(photo, portrait, alone);
        const std::vector<DetectedFace> faces = detector->detect(photo);
        QVERIFY(!faces.empty());
        const RenderResult result =
            render({photo, matting->inferAlpha(photo), boxOf(faces.front())});
        const cv::Mat cutout = decodeImage(result.cutoutPng, cv::IMREAD_UNCHANGED);
        QCOMPARE(cutout.type(), CV_8UC4);

        // Above the forehead: the hair, its edge and the wall above it. Each edge pixel is
        // compared with the hair nearest to it (its darker and lighter strands differ).
        const cv::Mat top = cutout(cv::Rect(0, 0, cutout.cols, cutout.rows / 4));
        std::vector<cv::Mat> planes;
        cv::split(top, planes);
        cv::Mat distance, nearest;
        cv::distanceTransform(planes[3] <= 250, distance, nearest, cv::DIST_L2, 5,
                              cv::DIST_LABEL_PIXEL);
        std::vector<cv::Vec3d> hair{cv::Vec3d()};  // by label: the opaque pixels in row order
        for (int r = 0; r < top.rows; ++r)
            for (int c = 0; c < top.cols; ++c)
                if (planes[3].at<uchar>(r, c) > 250) {
                    const cv::Vec4b& p = top.at<cv::Vec4b>(r, c);
                    hair.emplace_back(p[0], p[1], p[2]);
                }
        QVERIFY(hair.size() > 1000);
        int edge = 0, walled = 0;
        for (int r = 0; r < top.rows; ++r)
            for (int c = 0; c < top.cols; ++c) {
                const cv::Vec4b& p = top.at<cv::Vec4b>(r, c);
                if (p[3] < 25 || p[3] > 230)
                    continue;
                const cv::Vec3d colour(p[0], p[1], p[2]);
                const cv::Vec3d& own = hair[size_t(nearest.at<int>(r, c))];
                ++edge;
                walled += cv::norm(colour - cv::Vec3d(wall)) <= cv::norm(colour - own);
            }
        QVERIFY(edge > 200);
        // A few of the darkest strands' edges are as dark as the wall itself.
        QVERIFY2(
            walled <= edge / 25,
            qPrintable(
                QStringLiteral("%1 of %2 hair-edge pixels nearer the wall").arg(walled).arg(edge)));
    }

    // The office portrait stands before a bright window between curtains; the model's matte
    // spills over it beside the temples and the shoulders as a soft band, half person and half
    // window at every pixel. On white that band came out as a grey halo beside the head and a
    // haze over the shoulders; behind the left temple it ran on over the window's dark frame
    // as a ragged grey patch. Beside the head (from above the hair to the chin) and beside the
    // shoulders the ID photo's pixels are skin, hair, cloth or white: few are light grey,
    // neither white nor anything the student wears (the halo and haze made 3 300 of them, the
    // patch beside the temple still 2 600; the student's own grey hair makes about 1 500).
    void officeEdgeHasNoGreyHalo() {
        QFile file(test::testPhoto(QStringLiteral("portrait_office.jpg")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        IdPhotoRun run;
        makeIdPhoto(file.readAll(), *detector, *matting, run);
        const cv::Mat photo = decodeImage(run.photo.jpeg, cv::IMREAD_COLOR);
        const std::vector<DetectedFace> faces = detector->detect(photo);
        QVERIFY(!faces.empty());
        const DetectedFace& f = faces.front();
        const cv::Rect all(cv::Point(), photo.size());
        const int headTop = std::max(0, int(f.y - 0.4 * f.h)), chin = int(f.y + f.h);
        const int shoulders = int(f.y + 1.3 * f.h);
        const cv::Rect besideHead[] = {
            cv::Rect(0, headTop, int(f.x), chin - headTop) & all,
            cv::Rect(int(f.x + f.w), headTop, photo.cols, chin - headTop) & all,
            cv::Rect(0, shoulders, int(f.x + 0.1 * f.w), photo.rows) & all,
            cv::Rect(int(f.x + 0.9 * f.w), shoulders, photo.cols, photo.rows) & all};
        int grey = 0, seen = 0;
        for (const cv::Rect& area : besideHead)
            for (int r = area.y; r < area.y + area.height; ++r)
                for (int c = area.x; c < area.x + area.width; ++c) {
                    const cv::Vec3b& p = photo.at<cv::Vec3b>(r, c);
                    const int low = std::min({p[0], p[1], p[2]}),
                              high = std::max({p[0], p[1], p[2]});
                    grey += low >= 128 && high <= 240 && high - low <= 25;
                    ++seen;
                }
        QVERIFY(seen > int(photo.total() / 4));
        QVERIFY2(
            grey <= 1800,
            qPrintable(
                QStringLiteral("%1 light grey pixels beside the head and shoulders").arg(grey)));
    }

    void portraits_data() {
        QTest::addColumn<QString>("name");
        // portrait_standing.jpg is cut off above the head: no face for the station, no room
        // above the hair to frame. two_faces.jpg is a group photo, which is refused
        // ("画面中有多人") rather than made.
        for (const char* name : {"portrait_office.jpg", "portrait_uniform.jpg",
                                 "portrait_astronaut.png"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Every portrait the station frames gets the same space above the hair (9 % of the
    // height, give or take the hair's soft edge), and a background that is exactly white.
    void portraits() {
        QFETCH(QString, name);
        QFile file(test::testPhoto(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        IdPhotoRun run;
        makeIdPhoto(file.readAll(), *detector, *matting, run);
        QVERIFY(run.face.has_value());
        const cv::Mat photo = decodeImage(run.photo.jpeg, cv::IMREAD_COLOR);

        const cv::Mat middle =
            ~whiteAt(photo, 230)(cv::Rect(photo.cols * 3 / 10, 0, photo.cols * 2 / 5, photo.rows));
        int hairTop = 0;
        while (hairTop < middle.rows && cv::countNonZero(middle.row(hairTop)) < 3) ++hairTop;
        const double above = double(hairTop) / photo.rows;
        QVERIFY2(above > 0.07 && above < 0.105,
                 qPrintable(QStringLiteral("%1 above the hair").arg(above)));

        const int offWhite = test::offWhiteBackground(photo);
        QVERIFY2(offWhite == 0,
                 qPrintable(QStringLiteral("%1 pixels not quite white").arg(offWhite)));

        // The skin just beside the face (ears, cheeks) stays the student's: at most 3 % of it
        // is dropped from the student's matte. Skin is what is coloured like the middle of the
        // face and what the portrait model, run on its own, holds as person (warm walls and
        // flag stripes beside a face are skin-coloured too).
        const cv::Mat& staged = run.stage.image;
        const cv::Mat studentMatte = subjectMatte(staged, run.stage.alpha, *run.face);
        const cv::Mat reference = matting->inferModnet(staged);
        const FaceBox& f = *run.face;
        cv::Mat ycrcb;
        cv::cvtColor(staged, ycrcb, cv::COLOR_BGR2YCrCb);
        const cv::Rect core =
            cv::Rect(int(f.x + 0.3 * f.w), int(f.y + 0.45 * f.h), int(0.4 * f.w), int(0.3 * f.h)) &
            cv::Rect(cv::Point(), staged.size());
        cv::Scalar mean, spread;
        cv::meanStdDev(ycrcb(core), mean, spread);
        int skin = 0, dropped = 0;
        for (int r = int(f.y + 0.35 * f.h); r < std::min(staged.rows, int(f.y + f.h)); ++r)
            for (int c = std::max(0, int(f.x - 0.25 * f.w));
                 c < std::min(staged.cols, int(f.x + 1.25 * f.w)); ++c) {
                if (c >= f.x && c < f.x + f.w)
                    continue;
                const cv::Vec3b& p = ycrcb.at<cv::Vec3b>(r, c);
                const bool skinColoured =
                    std::abs(p[1] - mean[1]) <= 2.5 * std::max(3.0, spread[1]) &&
                    std::abs(p[2] - mean[2]) <= 2.5 * std::max(3.0, spread[2]);
                if (!skinColoured || reference.at<uchar>(r, c) < 128)
                    continue;
                ++skin;
                dropped += studentMatte.at<uchar>(r, c) < 64;
            }
        QVERIFY(skin > 20);
        QVERIFY2(
            dropped <= skin * 3 / 100,
            qPrintable(QStringLiteral("%1 of %2 side-skin pixels dropped").arg(dropped).arg(skin)));
    }

private:
    std::optional<FaceDetector> detector;
    std::optional<MattingService> matting;
};

QUORVEL_TEST_GUILESS_MAIN(TestIdPhotoSubject)
#include "tst_id_photo_subject.moc"
