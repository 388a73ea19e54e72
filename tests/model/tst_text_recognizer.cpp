// The text recognizer on painted pages of several sizes: every line one block with one line
// with one element, texts read right, rectangles in the image's own pixels, reading order.
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include "inference/text_recognizer.h"
#include "sandbox.h"

using quorvel::TextBlock;
using quorvel::TextRect;

Q_DECLARE_METATYPE(QList<TextBlock>)

namespace {

struct Word {
    QString text;
    // A fraction lets the same words fit each page size of the data rows.
    QPointF at;  // baseline start as a fraction of the page
};

// Built from two corners, so `right` and `bottom` count as edges and the width is right - left,
// with no extra pixel.
QRectF toQRect(const TextRect& r) {
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

}  // namespace

class TestTextRecognizer : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs linesAndRectangles once for each row here, matched through the _data suffix.
    void linesAndRectangles_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pixels");  // font size
        QTest::newRow("landscape, scaled unevenly for detection") << QSize(1700, 1000) << 40;
        QTest::newRow("smaller than the detection limit") << QSize(600, 400) << 28;
        QTest::newRow("portrait page") << QSize(1240, 1754) << 36;
    }
    void linesAndRectangles() {
        QFETCH(QSize, size);
        QFETCH(int, pixels);
        // 赵敏 starts a little higher than 张伟 on the same line: it still comes second.
        const QList<Word> words{{"张伟", {0.1, 0.2}},
                                {"赵敏", {0.6, 0.2 - 4.0 / size.height()}},
                                {"王芳丽", {0.55, 0.5}},
                                {"李娜", {0.3, 0.8}}};
        // `words` is listed in the expected reading order, which lets the checks below pair block
        // i with word i.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        // Set in pixels rather than points, so the glyph size does not depend on the screen's
        // resolution and the tolerances below can be multiples of it.
        font.setPixelSize(pixels);
        QList<QRectF> painted;
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            painter.setFont(font);
            const QFontMetricsF metrics(font);
            for (const Word& word : words) {
                // On the 1700 × 1000 page 张伟 starts at (170, 200) and 赵敏 at (1020, 196), 4 pixels
                // higher at any page height.
                const QPointF baseline(word.at.x() * size.width(), word.at.y() * size.height());
                painter.drawText(baseline, word.text);
                // The metrics give the ink's box relative to the baseline start; the shift puts it
                // in page pixels, where the recognizer's rectangles are.
                painted.append(metrics.tightBoundingRect(word.text).translated(baseline));
            }
        }
        const QString path = quorvel::test::sandboxDir() + QStringLiteral("/words.png");
        QVERIFY(image.save(path));

        quorvel::TextRecognizer recognizer;
        const QList<TextBlock> blocks = recognizer.recognize(path);
        // QCOMPARE leaves the test on a mismatch, so words[i] and painted[i] stay in range in the
        // loop.
        QCOMPARE(blocks.size(), words.size());
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            QCOMPARE(blocks[i].lines.size(), 1);
            const auto& line = blocks[i].lines.first();
            QCOMPARE(line.elements.size(), 1);
            QCOMPARE(line.text, words[i].text);
            QCOMPARE(line.elements.first().text, line.text);
            const QRectF rect = toQRect(line.rect);
            // With a single element in the line, both rectangles must be the same.
            QCOMPARE(toQRect(line.elements.first().rect), rect);
            // The box takes in the whole word, centred on it, without much room to spare.
            QVERIFY2(rect.adjusted(-2, -2, 2, 2).contains(painted[i]), qPrintable(words[i].text));
            // At a font size of 40 the centres may lie less than 10 pixels apart in either
            // direction; this catches a box that contains the word but leans to one side.
            const QPointF offset = rect.center() - painted[i].center();
            QVERIFY2(std::abs(offset.x()) < 0.25 * pixels && std::abs(offset.y()) < 0.25 * pixels,
                     qPrintable(words[i].text));
            // Containment alone would accept a box of any size; at 40 pixels the height must stay
            // below 80.
            QVERIFY2(rect.height() < 2.0 * pixels, qPrintable(words[i].text));
        }
    }

    void undecodableFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not an image") << QByteArray("no picture here");
        QTest::newRow("empty file") << QByteArray();
    }
    // Both rows write the same path. WriteOnly truncates the file, so the empty row does not see
    // the bytes of the row before, and closing it flushes the content before it is read.
    void undecodableFile() {
        QFETCH(QByteArray, content);
        const QString path = quorvel::test::sandboxDir() + QStringLiteral("/broken.jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        quorvel::TextRecognizer recognizer;
        try {
            recognizer.recognize(path);
            // Reached only when recognize() returns normally. An exception of another type is not
            // caught here and does not pass either.
            QFAIL("no error");
        } catch (const quorvel::TextRecognitionError& e) {
            // Both rows must give this same text and step, whether the file holds the wrong bytes
            // or none.
            QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("无法读取该图片，请换一张"));
            QCOMPARE(e.where(), QStringLiteral("读取图片"));
        }
    }
};

QUORVEL_TEST_MAIN_IMPL(TestTextRecognizer, QGuiApplication)
#include "tst_text_recognizer.moc"
