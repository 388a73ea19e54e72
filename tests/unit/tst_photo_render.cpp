// ID-photo rendering on painted stages: head framing, the matte thresholds of the colour
// clean-up, the white background, the skin-region balance and the fixed output size.
#include <QtTest>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "photo_fixtures.h"
#include "sandbox.h"
#include "photo/id_photo_frame.h"
#include "imaging/image_codec.h"
#include "photo/photo_render.h"

using namespace quorvel;

// Registers the optional types with Qt's meta-type system, so that they can be test columns and
// come back through QFETCH. The macro specialises a Qt template and therefore stands outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<FaceBox>)
Q_DECLARE_METATYPE(std::optional<cv::Rect>)

namespace {

PhotoStage paintedStage(const cv::Mat& image, const cv::Mat& matte,
                        std::optional<FaceBox> face = std::nullopt) {
    return {image, matte, face};
}

// Renders and decodes in one step. The size check guards the fixed pixel positions that callers
// read afterwards. It ends the run with qFatal because QCOMPARE leaves a function with a bare
// return, which one that returns an image cannot do.
cv::Mat rendered(const PhotoStage& stage) {
    const cv::Mat photo = decodeImage(render(stage).jpeg, cv::IMREAD_COLOR);
    if (photo.size() != cv::Size(kIdPhotoWidth, kIdPhotoHeight))
        qFatal("render gave %d x %d", photo.cols, photo.rows);
    return photo;
}

// The infinity norm is the largest difference in any channel of any pixel, so one stray pixel is
// enough to fail a caller's limit; an average would hide it.
double maxDistance(const cv::Mat& image, const cv::Scalar& colour) {
    return cv::norm(image, cv::Mat(image.size(), image.type(), colour), cv::NORM_INF);
}

const cv::Scalar kSaturatedBlue(230, 70, 10);  // B, G, R
// Worked out from the colour above: blue is the largest channel, so the hue is 240 + 60 · (10 −
// 70) / (230 − 10) = 223.6 degrees, and OpenCV stores half of that, 111.8, rounded to 112.
constexpr int kBlueHue = 112;                  // its hue on OpenCV's 0–180 scale

// A 480 × 640 portrait composed on saturated blue: dark hair, skin, a grey jacket, all with
// some texture, and edges softened over a few pixels, as a camera sees them. The matte handed
// to rendering is the one it was composed with, `spread` pixels wider when asked (a model's
// matte is seldom exact).
PhotoStage portraitOnBlue(int spread) {
    const cv::Size size(480, 640);
    cv::Mat hair = cv::Mat::zeros(size, CV_8U), skin = hair.clone(), jacket = hair.clone();
    cv::ellipse(hair, cv::Point(240, 250), cv::Size(105, 130), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::ellipse(skin, cv::Point(240, 290), cv::Size(85, 100), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::ellipse(jacket, cv::Point(240, 660), cv::Size(230, 210), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::Mat texture(size, CV_8UC3);
    cv::RNG(7).fill(texture, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(12));
    cv::Mat person(size, CV_8UC3, cv::Scalar(30, 40, 60));  // hair
    person.setTo(cv::Scalar(120, 150, 205), skin);
    person.setTo(cv::Scalar(95, 90, 90), jacket);
    person += texture;
    const cv::Mat solid = hair | skin | jacket;
    cv::Mat alpha, matte, grown;
    cv::GaussianBlur(solid, alpha, cv::Size(0, 0), 2.5);
    cv::Mat image(size, CV_8UC3, kSaturatedBlue);
    test::layOver(image, person, alpha);
    cv::dilate(solid, grown, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * spread + 1, 2 * spread + 1)));
    cv::GaussianBlur(grown, matte, cv::Size(0, 0), 2.5);
    return paintedStage(image, matte, FaceBox{155, 190, 170, 200});
}

// Pixels of the photo's edge band (not white, within 6 pixels of the white background) whose
// colour is visibly of the blue background's hue.
int blueEdgePixels(const cv::Mat& photo) {
    cv::Mat white, band, hsv;
    cv::inRange(photo, cv::Scalar::all(250), cv::Scalar::all(255), white);
    // A 13 × 13 element reaches 6 pixels from its centre, so the dilated mask covers the white and
    // a 6-pixel rim. Removing the white itself on the next line leaves just the rim.
    cv::dilate(white, band, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(13, 13)));
    band &= ~white;
    cv::cvtColor(photo, hsv, cv::COLOR_BGR2HSV);
    int blue = 0;
    for (int r = 0; r < photo.rows; ++r)
        for (int c = 0; c < photo.cols; ++c) {
            const cv::Vec3b& p = hsv.at<cv::Vec3b>(r, c);
            // Hues 100 to 124 count as blue. The saturation and value floors leave out nearly grey
            // and nearly black pixels, whose hue swings widely on tiny channel differences. The
            // range is far from the wrap at 0 and 180, so a plain difference is enough.
            blue += band.at<uchar>(r, c) && std::abs(p[0] - kBlueHue) <= 12 && p[1] >= 50 && p[2] >= 50;
        }
    return blue;
}

}  // namespace

class TestPhotoRender : public QObject {
    Q_OBJECT

private slots:
    void frame_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<std::optional<FaceBox>>("face");
        QTest::addColumn<std::optional<cv::Rect>>("matteBox");
        QTest::addColumn<double>("headTop");
        QTest::addColumn<double>("headHeight");
        QTest::addColumn<QSize>("crop");
        QTest::addColumn<QPoint>("cropAt");

        const QSize stage(960, 1280);
        // A typed empty optional, because the stream operator checks each value against the
        // column's type and a bare std::nullopt has a different one.
        const std::optional<cv::Rect> noBox;
        // How the numbers arise: the head top is 200 − 0.3 · 120 = 164 and its height 1.32 · 120 =
        // 158.4. A head filling 0.705 of the frame gives 158.4 / 0.705 = 224.68 rows, rounded to
        // 225. The frame is centred on the face's column 350, and 0.09 of its height is left above
        // the head, which puts its corner at (263, 144).
        QTest::newRow("worked example")
            << stage << std::optional(FaceBox{300, 200, 100, 120}) << noBox << 164.0 << 158.4
            << QSize(175, 225) << QPoint(263, 144);
        // The defaults are fractions of the image height: 0.08 · 1280 = 102.4 for the top and 0.32
        // · 1280 = 409.6 for the head. The frame is centred across: (960 − 452) / 2 = 254.
        QTest::newRow("no face, no matte: default head, centred")
            << stage << std::optional<FaceBox>() << noBox << 102.4 << 409.6 << QSize(452, 581)
            << QPoint(254, 50);
        QTest::newRow("matte box: top edge and 0.45 of its height")
            << stage << std::optional<FaceBox>() << std::optional(cv::Rect(200, 100, 400, 800))
            << 100.0 << 360.0 << QSize(397, 511) << QPoint(201, 54);
        // The matte box alone would have given top 0 and height 0.45 · 1200 = 540, so the expected
        // numbers can come only from the face.
        QTest::newRow("face box wins over the matte box")
            << stage << std::optional(FaceBox{300, 200, 100, 120})
            << std::optional(cv::Rect(0, 0, 900, 1200)) << 164.0 << 158.4 << QSize(175, 225)
            << QPoint(263, 144);
        // The face gives a head of 1.32 · 100 = 132 rows, less than 0.12 · 1280 = 153.6. Only the
        // height falls back to the default; the top stays at 300 − 30 = 270, taken from the face.
        QTest::newRow("head below 0.12 of the height: default height")
            << stage << std::optional(FaceBox{400, 300, 100, 100}) << noBox << 270.0 << 409.6
            << QSize(452, 581) << QPoint(224, 218);
        // The head top is reported as −26, outside the image; just the crop is held at row 0.
        QTest::newRow("face at the top edge: frame starts at row 0")
            << stage << std::optional(FaceBox{300, 10, 100, 120}) << noBox << -26.0 << 158.4
            << QSize(175, 225) << QPoint(263, 0);
        // Centred on column 950 the frame would start near 863, so it is moved left to 960 − 175 =
        // 785 and keeps its size.
        QTest::newRow("face at the right edge: frame kept inside")
            << stage << std::optional(FaceBox{900, 500, 100, 120}) << noBox << 464.0 << 158.4
            << QSize(175, 225) << QPoint(785, 444);
        // The head of 528 rows asks for a frame about 583 columns wide. It shrinks to 300, and its
        // height follows the 413 : 531 shape: 300 · 531 / 413 = 385.7, rounded to 386.
        QTest::newRow("frame wider than the image: shrunk to its width")
            << QSize(300, 1280) << std::optional(FaceBox{50, 300, 200, 400}) << noBox << 180.0
            << 528.0 << QSize(300, 386) << QPoint(0, 145);
        QTest::newRow("frame taller than the image: shrunk to its height")
            << QSize(1000, 300) << std::optional(FaceBox{400, 60, 150, 200}) << noBox << 0.0
            << 264.0 << QSize(233, 300) << QPoint(358, 0);
    }

    void frame() {
        QFETCH(QSize, image);
        QFETCH(std::optional<FaceBox>, face);
        QFETCH(std::optional<cv::Rect>, matteBox);
        QFETCH(double, headTop);
        QFETCH(double, headHeight);
        QFETCH(QSize, crop);
        QFETCH(QPoint, cropAt);
        const IdPhotoFrame f = idPhotoFrame(cv::Size(image.width(), image.height()), face, matteBox);
        // The head values are products of decimal fractions, which doubles hold only
        // approximately, hence a tolerance. The crop is in whole pixels and is compared exactly.
        QVERIFY(qAbs(f.headTop - headTop) < 1e-9);
        QVERIFY(qAbs(f.headHeight - headHeight) < 1e-9);
        QCOMPARE(QSize(f.cropWidth, f.cropHeight), crop);
        QCOMPARE(QPoint(f.cropLeft, f.cropTop), cropAt);
        // The frame always lies inside the image.
        QVERIFY(f.cropLeft + f.cropWidth <= image.width());
        QVERIFY(f.cropTop + f.cropHeight <= image.height());
    }

    // The hair's top from the matte sets the head's top: the same space above the hair for
    // every photo, also where the photo itself leaves less room above (the frame then starts
    // above the image), but not where the hair is cut by the photo's top edge.
    void crownSetsTheSpaceAbove() {
        cv::Mat matte = cv::Mat::zeros(1280, 960, CV_8U);
        cv::ellipse(matte, cv::Point(350, 140), cv::Size(70, 120), 0, 0, 360, cv::Scalar(255), cv::FILLED);
        const FaceBox face{300, 60, 100, 120};
        const std::optional<double> crown = crownOf(matte, face);
        QVERIFY(crown.has_value());
        QVERIFY2(qAbs(*crown - 20) <= 2, qPrintable(QString::number(*crown)));

        const IdPhotoFrame f = idPhotoFrame(matte.size(), face, std::nullopt, 20.0);
        QVERIFY(qAbs(f.headTop - 20) < 1e-9);
        QVERIFY(qAbs(f.headHeight - (60 + 1.02 * 120 - 20)) < 1e-9);
        QCOMPARE(f.cropTop, int(std::lround(20 - 0.09 * f.frameHeight)));
        QVERIFY(f.cropTop < 0);
        QCOMPARE(idPhotoFrame(matte.size(), face, std::nullopt, 0.0).cropTop, 0);  // hair cut at the top
        QVERIFY(!crownOf(cv::Mat::zeros(1280, 960, CV_8U), face).has_value());
    }

    void workedExampleHeadPlacement() {
        const IdPhotoFrame f = idPhotoFrame(cv::Size(960, 1280), FaceBox{300, 200, 100, 120}, {});
        QVERIFY(qAbs(f.frameWidth - 174.75) < 0.01);
        QVERIFY(qAbs(f.frameHeight - 224.68) < 0.01);
        // 531 / 225 and 413 / 175 are both 2.36, so this crop is enlarged equally in both
        // directions and the face is not stretched.
        const double scale = double(kIdPhotoHeight) / f.cropHeight;
        QVERIFY(qAbs(scale - 2.36) < 1e-9);
        QVERIFY(qAbs(double(kIdPhotoWidth) / f.cropWidth - 2.36) < 1e-9);
        // Head top: (164 − 144) · 2.36 = 47.2, row 47. Chin: (164 + 158.4 − 144) · 2.36 = 421.02,
        // row 421.
        QCOMPARE(qRound((f.headTop - f.cropTop) * scale), 47);
        QCOMPARE(qRound((f.headTop + f.headHeight - f.cropTop) * scale), 421);
    }

    void matteBox_data() {
        QTest::addColumn<cv::Mat>("matte");
        QTest::addColumn<std::optional<cv::Rect>>("box");
        const cv::Mat empty = cv::Mat::zeros(100, 80, CV_8U);
        QTest::newRow("nothing above 24") << cv::Mat(100, 80, CV_8U, cv::Scalar(24))
                                          << std::optional<cv::Rect>();
        cv::Mat block = empty.clone();
        block(cv::Rect(10, 20, 40, 60)).setTo(25);
        // 25 is the lowest value that counts. The box size is last index minus first, one less
        // than the number of pixels: columns 10 to 49 give 39, rows 20 to 79 give 59.
        QTest::newRow("block of 25") << block << std::optional(cv::Rect(10, 20, 39, 59));
        cv::Mat dot = empty.clone();
        dot.at<uchar>(50, 40) = 255;
        // By the same subtraction a single pixel has width and height 0, and the single row below
        // has height 0. Such a box has no area and is reported as none.
        QTest::newRow("single pixel") << dot << std::optional<cv::Rect>();
        cv::Mat line = empty.clone();
        line.row(30).setTo(255);
        QTest::newRow("single row") << line << std::optional<cv::Rect>();
        cv::Mat corners = empty.clone();
        corners.at<uchar>(0, 0) = corners.at<uchar>(99, 79) = 200;
        QTest::newRow("two corners") << corners << std::optional(cv::Rect(0, 0, 79, 99));
    }

    void matteBox() {
        QFETCH(cv::Mat, matte);
        QFETCH(std::optional<cv::Rect>, box);
        QCOMPARE(alphaBBox(matte), box);
    }

    void expandsToThreeChannels() {
        cv::Mat single(2, 3, CV_32F);
        // Six different values, so a swapped row and column would show. Multiples of 0.5 are exact
        // in a float, which allows an exact comparison.
        for (int i = 0; i < 6; ++i)
            single.at<float>(i / 3, i % 3) = 0.5f * float(i);
        const cv::Mat three = expandCh3(single);
        QCOMPARE(three.type(), CV_32FC3);
        QCOMPARE(three.size(), single.size());
        for (int i = 0; i < 6; ++i)
            QCOMPARE(three.at<cv::Vec3f>(i / 3, i % 3), cv::Vec3f::all(0.5f * float(i)));
    }

    void outputSizeIsFixed_data() {
        QTest::addColumn<QSize>("stage");
        for (const QSize size : {QSize(960, 1280), QSize(560, 720), QSize(1280, 300),
                                 QSize(100, 100), QSize(7, 9), QSize(3, 2),
                                 // stages too small to frame: the frame is held to a pixel
                                 QSize(1, 1), QSize(2, 2), QSize(1, 3), QSize(4, 1)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }

    void outputSizeIsFixed() {
        QFETCH(QSize, stage);
        cv::Mat image(stage.height(), stage.width(), CV_8UC3, cv::Scalar(60, 90, 140));
        cv::Mat matte = cv::Mat::zeros(image.size(), CV_8U);
        // Rounding the half width up keeps at least one person column: a stage 1 pixel wide gives
        // (1 + 1) / 2 = 1, where plain halving would give an empty rectangle.
        matte(cv::Rect(0, 0, (stage.width() + 1) / 2, stage.height())).setTo(255);
        // The 2 × 2 face box is larger than the smallest stages, so framing also has to cope with
        // a face that reaches past the image.
        const RenderResult result = render(paintedStage(image, matte, FaceBox{0, 0, 2, 2}));
        // Read unchanged so that the type check sees the channels the file really has; a colour
        // read would turn a grey JPEG into three channels.
        const cv::Mat photo = decodeImage(result.jpeg, cv::IMREAD_UNCHANGED);
        QCOMPARE(photo.type(), CV_8UC3);
        QCOMPARE(photo.size(), cv::Size(413, 531));
    }

    void backgroundBecomesWhite() {
        const cv::Mat image(1280, 960, CV_8UC3, cv::Scalar(20, 160, 40));
        const cv::Mat photo = rendered(paintedStage(image, cv::Mat::zeros(image.size(), CV_8U)));
        // The green must vanish altogether; the one level of slack is for JPEG rounding.
        QVERIFY(maxDistance(photo, cv::Scalar::all(255)) <= 1);
    }

    void fullMatteKeepsThePhoto() {
        const cv::Scalar colour(40, 110, 190);
        const cv::Mat image(720, 560, CV_8UC3, colour);
        // No face is passed, so the skin balance stays out of the way and the colour should
        // survive apart from JPEG loss.
        const cv::Mat photo = rendered(paintedStage(image, cv::Mat(image.size(), CV_8U, 255)));
        QVERIFY(maxDistance(photo, colour) <= 2);
    }

    void decontaminationThreshold_data() {
        QTest::addColumn<int>("rawMatte");
        QTest::addColumn<int>("grey");
        // A flat grey 240 photo under a flat matte; the stretched matte M = round((v − 6)·255/243).
        // A flat photo has one colour for person and background alike, so the person's colour
        // is 240 at every matte value and only the white shows through:
        // (240·M + 255·(255 − M) + 127) div 255.
        QTest::newRow("M 241") << 236 << 241;
        // v = 235 gives 229 · 255 / 243 = 240.3, so M = 240, and (57600 + 3825 + 127) div 255 =
        // 241, the same grey as for M 241.
        QTest::newRow("M 240") << 235 << 241;
        QTest::newRow("M 128") << 128 << 247;
        // v = 6 gives M = 0: pure white; v = 249 gives 255: the photo unchanged.
        QTest::newRow("M 0 pure white") << 6 << 255;
        QTest::newRow("M 255 the photo") << 249 << 240;
    }

    void edgesCarryNoBackgroundColour_data() {
        QTest::addColumn<int>("spread");
        QTest::newRow("the matte it was composed with") << 0;
        // Here a rim of blue about 2 pixels wide is marked as person, so a renderer that trusted
        // the matte and kept the camera's pixels would leave a blue outline.
        QTest::newRow("a matte 2 pixels too wide") << 2;
    }

    // The edge colour comes from the person's colour estimate, not from the camera's pixel,
    // which holds some of the background: no speck of the saturated background's hue is left
    // along the hair and the shoulders.
    void edgesCarryNoBackgroundColour() {
        QFETCH(int, spread);
        const cv::Mat photo = rendered(portraitOnBlue(spread));
        QCOMPARE(blueEdgePixels(photo), 0);
    }

    // Beside the head, where the skin balance reaches, the background is as white as
    // anywhere: away from the person's edge (and the JPEG's ringing along it) every pixel is
    // exactly (255, 255, 255).
    void backgroundBesideTheHeadIsExactlyWhite() {
        const cv::Mat photo = rendered(portraitOnBlue(0));
        const int offWhite = test::offWhiteBackground(photo);
        QVERIFY2(offWhite == 0, qPrintable(QStringLiteral("%1 pixels not quite white").arg(offWhite)));
    }

    // Loose light hair over a dark background, with a matte as soft as a model's: along the
    // hair's edge, where the matte is partial, the kept colour (the cut-out's) is the hair's,
    // not the dark background's, so the hair does not turn into a grey smear on white.
    void looseHairKeepsItsColourOverDark() {
        const cv::Size size(480, 640);
        const cv::Vec3b hairColour(70, 125, 175), dark(40, 22, 15);
        cv::Mat solid = cv::Mat::zeros(size, CV_8U);
        cv::ellipse(solid, cv::Point(240, 260), cv::Size(110, 135), 0, 0, 360, cv::Scalar(255), cv::FILLED);
        cv::ellipse(solid, cv::Point(240, 660), cv::Size(230, 210), 0, 0, 360, cv::Scalar(255), cv::FILLED);
        cv::RNG rng(11);
        for (int i = 0; i < 60; ++i) {  // strands standing off the top and sides of the head
            const double angle = CV_PI * (1.05 + 0.9 * i / 59.0);
            const cv::Point from(int(240 + 100 * std::cos(angle)), int(260 + 125 * std::sin(angle)));
            const double length = rng.uniform(25.0, 60.0);
            const cv::Point to(int(from.x + length * std::cos(angle + rng.uniform(-0.3, 0.3))),
                               int(from.y + length * std::sin(angle + rng.uniform(-0.3, 0.3))));
            cv::line(solid, from, to, cv::Scalar(200), 1, cv::LINE_AA);
        }
        cv::Mat alpha;
        cv::GaussianBlur(solid, alpha, cv::Size(0, 0), 0.8);
        cv::Mat image(size, CV_8UC3, cv::Scalar(dark[0], dark[1], dark[2]));
        test::layOver(image, cv::Mat(size, CV_8UC3, cv::Scalar(hairColour[0], hairColour[1], hairColour[2])), alpha);
        cv::Mat matte;
        cv::GaussianBlur(alpha, matte, cv::Size(0, 0), 2.0);
        const RenderResult result = render(paintedStage(image, matte, FaceBox{160, 190, 160, 190}));
        const cv::Mat cutout = decodeImage(result.cutoutPng, cv::IMREAD_UNCHANGED);
        QCOMPARE(cutout.type(), CV_8UC4);
        int edge = 0, darkened = 0;
        for (int r = 0; r < cutout.rows / 2; ++r)  // the hair, above the shoulders
            for (int c = 0; c < cutout.cols; ++c) {
                const cv::Vec4b& p = cutout.at<cv::Vec4b>(r, c);
                if (p[3] < 25 || p[3] > 230)
                    continue;
                const cv::Vec3d colour(p[0], p[1], p[2]);
                ++edge;
                darkened += cv::norm(colour - cv::Vec3d(dark)) <= cv::norm(colour - cv::Vec3d(hairColour));
            }
        QVERIFY(edge > 500);
        QVERIFY2(darkened <= edge / 100, qPrintable(QStringLiteral("%1 of %2 edge pixels nearer the background").arg(darkened).arg(edge)));
    }

    void decontaminationThreshold() {
        QFETCH(int, rawMatte);
        QFETCH(int, grey);
        const cv::Mat image(400, 300, CV_8UC3, cv::Scalar::all(240));
        const cv::Mat photo =
            rendered(paintedStage(image, cv::Mat(image.size(), CV_8U, rawMatte)));
        // On failure the message shows the blue channel at the centre of the photo, row 265 and
        // column 206 of 531 × 413; for a flat grey photo that stands for the whole.
        QVERIFY2(maxDistance(photo, cv::Scalar::all(grey)) <= 1,
                 qPrintable(QString::number(photo.at<cv::Vec3b>(265, 206)[0])));
    }

    void unusableStageFails_data() {
        QTest::addColumn<cv::Mat>("image");
        QTest::addColumn<cv::Mat>("matte");
        const cv::Mat colour(20, 20, CV_8UC3, cv::Scalar::all(9));
        const cv::Mat matte(20, 20, CV_8U, cv::Scalar(255));
        QTest::newRow("image missing") << cv::Mat() << matte;
        QTest::newRow("image grey") << cv::Mat(20, 20, CV_8U, cv::Scalar(9)) << matte;
        QTest::newRow("matte missing") << colour << cv::Mat();
        QTest::newRow("matte in colour") << colour << colour;
        QTest::newRow("matte of another size") << colour << cv::Mat(20, 21, CV_8U, cv::Scalar(255));
    }

    void unusableStageFails() {
        QFETCH(cv::Mat, image);
        QFETCH(cv::Mat, matte);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, render({image, matte, std::nullopt}));
    }

    void skinCorrectionOfWorkedExample() {
        // The worked example's face mapped into the output: skin region columns 28–382,
        // rows 47–458. A flat colour-cast photo: mean (60, 130, 250), grey 146.67, gains
        // clamped to 1.07, 1.07 and 0.93, so the balanced colour is (64, 139, 233); at full
        // mask weight 12 % of it is mixed in: (60, 131, 248).
        const cv::Vec3b cast(60, 130, 250);
        cv::Mat image(kIdPhotoHeight, kIdPhotoWidth, CV_8UC3, cv::Scalar(60, 130, 250));
        // The box is in stage pixels and the photo in output pixels, so the mapping links them.
        // The region is 1.5 · 100 = 150 columns around column 350, that is 275 to 425, and (275 −
        // 263) · 2.36 = 28 while (425 − 263) · 2.36 = 382.
        lightSkinCorrection(
            image, FaceBox{300, 200, 100, 120},
            {.cropLeft = 263, .cropTop = 144, .scaleX = 413.0 / 175, .scaleY = 531.0 / 225});
        const cv::Vec3b corrected(60, 131, 248);
        QCOMPARE(image.at<cv::Vec3b>(250, 205), corrected);
        QCOMPARE(image.at<cv::Vec3b>(60, 40), corrected);    // 12 px inside
        QCOMPARE(image.at<cv::Vec3b>(445, 369), corrected);  // 12 px inside
        // These four points must match the original exactly: the soft edge of the mask has to end
        // within 13 pixels of the region.
        QCOMPARE(image.at<cv::Vec3b>(250, 15), cast);   // 13 px left of the region
        QCOMPARE(image.at<cv::Vec3b>(250, 395), cast);  // 13 px right of it
        QCOMPARE(image.at<cv::Vec3b>(34, 205), cast);   // 13 px above
        QCOMPARE(image.at<cv::Vec3b>(471, 205), cast);  // 13 px below
        QVERIFY(image.at<cv::Vec3b>(250, 28)[2] < 250);  // the soft edge still mixes some in
    }

    void skinCorrectionLeavesImage_data() {
        QTest::addColumn<std::optional<FaceBox>>("face");
        QTest::addColumn<cv::Scalar>("colour");
        QTest::addColumn<bool>("changed");
        const cv::Scalar cast(100, 130, 190);
        QTest::newRow("no face") << std::optional<FaceBox>() << cast << false;
        // At scale 1 the region is 1.5 box widths wide and 1.45 box heights tall.
        QTest::newRow("region 6 wide") << std::optional(FaceBox{100, 100, 4, 100}) << cast << false;
        QTest::newRow("region 9 wide") << std::optional(FaceBox{100, 100, 6, 100}) << cast << true;
        QTest::newRow("region 7 tall") << std::optional(FaceBox{100, 100, 100, 5}) << cast << false;
        QTest::newRow("outside the photo")
            << std::optional(FaceBox{900, 100, 100, 100}) << cast << false;
        // Blue and green average 0 here, so a gain of grey over channel mean would have no finite
        // value; the region is left as it is.
        QTest::newRow("near-black region")
            << std::optional(FaceBox{100, 100, 100, 100}) << cv::Scalar(0, 0, 2) << false;
        QTest::newRow("grey needs no balance")
            << std::optional(FaceBox{100, 100, 100, 100}) << cv::Scalar::all(128) << false;
    }

    void skinCorrectionLeavesImage() {
        QFETCH(std::optional<FaceBox>, face);
        QFETCH(cv::Scalar, colour);
        QFETCH(bool, changed);
        cv::Mat image(kIdPhotoHeight, kIdPhotoWidth, CV_8UC3, colour);
        lightSkinCorrection(image, face, OutputMapping{});
        // Any difference counts as a change, so the unchanged rows must come back identical in
        // every pixel.
        QCOMPARE(maxDistance(image, colour) > 0, changed);
    }

    // Two people side by side on grey, the neighbour a little larger and overlapping the
    // student's shoulder: only the student whose face was chosen stays.
    void onlyTheChosenPersonStays() {
        const cv::Size size(960, 1280);
        cv::Mat image(size, CV_8UC3, cv::Scalar::all(128)), matte = cv::Mat::zeros(size, CV_8U);
        const auto person = [&](cv::Point head, int radius, const cv::Scalar& colour) {
            cv::circle(image, head, radius, colour, cv::FILLED);
            cv::circle(matte, head, radius, cv::Scalar(255), cv::FILLED);
            const cv::Rect body(head.x - 2 * radius, head.y + radius, 4 * radius, size.height);
            image(body & cv::Rect(cv::Point(), size)).setTo(colour);
            matte(body & cv::Rect(cv::Point(), size)).setTo(255);
        };
        person(cv::Point(330, 420), 110, cv::Scalar(40, 90, 200));  // the student
        person(cv::Point(660, 360), 125, cv::Scalar(200, 90, 40));  // the neighbour
        const FaceBox face{250, 330, 160, 190};
        const IdPhotoFrame frame = idPhotoFrame(size, face, std::nullopt);
        QVERIFY(frame.cropLeft + frame.cropWidth > 460);  // the neighbour's shoulder is in the frame
        const cv::Mat photo = rendered(paintedStage(image, matte, face));
        cv::Mat bluish;
        cv::inRange(photo, cv::Scalar(150, 0, 0), cv::Scalar(255, 140, 90), bluish);
        QCOMPARE(cv::countNonZero(bluish), 0);
        QVERIFY(photo.at<cv::Vec3b>(250, 206)[2] > 150);  // the student's face is kept
    }

    // The check sees the very JPEG that is returned, its report comes back with it, and the
    // cut-out encoded meanwhile is the one a render without a check gives.
    void aCheckJudgesTheFinishedPhoto() {
        const PhotoStage stage = portraitOnBlue(0);
        const RenderResult plain = render(stage);
        QVERIFY(!plain.compliance);
        QByteArray seen;
        const RenderResult checked = render(stage, [&seen](const QByteArray& jpeg) {
            seen = jpeg;
            return std::optional(ComplianceReport{{ComplianceCheck{QStringLiteral("eyesOpen"), false, 0.05, 0.14}}});
        });
        QCOMPARE(seen, checked.jpeg);
        QCOMPARE(checked.jpeg, plain.jpeg);
        QCOMPARE(checked.cutoutPng, plain.cutoutPng);
        QVERIFY(!checked.cutoutPng.isEmpty());
        QVERIFY(checked.compliance);
        QCOMPARE(checked.compliance->failedLabels(), QStringList{complianceFailureLabel(QStringLiteral("eyesOpen"))});
    }

    void renderBalancesSkinOnlyWithFace() {
        const cv::Mat image(1280, 960, CV_8UC3, cv::Scalar(100, 130, 190));
        const cv::Mat full(image.size(), CV_8U, cv::Scalar(255));
        const cv::Mat plain = rendered(paintedStage(image, full));
        const cv::Mat balanced = rendered(paintedStage(image, full, FaceBox{300, 200, 100, 120}));
        QVERIFY(maxDistance(plain, cv::Scalar(100, 130, 190)) <= 2);
        const cv::Vec3b centre = balanced.at<cv::Vec3b>(250, 205);
        // Grey is (100 + 130 + 190) / 3 = 140, so the gains clamp to 1.07 for blue and 0.93 for
        // red. Mixing in 12 % gives 0.88 · 100 + 0.12 · 107 = 101 and 0.88 · 190 + 0.12 · 177 =
        // 188.
        QVERIFY(qAbs(centre[0] - 101) <= 2 && qAbs(centre[2] - 188) <= 2);
        // Column 405 lies 23 pixels right of the skin region and row 5 is 42 above it, so the
        // original colour is expected even though a face was given.
        const cv::Vec3b corner = balanced.at<cv::Vec3b>(5, 405);
        QVERIFY(qAbs(corner[0] - 100) <= 2 && qAbs(corner[2] - 190) <= 2);
    }
};

// The .moc include that follows is needed because a Q_OBJECT class defined in a .cpp file must be
// visible to the code moc generates for it.
QUORVEL_TEST_GUILESS_MAIN(TestPhotoRender)
#include "tst_photo_render.moc"
