// Greedy CTC decoding of the recognition model's scores: blanks, repeats, the space class.
#include <QTest>
#include <cmath>
#include <vector>

#include "inference/text_line_reader.h"
#include "sandbox.h"

using quorvel::TextLineReader;

namespace {
// Classes: 0 blank, 1 张, 2 三, 3 space.
const QStringList kCharacters{"张", "三"};
constexpr int kClasses = 4;
}  // namespace

class TestTextLineReader : public QObject {
    Q_OBJECT

private slots:
    // Each column: its best class and that class's score; the other classes share the rest.
    void decode_data() {
        QTest::addColumn<QList<int>>("best");
        QTest::addColumn<QList<float>>("score");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("confidence");  // mean score of the characters kept
        QTest::newRow("blanks dropped")
            << QList<int>{0, 1, 0, 2, 0} << QList<float>{0.6f, 0.9f, 0.6f, 0.7f, 0.6f} << "张三"
            << 0.8;
        QTest::newRow("repeats merged, first score kept")
            << QList<int>{1, 1, 2, 2} << QList<float>{0.9f, 0.5f, 0.7f, 0.5f} << "张三" << 0.8;
        QTest::newRow("blank separates a doubled character")
            << QList<int>{1, 0, 1} << QList<float>{0.9f, 0.6f, 0.7f} << "张张" << 0.8;
        QTest::newRow("space class")
            << QList<int>{1, 3, 2} << QList<float>{0.9f, 0.6f, 0.9f} << "张 三" << 0.8;
        QTest::newRow("all blank") << QList<int>{0, 0} << QList<float>{0.9f, 0.9f} << "" << 0.0;
        QTest::newRow("no columns") << QList<int>{} << QList<float>{} << "" << 0.0;
    }
    void decode() {
        QFETCH(QList<int>, best);
        QFETCH(QList<float>, score);
        QFETCH(QString, text);
        QFETCH(double, confidence);
        std::vector<float> scores(size_t(best.size()) * kClasses);
        for (int t = 0; t < best.size(); ++t)
            for (int c = 0; c < kClasses; ++c)
                scores[size_t(t * kClasses + c)] =
                    c == best[t] ? score[t] : (1 - score[t]) / (kClasses - 1);
        const quorvel::ReadText read =
            TextLineReader::decode(scores.data(), int(best.size()), kCharacters);
        QCOMPARE(read.text, text);
        QVERIFY(std::abs(read.confidence - confidence) < 1e-6);
        // Each character carries the score of the column it was taken from.
        QList<float> kept;
        for (int t = 0; t < best.size(); ++t)
            if (best[t] != 0 && (t == 0 || best[t] != best[t - 1]))
                kept.append(score[t]);
        QCOMPARE(read.characterScores, kept);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestTextLineReader)
#include "tst_text_line_reader.moc"
