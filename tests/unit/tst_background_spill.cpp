// A matte that runs on over an out-of-focus background loses that spill; where the band lies
// over the person's own textured hair, and inside the person, nothing changes.
#include <QtTest>
#include <opencv2/imgproc.hpp>

#include "photo/background_spill.h"
#include "sandbox.h"

using namespace quorvel;

namespace {

// A 480 × 480 photo: a blurred background (a dark frame between light panes, as a window out
// of focus), a head of sharp dark hair texture (a disk of radius 130 in the middle) whose
// strands reach 16 pixels further out on the right half, and the matte a model gives for it:
// full on the disk, then a band of 20 pixels falling from 230 to 0 all around.
struct Scene {
    cv::Mat image;
    cv::Mat matte;
    cv::Mat band;       // the soft band beyond the disk
    cv::Mat strands;    // the part of the band where the hair reaches
    cv::Rect speck;     // a textured speck (a fly on the window) in the band on the left
};

Scene scene() {
    const cv::Size size(480, 480);
    const cv::Point centre(240, 240);
    cv::Mat background(size, CV_8UC3, cv::Scalar(200, 195, 185));
    cv::rectangle(background, cv::Rect(0, 0, 480, 480), cv::Scalar(70, 82, 105), cv::FILLED);
    cv::rectangle(background, cv::Rect(20, 20, 120, 180), cv::Scalar(200, 195, 185), cv::FILLED);
    cv::rectangle(background, cv::Rect(340, 20, 120, 180), cv::Scalar(200, 195, 185), cv::FILLED);
    cv::GaussianBlur(background, background, cv::Size(0, 0), 9);

    cv::Mat hair(size, CV_8UC3);
    cv::RNG random(29);
    random.fill(hair, cv::RNG::UNIFORM, cv::Scalar::all(35), cv::Scalar::all(110));
    cv::Mat distance, outside = cv::Mat(size, CV_8U, cv::Scalar(255));
    cv::circle(outside, centre, 0, cv::Scalar(0), cv::FILLED);
    cv::distanceTransform(outside, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE);

    Scene s{background.clone(), cv::Mat(size, CV_8U, cv::Scalar(0)), cv::Mat(size, CV_8U, cv::Scalar(0)),
            cv::Mat(size, CV_8U, cv::Scalar(0)), cv::Rect()};
    for (int r = 0; r < size.height; ++r)
        for (int c = 0; c < size.width; ++c) {
            const float d = distance.at<float>(r, c);
            const bool right = c >= centre.x;
            if (d <= 130 || (right && d <= 146))
                s.image.at<cv::Vec3b>(r, c) = hair.at<cv::Vec3b>(r, c);
            if (d <= 130)
                s.matte.at<uchar>(r, c) = 255;
            else if (d < 150) {
                s.matte.at<uchar>(r, c) = uchar(std::lround(230 * (150 - d) / 20));
                s.band.at<uchar>(r, c) = 255;
                if (right && d <= 144)
                    s.strands.at<uchar>(r, c) = 255;
            }
        }
    // 12 × 12 pixels of texture in the band's outer half, left of the head.
    s.speck = cv::Rect(centre.x - 146 - 6, centre.y - 6, 12, 12);
    hair(s.speck).copyTo(s.image(s.speck));
    return s;
}

}  // namespace

class TestBackgroundSpill : public QObject {
    Q_OBJECT

private slots:
    void spillOverTheBackgroundGoes() {
        const Scene s = scene();
        const cv::Mat lowered = lowerBackgroundSpill(s.image, s.matte);
        QCOMPARE(lowered.size(), s.matte.size());
        QCOMPARE(lowered.type(), CV_8UC1);
        // Nothing is raised; the person's inside keeps its cover.
        QCOMPARE(cv::countNonZero(lowered > s.matte), 0);
        QCOMPARE(cv::countNonZero((s.matte == 255) & (lowered != 255)), 0);
        // Over the blurred window (the left half's band, past the soft step beside the hair)
        // the matte is gone.
        cv::Mat leftBand = s.band.clone();
        leftBand(cv::Rect(230, 0, 250, 480)).setTo(0);
        cv::Mat settledLeft;
        cv::erode(leftBand, settledLeft, cv::Mat(), cv::Point(-1, -1), 3);
        const int left = cv::countNonZero(settledLeft);
        QVERIFY(left > 1000);
        const int remaining = cv::countNonZero(settledLeft & (lowered > 0));
        QVERIFY2(remaining <= left / 50,
                 qPrintable(QStringLiteral("%1 of %2 band pixels over the background kept").arg(remaining).arg(left)));
        // The speck, which the flood does not cross, is left without a link to the person and
        // goes too.
        QVERIFY(cv::countNonZero(s.matte(s.speck)) > 100);
        QCOMPARE(cv::countNonZero(lowered(s.speck)), 0);
    }

    void hairInTheBandStays() {
        const Scene s = scene();
        const cv::Mat lowered = lowerBackgroundSpill(s.image, s.matte);
        cv::Mat inner;
        cv::erode(s.strands, inner, cv::Mat(), cv::Point(-1, -1), 3);
        const int strands = cv::countNonZero(inner);
        QVERIFY(strands > 500);
        const int loweredStrands = cv::countNonZero(inner & (lowered < s.matte));
        QVERIFY2(loweredStrands <= strands / 50,
                 qPrintable(QStringLiteral("%1 of %2 hair-band pixels lowered").arg(loweredStrands).arg(strands)));
    }

    // Without settled background next to it (a matte that is soft everywhere) nothing is
    // spill; nor in a photo so coarse (the scene at a third of its size) that hair shows no
    // strands.
    void softEverywhereAndCoarseAreKept() {
        const Scene s = scene();
        const cv::Mat soft(s.matte.size(), CV_8U, cv::Scalar(120));
        QCOMPARE(cv::countNonZero(lowerBackgroundSpill(s.image, soft) != soft), 0);
        cv::Mat image, matte;
        cv::resize(s.image, image, cv::Size(), 1.0 / 3, 1.0 / 3, cv::INTER_AREA);
        cv::resize(s.matte, matte, image.size(), 0, 0, cv::INTER_AREA);
        QCOMPARE(cv::countNonZero(lowerBackgroundSpill(image, matte) != matte), 0);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestBackgroundSpill)
#include "tst_background_spill.moc"
