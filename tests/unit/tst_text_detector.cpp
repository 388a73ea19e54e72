// Boxes from the detection model's probability map: regions, their scores, the widening that
// takes in the whole line, rotated lines, and the way back into page pixels.
#include <QRectF>
#include <QTest>
#include <opencv2/imgproc.hpp>

#include "inference/text_detector.h"
#include "sandbox.h"

using quorvel::TextDetector;

Q_DECLARE_METATYPE(cv::Rect)

namespace {

QRectF boundsOf(const cv::RotatedRect& box) {
    const cv::Rect2f r = box.boundingRect2f();
    return QRectF(r.x, r.y, r.width, r.height);
}

bool near(const QRectF& a, const QRectF& b) {
    return std::abs(a.left() - b.left()) < 0.01 && std::abs(a.top() - b.top()) < 0.01 &&
           std::abs(a.right() - b.right()) < 0.01 && std::abs(a.bottom() - b.bottom()) < 0.01;
}

}  // namespace

class TestTextDetector : public QObject {
    Q_OBJECT

private slots:
    // One region painted into a 100 × 50 map of a page twice its size.
    void boxesFromMap_data() {
        QTest::addColumn<cv::Rect>("region");
        QTest::addColumn<float>("value");
        QTest::addColumn<QList<QRectF>>("boxes");
        // 30 × 6 grows by 30·6·1.5 / 72 = 3.75 on every side, then doubles.
        const QRectF line(QPointF(12.5, 12.5), QPointF(87.5, 39.5));
        QTest::newRow("line") << cv::Rect(10, 10, 30, 6) << 0.9f << QList<QRectF>{line};
        QTest::newRow("at the mean-score limit")
            << cv::Rect(10, 10, 30, 6) << 0.6f << QList<QRectF>{line};
        QTest::newRow("above 0.3 but weak") << cv::Rect(10, 10, 30, 6) << 0.5f << QList<QRectF>{};
        QTest::newRow("below the text threshold")
            << cv::Rect(10, 10, 30, 6) << 0.3f << QList<QRectF>{};
        QTest::newRow("too thin") << cv::Rect(10, 10, 30, 2) << 0.9f << QList<QRectF>{};
        QTest::newRow("clipped at the page edge")
            << cv::Rect(0, 44, 30, 6) << 0.9f
            << QList<QRectF>{QRectF(QPointF(0, 80.5), QPointF(67.5, 100))};
    }
    void boxesFromMap() {
        QFETCH(cv::Rect, region);
        QFETCH(float, value);
        QFETCH(QList<QRectF>, boxes);
        cv::Mat map(50, 100, CV_32F, cv::Scalar(0.05));
        map(region).setTo(value);
        const std::vector<cv::RotatedRect> found =
            TextDetector::boxesFromMap(map, cv::Size(200, 100));
        QCOMPARE(qsizetype(found.size()), boxes.size());
        for (size_t i = 0; i < found.size(); ++i)
            QVERIFY2(near(boundsOf(found[i]), boxes[qsizetype(i)]),
                     qPrintable(QStringLiteral("%1 %2 %3 %4")
                                    .arg(boundsOf(found[i]).left())
                                    .arg(boundsOf(found[i]).top())
                                    .arg(boundsOf(found[i]).right())
                                    .arg(boundsOf(found[i]).bottom())));
    }

    // A line painted at a slant gives a rectangle along it, not around it.
    void slantedLine_data() {
        QTest::addColumn<double>("degrees");
        QTest::newRow("8° down") << 8.0;
        QTest::newRow("8° up") << -8.0;
        QTest::newRow("standing, a page turned by a quarter") << 90.0;
    }
    void slantedLine() {
        QFETCH(double, degrees);
        cv::Mat map(200, 200, CV_32F, cv::Scalar(0));
        const cv::RotatedRect painted(cv::Point2f(100, 100), cv::Size2f(120, 10), float(degrees));
        cv::Point2f p[4];
        painted.points(p);
        std::vector<cv::Point> polygon;
        for (const cv::Point2f& point : p) polygon.emplace_back(cvRound(point.x), cvRound(point.y));
        cv::fillConvexPoly(map, polygon, cv::Scalar(0.9));
        const std::vector<cv::RotatedRect> found = TextDetector::boxesFromMap(map, map.size());
        QCOMPARE(found.size(), size_t(1));
        const cv::RotatedRect& box = found.front();
        const float longer = std::max(box.size.width, box.size.height);
        const float shorter = std::min(box.size.width, box.size.height);
        // The painted pixels (about 121 × 11 at a slant) grown by about 8 on every side.
        QVERIFY2(std::abs(longer - 137) < 3 && std::abs(shorter - 27) < 3,
                 qPrintable(QStringLiteral("%1 × %2").arg(longer).arg(shorter)));
        QVERIFY(cv::norm(box.center - painted.center) < 1.5);
        // The long side runs at the painted angle.
        cv::Point2f c[4];
        box.points(c);
        const cv::Point2f side =
            cv::norm(c[1] - c[0]) > cv::norm(c[2] - c[1]) ? c[1] - c[0] : c[2] - c[1];
        double angle = std::atan2(side.y, side.x) * 180 / CV_PI;
        angle = std::fmod(angle - degrees + 360 + 90, 180.0) - 90;
        QVERIFY2(std::abs(angle) < 1.5, qPrintable(QString::number(angle)));
    }

    // Separate regions give separate boxes; the mean counts only the region's own pixels.
    void regionsApart() {
        cv::Mat map(50, 100, CV_32F, cv::Scalar(0));
        map(cv::Rect(10, 10, 20, 6)).setTo(0.95f);
        map(cv::Rect(60, 10, 20, 6)).setTo(0.9f);
        map(cv::Rect(60, 10, 4, 6)).setTo(0.35f);  // a faint end of a strong region
        map(cv::Rect(10, 30, 20, 6)).setTo(0.4f);  // weak: dropped
        const std::vector<cv::RotatedRect> found = TextDetector::boxesFromMap(map, map.size());
        QCOMPARE(found.size(), size_t(2));
        const QRectF first = boundsOf(found[0]), second = boundsOf(found[1]);
        QVERIFY(!first.intersects(second));
        // 20 × 6 grows by 20·6·1.5 / 52 on every side.
        for (const QRectF& box : {first, second})
            QVERIFY(std::abs(box.top() - (10 - 180.0 / 52)) < 0.01);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestTextDetector)
#include "tst_text_detector.moc"
