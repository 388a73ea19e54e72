// The geometry of text lines on a page: the reading direction from the boxes, corners in
// reading order, lines cut upright, and rectangles on the page turned upright and levelled.
#include <QTest>
#include <opencv2/imgproc.hpp>

#include "inference/text_line_geometry.h"
#include "sandbox.h"

using namespace quorvel;

namespace {

// `count` lines of 200 × 30 at `degrees`, one above the other.
std::vector<cv::RotatedRect> lines(double degrees, int count) {
    std::vector<cv::RotatedRect> boxes;
    for (int i = 0; i < count; ++i)
        boxes.emplace_back(cv::Point2f(300, 100 + 50.0f * i), cv::Size2f(200, 30), float(degrees));
    return boxes;
}

bool near(const cv::Point2f& a, const cv::Point2f& b) {
    return cv::norm(a - b) < 0.01;
}

}  // namespace

class TestTextLineGeometry : public QObject {
    Q_OBJECT

private slots:
    void readingAngle_data() {
        QTest::addColumn<double>("degrees");  // of the painted lines
        QTest::addColumn<double>("angle");
        QTest::newRow("upright") << 0.0 << 0.0;
        QTest::newRow("tilted 8° down") << 8.0 << 8.0;
        QTest::newRow("tilted 8° up") << -8.0 << -8.0;
        QTest::newRow("below a degree: left alone") << 0.6 << 0.0;
        QTest::newRow("turned by a quarter") << 90.0 << 90.0;
        QTest::newRow("turned by a quarter, then tilted") << 84.0 << 84.0;
        QTest::newRow("turned the other way: the same axis") << -90.0 << 90.0;
    }
    void readingAngle() {
        QFETCH(double, degrees);
        QFETCH(double, angle);
        QVERIFY(std::abs(quorvel::readingAngle(lines(degrees, 5)) - angle) < 0.01);
    }

    // Most lines decide; square boxes (single characters) tell nothing.
    void readingAngleByMajority() {
        std::vector<cv::RotatedRect> boxes = lines(90, 3);
        const std::vector<cv::RotatedRect> upright = lines(0, 2);
        boxes.insert(boxes.end(), upright.begin(), upright.end());
        for (int i = 0; i < 6; ++i)
            boxes.emplace_back(cv::Point2f(50, 50), cv::Size2f(30, 30), 0.f);
        QCOMPARE(quorvel::readingAngle(boxes), 90.0);
        QCOMPARE(
            quorvel::readingAngle({cv::RotatedRect(cv::Point2f(9, 9), cv::Size2f(30, 30), 0.f)}),
            0.0);
        QCOMPARE(quorvel::readingAngle({}), 0.0);
    }

    // A 200 × 30 box at the centre (300, 100): where its text starts depends on how it reads.
    void cornersInReadingOrder_data() {
        QTest::addColumn<double>("angle");
        QTest::addColumn<cv::Point2f>("first");
        QTest::addColumn<cv::Point2f>("second");
        QTest::addColumn<cv::Point2f>("fourth");
        QTest::newRow("left to right")
            << 0.0 << cv::Point2f(200, 85) << cv::Point2f(400, 85) << cv::Point2f(200, 115);
        QTest::newRow("upside down")
            << 180.0 << cv::Point2f(400, 115) << cv::Point2f(200, 115) << cv::Point2f(400, 85);
    }
    void cornersInReadingOrder() {
        QFETCH(double, angle);
        QFETCH(cv::Point2f, first);
        QFETCH(cv::Point2f, second);
        QFETCH(cv::Point2f, fourth);
        const LineCorners corners = quorvel::cornersInReadingOrder(
            cv::RotatedRect(cv::Point2f(300, 100), cv::Size2f(200, 30), 0.f), angle);
        QVERIFY(near(corners[0], first));
        QVERIFY(near(corners[1], second));
        QVERIFY(near(corners[3], fourth));
    }

    // On a page turned clockwise the text runs down: a standing box reads from its top right.
    void cornersOfATurnedPage() {
        const LineCorners corners = quorvel::cornersInReadingOrder(
            cv::RotatedRect(cv::Point2f(100, 300), cv::Size2f(30, 200), 0.f), 90);
        QVERIFY(near(corners[0], cv::Point2f(115, 200)));
        QVERIFY(near(corners[1], cv::Point2f(115, 400)));
        QVERIFY(near(corners[3], cv::Point2f(85, 200)));
    }

    // A dark bar tilted by 8° comes out level and filling its image; a tall cut is turned.
    void cutLine() {
        cv::Mat page(400, 600, CV_8UC3, cv::Scalar(255, 255, 255));
        const cv::RotatedRect bar(cv::Point2f(300, 200), cv::Size2f(300, 20), 8.f);
        cv::Point2f p[4];
        bar.points(p);
        std::vector<cv::Point> polygon;
        for (const cv::Point2f& point : p) polygon.emplace_back(cvRound(point.x), cvRound(point.y));
        cv::fillConvexPoly(page, polygon, cv::Scalar(0, 0, 0));

        const cv::RotatedRect box(bar.center, cv::Size2f(320, 40), 8.f);
        const cv::Mat line = quorvel::cutLine(
            page, quorvel::cornersInReadingOrder(box, quorvel::readingAngle({box})));
        QCOMPARE(line.size(), cv::Size(320, 40));
        cv::Mat grey;
        cv::cvtColor(line, grey, cv::COLOR_BGR2GRAY);
        // White above and below the bar, black in its middle row from end to end.
        QVERIFY(cv::mean(grey.row(3))[0] > 240 && cv::mean(grey.row(36))[0] > 240);
        QVERIFY(cv::mean(grey(cv::Rect(15, 20, 290, 1)))[0] < 15);

        const cv::Mat standing = quorvel::cutLine(
            page, quorvel::cornersInReadingOrder(
                      cv::RotatedRect(cv::Point2f(300, 200), cv::Size2f(20, 60), 0.f), 0));
        QCOMPARE(standing.size(), cv::Size(60, 20));
    }

    // Rectangles on the page turned upright: a quarter turn of a 600 × 400 page moves the point
    // (x, y) to (y, 600 − x).
    void levelledRect() {
        const cv::RotatedRect box(cv::Point2f(500, 100), cv::Size2f(30, 200), 0.f);
        const cv::Rect2d same =
            quorvel::levelledRect(quorvel::cornersInReadingOrder(box, 0), 0, cv::Size(600, 400));
        QVERIFY(std::abs(same.x - 485) < 1e-6 && std::abs(same.y - 0) < 1e-6);
        QVERIFY(std::abs(same.width - 30) < 1e-6 && std::abs(same.height - 200) < 1e-6);
        const cv::Rect2d turned =
            quorvel::levelledRect(quorvel::cornersInReadingOrder(box, 90), 90, cv::Size(600, 400));
        QVERIFY2(std::abs(turned.x - 0) < 1e-3 && std::abs(turned.y - 85) < 1e-3,
                 qPrintable(QStringLiteral("%1 %2").arg(turned.x).arg(turned.y)));
        QVERIFY(std::abs(turned.width - 200) < 1e-3 && std::abs(turned.height - 30) < 1e-3);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestTextLineGeometry)
#include "tst_text_line_geometry.moc"
