// Boxes from the detection model's probability map: regions, their scores, the widening that
// takes in the whole line, and the way back into page pixels.
#include <QTest>
#include <opencv2/imgproc.hpp>

#include "inference/text_detector.h"
#include "sandbox.h"

using quorvel::TextDetector;

Q_DECLARE_METATYPE(cv::Rect)

class TestTextDetector : public QObject {
    Q_OBJECT

private slots:
    // One region painted into a 100 × 50 map of a page twice its size.
    void boxesFromMap_data() {
        QTest::addColumn<cv::Rect>("region");
        QTest::addColumn<float>("value");
        QTest::addColumn<QList<cv::Rect>>("boxes");
        // 30 × 6 grows by 30·6·1.5 / 72 = 3.75 on every side, then doubles.
        QTest::newRow("line") << cv::Rect(10, 10, 30, 6) << 0.9f
                              << QList<cv::Rect>{cv::Rect(cv::Point(12, 12), cv::Point(88, 40))};
        QTest::newRow("at the mean-score limit")
            << cv::Rect(10, 10, 30, 6) << 0.6f
            << QList<cv::Rect>{cv::Rect(cv::Point(12, 12), cv::Point(88, 40))};
        QTest::newRow("above 0.3 but weak") << cv::Rect(10, 10, 30, 6) << 0.5f << QList<cv::Rect>{};
        QTest::newRow("below the text threshold")
            << cv::Rect(10, 10, 30, 6) << 0.3f << QList<cv::Rect>{};
        QTest::newRow("too thin") << cv::Rect(10, 10, 30, 2) << 0.9f << QList<cv::Rect>{};
        QTest::newRow("clipped at the page edge")
            << cv::Rect(0, 44, 30, 6) << 0.9f
            << QList<cv::Rect>{cv::Rect(cv::Point(0, 80), cv::Point(68, 100))};
    }
    void boxesFromMap() {
        QFETCH(cv::Rect, region);
        QFETCH(float, value);
        QFETCH(QList<cv::Rect>, boxes);
        cv::Mat map(50, 100, CV_32F, cv::Scalar(0.05));
        map(region).setTo(value);
        const std::vector<cv::Rect> found = TextDetector::boxesFromMap(map, cv::Size(200, 100));
        QCOMPARE(QList<cv::Rect>(found.begin(), found.end()), boxes);
    }

    // Separate regions give separate boxes; the mean counts only the region's own pixels.
    void regionsApart() {
        cv::Mat map(50, 100, CV_32F, cv::Scalar(0));
        map(cv::Rect(10, 10, 20, 6)).setTo(0.95f);
        map(cv::Rect(60, 10, 20, 6)).setTo(0.9f);
        map(cv::Rect(60, 10, 4, 6)).setTo(0.35f);  // a faint end of a strong region
        map(cv::Rect(10, 30, 20, 6)).setTo(0.4f);  // weak: dropped
        const std::vector<cv::Rect> found = TextDetector::boxesFromMap(map, map.size());
        QCOMPARE(found.size(), size_t(2));
        QVERIFY((found[0] & found[1]).empty());
        for (const cv::Rect& box : found) QCOMPARE(box.y, 6);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestTextDetector)
#include "tst_text_detector.moc"
