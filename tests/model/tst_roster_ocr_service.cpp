// Roster recognition end to end on roster pages painted here with the Noto CJK fonts: every
// name in reading order, the class code of the heading, and the failures as error texts.
#include <qcoro/qcorotask.h>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include "roster_pages.h"
#include "sandbox.h"
#include "roster/ocr/roster_ocr_service.h"

using quorvel::OcrRosterResult;
using quorvel::RosterOcrService;
using quorvel::test::RosterLayout;

// Lets the test table store a RosterLayout in a column and QFETCH take it out again. It has to
// stand outside any namespace.
Q_DECLARE_METATYPE(RosterLayout)

namespace {

// Built on first use and shared by all the tests, so a recognition also has to work after an
// earlier one has failed.
RosterOcrService& recognizer() {
    static RosterOcrService service;
    return service;
}

// Runs an event loop until the task has finished, which lets the tests read as plain sequential
// code.
OcrRosterResult recognize(const QString& path) {
    return QCoro::waitFor(recognizer().recognize(path));
}

// Returns an empty path when the image cannot be written. JPEG at quality 90 gives the recognizer
// compressed pixels, not the painted ones.
QString savedPage(const quorvel::test::RosterPage& page, const QString& name) {
    const QString path = quorvel::test::sandboxDir() + QLatin1Char('/') + name;
    return page.image.save(path, "JPG", 90) ? path : QString();
}

// A failed recognition must carry nothing but its error. The callers compare the error text
// themselves, since it differs from case to case.
void verifyFailure(const OcrRosterResult& result) {
    QVERIFY(result.names.isEmpty());
    QVERIFY(!result.classCode);
    QCOMPARE(result.rawText, QString());
    QCOMPARE(result.elementCount, 0);
}

}  // namespace

class TestRosterOcrService : public QObject {
    Q_OBJECT

private slots:
    void readsPaintedRoster_data() {
        QTest::addColumn<RosterLayout>("layout");
        // The rows pick layouts by position, so the order of this list matters. Entries 4 and 5
        // are left to the concurrency test, so the list needs at least six.
        const QList<RosterLayout> pages = quorvel::test::measuredRosterPages();
        QTest::newRow("one column, 36 names, school in the heading") << pages[0];
        QTest::newRow("one column, 45 names, serif") << pages[1];
        QTest::newRow("three columns, 45 names") << pages[2];
        QTest::newRow("three columns, ruled table, serif") << pages[3];
        // Photographed pages read as upright ones: tilted either way, turned by a quarter either
        // way (one column and three), upside down.
        for (const double tilt : {-8.0, 8.0}) {
            // A copy is changed, so the layout in the list stays upright for the rows that follow.
            RosterLayout tilted = pages[3];
            tilted.tilt = tilt;
            QTest::addRow("tilted by %g°, three columns", tilt) << tilted;
        }
        for (const int page : {0, 2})
            for (const int turn : {90, 270}) {
                RosterLayout turned = pages[page];
                turned.turn = turn;
                QTest::addRow("turned by %d°, %s", turn, page == 0 ? "one column" : "three columns") << turned;
            }
        RosterLayout upsideDown = pages[0];
        upsideDown.turn = 180;
        QTest::newRow("upside down") << upsideDown;
    }
    void readsPaintedRoster() {
        QFETCH(RosterLayout, layout);
        const quorvel::test::RosterPage page = quorvel::test::paintRosterPage(layout);
        // Every row overwrites the same file. That works because recognize() returns only after
        // the recognition has finished, before the next row paints its page.
        const QString path = savedPage(page, QStringLiteral("roster.jpg"));
        QVERIFY(!path.isEmpty());

        const OcrRosterResult result = recognize(path);
        QVERIFY2(!result.error, qPrintable(result.error.value_or(QString())));
        // Compares the order as well as the text, so a page of three columns read straight across
        // would fail.
        QCOMPARE(result.names, page.names);
        QCOMPARE(result.lowestScores.size(), result.names.size());
        // The expected code is wrapped in an optional, so a missing code fails the comparison.
        QCOMPARE(result.classCode, std::optional<QString>(layout.classCode));
        // One element per recognised line, and titles and numbers were read as well.
        QCOMPARE(result.rawText.split(QLatin1Char('\n')).size(), result.elementCount);
        QVERIFY(result.elementCount > page.names.size());
    }

    // Two recognitions at once share the models but not their results.
    void concurrentCallsAreIndependent() {
        const QList<RosterLayout> layouts = quorvel::test::measuredRosterPages();
        const auto first = quorvel::test::paintRosterPage(layouts[4]);
        const auto second = quorvel::test::paintRosterPage(layouts[5]);
        // Both tasks are created before either is waited for. The file names differ so that the
        // second page does not replace the first while it may still be read.
        auto firstTask = recognizer().recognize(savedPage(first, "first.jpg"));
        auto secondTask = recognizer().recognize(savedPage(second, "second.jpg"));
        // Waiting for the later task first means that the first may finish meanwhile; its result
        // must still be there when asked for.
        const OcrRosterResult secondResult = QCoro::waitFor(secondTask);
        const OcrRosterResult firstResult = QCoro::waitFor(firstTask);
        QCOMPARE(firstResult.names, first.names);
        QCOMPARE(firstResult.classCode, std::optional<QString>(layouts[4].classCode));
        QCOMPARE(secondResult.names, second.names);
        QCOMPARE(secondResult.classCode, std::optional<QString>(layouts[5].classCode));
    }

    // A page without text is a success with zero elements; the absence of an error is what tells
    // it from a failure.
    void blankPageIsNoError() {
        QImage white(800, 1100, QImage::Format_RGB32);
        white.fill(Qt::white);
        const QString path = quorvel::test::sandboxDir() + QStringLiteral("/white.png");
        QVERIFY(white.save(path));
        const OcrRosterResult result = recognize(path);
        QVERIFY(!result.error);
        QCOMPARE(result.elementCount, 0);
        QVERIFY(result.names.isEmpty());
    }

    void missingFile() {
        // No test writes this name, and its Chinese characters must come back unchanged in the
        // error.
        const QString path = quorvel::test::sandboxDir() + QStringLiteral("/没有这张.jpg");
        const OcrRosterResult result = recognize(path);
        QCOMPARE(result.error, std::optional<QString>(QStringLiteral("文件不存在: ") + path));
        verifyFailure(result);
    }

    // Failures of the recognizer come back as their description, a line break and the step.
    void undecodableFile() {
        // This file exists, so it gets past the missing-file answer and fails at decoding instead.
        const QString path = quorvel::test::sandboxDir() + QStringLiteral("/broken.jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("JFIF? no");
        // Closing writes the buffered bytes out before the recognizer opens the file.
        file.close();
        const OcrRosterResult result = recognize(path);
        // The first line is the same text that makeIdPhoto throws for bytes it cannot decode.
        QCOMPARE(result.error, std::optional<QString>(
                                   QStringLiteral("无法读取该图片，请换一张\n出错步骤：读取图片")));
        verifyFailure(result);
    }
};

// Painting text with fonts needs a QGuiApplication, so a main without a GUI would not do here.
QUORVEL_TEST_MAIN_IMPL(TestRosterOcrService, QGuiApplication)
#include "tst_roster_ocr_service.moc"
