// The check sheet a class teacher signs and the photo-day status list: the PDF's pages, cells,
// real text and embedded photos, the empty frame of a student without a photo and the mark of
// a failed one; the .xlsx read back by the import's own reader and by openpyxl, the CSV as
// Excel reads it; the quorvel class-sheet and status commands over the station's roster.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <opencv2/imgcodecs.hpp>

#include "class_sheet/check_files.h"
#include "class_sheet/class_sheet_layout.h"
#include "class_sheet/class_sheet_pdf.h"
#include "class_sheet/status_table.h"
#include "class_sheet/zip_writer.h"
#include "core/paths.h"
#include "id_photos.h"
#include "photo_day.h"
#include "roster/class_code_text.h"
#include "roster/import/csv_reader.h"
#include "roster/import/xlsx_reader.h"
#include "roster/import/zip_archive.h"
#include "roster/roster_service.h"
#include "sandbox.h"

using namespace quorvel;
namespace layout = quorvel::class_sheet_layout;

namespace {

// The cells of the read rows in their columns, each row `width` columns wide.
QList<QStringList> denseRows(const QList<TableRow>& rows, qsizetype width) {
    // A column with no cell in the read row stays an empty text, and a cell at or beyond `width`
    // is dropped. Cells in columns 0 and 2 with width 3 give {"a", "", "c"}, so rows from
    // different readers compare column by column.
    QList<QStringList> dense;
    for (const TableRow& row : rows) {
        QStringList texts(width);
        for (const TableCell& cell : row.cells)
            if (cell.column < width) texts[cell.column] = cell.text;
        dense << texts;
    }
    return dense;
}

// Shared by `renderPage` and `at`: both must use the same resolution or every sampled point lands
// in the wrong place. At 100 dpi one millimetre is about 3.9 pixels.
constexpr int kRenderDpi = 100;

// A program that can't start, runs past 60 seconds or exits with an error gives an empty result,
// the same as one that printed nothing. The helpers below pass that on as empty text or a count of
// 0, so the caller's comparison fails.
QByteArray run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// The same number for -f and -l limits the output to one page, counted from 1. -layout keeps cells
// that stand side by side on one line of text, which the order check in `checkSheetOfOneClass`
// relies on.
QString pageText(const QString& pdf, int page) {
    return QString::fromUtf8(run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                  QStringLiteral("-l"), QString::number(page), pdf,
                                  QStringLiteral("-")}));
}

int pageCount(const QString& pdf) {
    // Without a match the capture is empty and `toInt` gives 0, which no expected page count
    // equals.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}))).captured(1).toInt();
}

// Rendered as a printer would see it.
cv::Mat renderPage(const QString& pdf, int page) {
    // Each call writes the same file, so a page must be loaded before the next one is rendered;
    // `imread` does that, and the returned image no longer depends on the file. -singlefile keeps
    // the page number out of the name, so the result is exactly base plus ".png".
    const QString base = test::sandboxDir() + QStringLiteral("/render");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kRenderDpi),
                                     QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                     QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page), pdf, base});
    return cv::imread((base + QStringLiteral(".png")).toStdString());
}

// Millimetres on the page to pixels of the rendered image, at 25.4 mm to the inch and cut down to
// whole pixels: 10 mm gives 39.37, so pixel 39.
cv::Point at(const QPointF& mm) {
    return {int(mm.x() * kRenderDpi / 25.4), int(mm.y() * kRenderDpi / 25.4)};
}

// The page must not be empty and the point must lie on it, as `cv::Mat::at` does no range check in
// a release build. Channels come in OpenCV's order: blue, green, red.
cv::Vec3b pixel(const cv::Mat& page, const QPointF& mm) { return page.at<cv::Vec3b>(at(mm)); }

// Slightly off-white pixels, as smoothing at edges leaves them, still count as white; a single
// channel at 235 or below does not.
bool white(const cv::Vec3b& p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }

// Whether the page shows the sheet's amber just outside the photo frame of a cell.
bool amberAround(const cv::Mat& page, int cell) {
    // Samples one point left of the frame and one above it, each 0.45 mm outside, which is not
    // quite two pixels at 100 dpi. Both must be amber, so a coloured spot on one side alone is not
    // taken for the mark.
    const QRectF frame = layout::photoRect(cell);
    // In blue, green, red order: no blue, 0x8A green, 0xE0 red.
    const cv::Scalar amber(0x00, 0x8A, 0xE0);
    return test::near(pixel(page, {frame.left() - 0.45, frame.center().y()}), amber, 40) &&
           test::near(pixel(page, {frame.center().x(), frame.top() - 0.45}), amber, 40);
}

// The dashed frame of an empty cell: grey dashes along its top edge, white inside.
bool emptyFrame(const cv::Mat& page, int cell) {
    // Walks the top edge in steps of 0.25 mm, just under one pixel, so no pixel between the ends
    // is jumped over. The gaps between dashes are white, so more than 10 dark samples are asked
    // for rather than an unbroken line. The inside is sampled a quarter of the height from the top
    // and from the bottom, not at the centre.
    const QRectF frame = layout::photoRect(cell);
    int dark = 0;
    for (double x = frame.left() + 1; x < frame.right() - 1; x += 0.25)
        dark += white(pixel(page, {x, frame.top()})) ? 0 : 1;
    return dark > 10 && white(pixel(page, {frame.center().x(), frame.top() + frame.height() / 4})) &&
           white(pixel(page, {frame.center().x(), frame.bottom() - frame.height() / 4}));
}

// Numbers become their digits here, so this comparison can't tell a number cell from a text cell;
// `statusList` checks that difference through openpyxl.
QList<QStringList> asText(const QList<StatusRow>& table) {
    QList<QStringList> rows;
    for (const StatusRow& row : table) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

}  // namespace

// `m_photos` is set once before the tests. The tests that make photos each use a folder of their
// own below it, except `commands`, which works in the root itself because the commands look there.
class TstClassSheet : public QObject {
    Q_OBJECT

    QString m_photos;

private slots:
    void initTestCase() {
        nameApplication();
        m_photos = photoRoot();
    }

    // A name that a spreadsheet would run as a formula stays text in the CSV; numbers and
    // ordinary texts are written as they are.
    void csvKeepsFormulaLikeTextsAsText() {
        // The number -3 and the text "-" both begin with a minus, but only the text gets the
        // apostrophe: the cell's type matters as well as its first character.
        const QList<StatusRow> table{{QStringLiteral("=HYPERLINK(\"http://x\",\"点我\")"), -3,
                                      QStringLiteral("+1"), QStringLiteral("@SUM(A1)"),
                                      QStringLiteral("-"), QStringLiteral("王伟")}};
        // The first three bytes are the UTF-8 byte order mark, which would otherwise become part
        // of the first cell.
        const QString text = QString::fromUtf8(statusCsv(table).mid(3));
        QCOMPARE(denseRows(parseCsv(text), 6),
                 QList<QStringList>({{QStringLiteral("'=HYPERLINK(\"http://x\",\"点我\")"),
                                      QStringLiteral("-3"), QStringLiteral("'+1"),
                                      QStringLiteral("'@SUM(A1)"), QStringLiteral("'-"),
                                      QStringLiteral("王伟")}}));
    }

    void className_data() {
        // The first digit is the grade and the second the class, so "72" is grade 7, class 2. An
        // empty code, a single digit or a class of 0 all give 未分班.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("junior") << "72" << "七年级（2）班";
        QTest::newRow("primary first") << "11" << "一年级（1）班";
        QTest::newRow("primary last") << "69" << "六年级（9）班";
        QTest::newRow("ninth") << "93" << "九年级（3）班";
        QTest::newRow("legacy without class") << "" << "未分班";
        QTest::newRow("one digit") << "7" << "未分班";
        QTest::newRow("zero") << "70" << "未分班";
    }
    void className() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        // The qualifier is needed: inside this class the plain name means the test slot, which
        // hides the function under test.
        QCOMPARE(quorvel::className(code), name);
    }

    // The year turns on 1 September: 31 August 2026 still belongs to 2025—2026, the next day to
    // 2026—2027. A date in January belongs to the year that began the autumn before.
    void schoolYear_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("year");
        QTest::newRow("winter term") << QDate(2027, 1, 2) << "2026—2027学年";
        QTest::newRow("first day") << QDate(2026, 9, 1) << "2026—2027学年";
        QTest::newRow("summer") << QDate(2026, 8, 31) << "2025—2026学年";
    }
    void schoolYear() {
        QFETCH(QDate, date);
        QFETCH(QString, year);
        QCOMPARE(schoolYearOf(date), year);
    }

    // A class of 32 on two pages: 30 cells, then 2; a student without a photo, one whose photo
    // file is gone, one failed and one passed photo; another class's student stays off it.
    void checkSheetOfOneClass() {
        const QString folder = m_photos + QStringLiteral("/sheet");
        // Each special student has a different number, so every state shows in a cell of its own.
        // 5 falls on the first page and 31 on the second, which puts an unphotographed student on
        // both.
        const test::PhotoDayPlan plan{.classCode = "72", .count = 32, .unphotographed = {5, 31},
                                      .failed = {9}, .passed = {12}, .photoGone = {20}};
        QList<Student> roster = test::photoDayClass(folder, plan);
        // Numbers 40 and 41 lie outside 1 to 32, so a student of class 71 who slipped onto the
        // sheet could be told by name.
        roster += test::photoDayClass(folder, {.classCode = "71", .count = 2, .firstSeq = 40});
        const QString pdf = folder + QStringLiteral("/核对/72.pdf");
        const WrittenFile written = writeClassSheet(pdf, roster, QStringLiteral("72"), QDate(2027, 1, 2));
        QCOMPARE(written.pages, 2);
        QCOMPARE(written.counts.students, 32);
        // 32 less the two unphotographed. Student 20, whose file is gone, still counts as
        // photographed here, though no picture of theirs can be embedded.
        QCOMPARE(written.counts.photographed, 30);
        QCOMPARE(written.counts.flagged, 1);
        QCOMPARE(pageCount(pdf), 2);

        const QString first = pageText(pdf, 1);
        const QString second = pageText(pdf, 2);
        QVERIFY2(first.contains(QStringLiteral("2026—2027学年 七年级（2）班 照片核对表")), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("2027年1月2日")));
        // Real text, in roster order, row by row: each student's number, name and 学号.
        qsizetype previous = -1;
        for (qint64 seq = 1; seq <= 32; ++seq) {
            const QString& text = seq <= 30 ? first : second;
            // The padded number makes the text unique: "001 学生1" does not occur in "010 学生10",
            // whereas "学生1" alone would.
            const QString name = QStringLiteral("%1 学生%2").arg(seq, 3, 10, QLatin1Char('0')).arg(seq);
            QVERIFY2(text.count(name) == 1, qPrintable(name));
            QVERIFY2(text.contains(QStringLiteral("学号 2024%1").arg(seq, 3, 10, QLatin1Char('0'))),
                     qPrintable(name));
            // Order is compared only between neighbours in a row. The first cell of a row has no
            // left neighbour, and 31 opens the second page, where `previous` still holds a
            // position in the first page's text.
            if (seq % layout::kColumns != 1 && seq != 31) {
                QVERIFY2(text.indexOf(name) > previous, qPrintable(name));
            }
            // Also set for the cells the check skips, so the second cell of a row is measured
            // against the first.
            previous = text.indexOf(name);
        }
        QVERIFY(!first.contains(QStringLiteral("学生40")) && !second.contains(QStringLiteral("学生40")));
        for (const QString& page : {first, second}) {
            QVERIFY(page.contains(QStringLiteral("班主任签字：________")));
        }
        // (pdftotext drops the narrow spaces of the page number)
        QVERIFY(QString(first).remove(u' ').contains(QStringLiteral("第1/2页")));
        QVERIFY(QString(second).remove(u' ').contains(QStringLiteral("第2/2页")));
        QCOMPARE(first.count(QStringLiteral("未拍")), 2);  // the cell, and the subtitle's count
        QCOMPARE(second.count(QStringLiteral("未拍")), 2);
        // Student 20 alone: a lost file has its own label and is not counted among the 未拍 above.
        QCOMPARE(first.count(QStringLiteral("照片缺失")), 1);
        for (const QString& failure : test::photoDayFailures())
            QCOMPARE(first.count(failure), 1);

        // The embedded photos: one per photo on disk, each at the saved size.
        const QStringList images =
            QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}))
                .split(u'\n', Qt::SkipEmptyParts)
                .mid(2);
        // The first two lines of the listing, its header and rule, were cut off above, so each
        // remaining line is one image.
        QCOMPARE(images.size(), 29);  // 32 students, two not photographed, one photo gone
        for (const QString& line : images) {
            // The listing is padded with spaces into columns; once these are collapsed, the fields
            // are page, number, type, width and height, so 3 and 4 are the size.
            const QStringList fields = line.simplified().split(u' ');
            QCOMPARE(fields.value(3), QStringLiteral("413"));
            QCOMPARE(fields.value(4), QStringLiteral("531"));
        }

        // Rendered: every cell shows its own student's photo, the empty ones their frame, the
        // failed one its amber mark.
        const cv::Mat page1 = renderPage(pdf, 1);
        const cv::Mat page2 = renderPage(pdf, 2);
        QVERIFY(!page1.empty() && !page2.empty());
        for (qint64 seq = 1; seq <= 32; ++seq) {
            const cv::Mat& page = seq <= 30 ? page1 : page2;
            // Cells start again at 0 on each page: number 31 gives 30 % 30 = 0, the first cell of
            // the second page.
            const int cell = int((seq - 1) % layout::kCellsPerPage);
            const cv::Vec3b centre = pixel(page, layout::photoRect(cell).center());
            if (seq == 5 || seq == 31 || seq == 20)
                QVERIFY2(emptyFrame(page, cell), qPrintable(QString::number(seq)));
            else
                QVERIFY2(test::near(centre, test::idPhotoColour(int(seq)), 12),
                         qPrintable(QStringLiteral("seq %1").arg(seq)));
            // Checked for every student, so the mark must also be absent around passed, unchecked
            // and empty cells.
            QCOMPARE(amberAround(page, cell), seq == 9);
        }
        // Nothing beyond the last cell of the second page.
        QVERIFY(white(pixel(page2, layout::photoRect(2).center())));
    }

    void unknownClassWritesNothing() {
        const QString pdf = m_photos + QStringLiteral("/none/93.pdf");
        const QList<Student> roster = test::photoDayClass(m_photos + QStringLiteral("/none"),
                                                          {.classCode = "71", .count = 3});
        // Caught by hand instead of with `QVERIFY_THROWS_EXCEPTION`, because the message is
        // compared too. It names the class in words, not by its code.
        try {
            writeClassSheet(pdf, roster, QStringLiteral("93"), QDate(2027, 1, 2));
            QFAIL("a class without students gave a sheet");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("名单中没有九年级（3）班的学生"));
        }
        QVERIFY(!QFile::exists(pdf));
    }

    // The status table class by class, then the same rows from the .xlsx through the import's
    // reader and through openpyxl, and from the CSV decoded strictly as UTF-8 after its BOM.
    void statusList() {
        const QString folder = m_photos + QStringLiteral("/status");
        // Class 72 is put in before 71, while the expected table starts with 71, so the rows must
        // be ordered by class and not by their place in the roster.
        QList<Student> roster = test::photoDayClass(
            folder, {.classCode = "72", .count = 3, .unphotographed = {2}, .failed = {3}, .passed = {1}});
        roster += test::photoDayClass(folder, {.classCode = "71", .count = 2, .firstSeq = 4});
        // Index 3 is the first student of class 71, after the three of 72. Stored as a number,
        // this 学号 would come back as "12".
        roster[3].studentId = QStringLiteral("0012");  // a leading zero stays
        // A dash in 检查通过 stands for a photo without a check result or for no photo at all; 否
        // appears only with the failures listed beside it. The same table is the yardstick for the
        // rows in memory, both readings of the workbook and the CSV.
        const QList<QStringList> expected = {
            {"班级", "序号", "姓名", "学号", "已拍照", "照片文件", "检查通过", "未通过项"},
            {"七年级（1）班", "4", "学生4", "0012", "是", "证件照_4.jpg", "—", ""},
            {"七年级（1）班", "5", "学生5", "2024005", "是", "证件照_5.jpg", "—", ""},
            {"七年级（2）班", "1", "学生1", "2024001", "是", "证件照_1.jpg", "是", ""},
            {"七年级（2）班", "2", "学生2", "2024002", "否", "", "—", ""},
            {"七年级（2）班", "3", "学生3", "2024003", "是", "证件照_3.jpg", "否",
             test::photoDayFailures().join(QStringLiteral("、"))},
        };
        QCOMPARE(asText(statusTable(photoDayStatus(roster))), expected);

        const QString xlsx = folder + QStringLiteral("/核对/status.xlsx");
        const WrittenFile written = writeStatusList(xlsx, roster);
        QCOMPARE(written.counts.students, 5);
        QCOMPARE(written.counts.photographed, 4);
        QCOMPARE(written.counts.flagged, 1);
        QFile file(xlsx);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(denseRows(readXlsxRows(file.readAll()), expected.first().size()), expected);

        // Cell values are turned into text so that they compare with the expected table, and empty
        // cells become ''. That loses the types, so the type of B2, the first student's 序号, is
        // reported separately. `json.dumps` escapes non-ASCII characters, so the output doesn't
        // depend on Python's locale.
        const QByteArray script =
            "import json, sys, openpyxl\n"
            "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
            "rows = [['' if v is None else str(v) for v in r] for r in sheet.iter_rows(values_only=True)]\n"
            "print(json.dumps({'title': sheet.title, 'seqType': type(sheet['B2'].value).__name__,"
            " 'rows': rows}))\n";
        QProcess python;
        // Debian's own Python, which python3-openpyxl installs into.
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), xlsx});
        QVERIFY(python.waitForFinished(60000));
        // Checked before the output is parsed, so a missing openpyxl shows up as Python's own
        // error message and not as an empty table.
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QJsonObject opened = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        QCOMPARE(opened.value("title").toString(), QStringLiteral("拍摄情况"));
        QCOMPARE(opened.value("seqType").toString(), QStringLiteral("int"));
        QList<QStringList> pyRows;
        for (const QJsonValue& row : opened.value("rows").toArray())
            pyRows << row.toVariant().toStringList();
        QCOMPARE(pyRows, expected);

        const QString csv = folder + QStringLiteral("/核对/status.csv");
        // The same call as for the workbook: the file name's ending picks the format, and one that
        // is neither .xlsx nor .csv throws, as the end of this test shows.
        writeStatusList(csv, roster);
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        const QByteArray bytes = csvFile.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Stateless, so a character cut off at the end of the data counts as an error instead of
        // being held back for a next call. `hasError` means something only after `decode` has run.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes.mid(3));
        QVERIFY(!utf8.hasError());
        QVERIFY(text.contains(QStringLiteral("\r\n")));
        QCOMPARE(denseRows(parseCsv(text), expected.first().size()), expected);

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeStatusList(folder + "/status.txt", roster));
        QVERIFY(!QFile::exists(folder + "/status.txt"));
    }

    // The archive the workbook is made of reads back entry for entry with the import's reader.
    void zipReadsBack() {
        ZipWriter zip;
        // Six bytes of UTF-8 repeated 5000 times make 30000 bytes. The compressed size must stay
        // below 3000, which an entry that was merely stored would not.
        const QByteArray big = QByteArray("表格").repeated(5000);
        zip.add(QStringLiteral("a.xml"), "<a/>");
        zip.add(QStringLiteral("dir/big.xml"), big);
        // An entry without content must still be listed and read back as empty.
        zip.add(QStringLiteral("empty"), QByteArray());
        const ZipArchive archive(zip.finish());
        QCOMPARE(archive.entries().size(), 3);
        QCOMPARE(archive.read(*archive.find(u"a.xml")), QByteArray("<a/>"));
        QCOMPARE(archive.read(*archive.find(u"dir/big.xml")), big);
        QVERIFY(archive.find(u"dir/big.xml")->compressedSize < quint64(big.size()) / 10);
        QCOMPARE(archive.read(*archive.find(u"empty")), QByteArray());
    }

    // The commands read the station's own roster (the station's names) and photo folder.
    void commands() {
        const QString folder = m_photos;
        QList<Student> roster = test::photoDayClass(folder, {.classCode = "71", .count = 3});
        // Numbers go on from the first class: 1 to 3 in class 71, 4 to 7 in class 72. Over both,
        // that is 7 students, 6 photographed, 1 missing and 1 flagged, the figures the status
        // command must report.
        roster += test::photoDayClass(
            folder, {.classCode = "72", .count = 4, .firstSeq = 4, .unphotographed = {5}, .failed = {6}});
        RosterService store;
        // Must come before the first command is run, since the commands take the students from the
        // stored roster and not from this list.
        test::storePhotoDay(store, roster);

        const QString pdf = test::sandboxDir() + QStringLiteral("/out/72.pdf");
        test::ToolRun sheet = test::runQuorvel({"class-sheet", "--class", "72", "--out", pdf});
        QCOMPARE(sheet.exitCode, 0);
        // Guards the access to the first line below, which needs at least one.
        QCOMPARE(sheet.lines.size(), 1);
        QCOMPARE(sheet.lines[0], (QJsonObject{{"file", pdf}, {"class", "72"}, {"students", 4},
                                              {"photographed", 3}, {"flagged", 1}, {"pages", 1}}));
        QVERIFY(pageText(pdf, 1).contains(QStringLiteral("007 学生7")));

        const QString csv = test::sandboxDir() + QStringLiteral("/out/status.csv");
        test::ToolRun status = test::runQuorvel({"status", "--out", csv});
        QCOMPARE(status.exitCode, 0);
        QCOMPARE(status.lines.value(0), (QJsonObject{{"file", csv}, {"students", 7}, {"photographed", 6},
                                                     {"missing", 1}, {"flagged", 1}}));
        QVERIFY(QFile::exists(csv));
        const QString xlsx = test::sandboxDir() + QStringLiteral("/out/status.xlsx");
        QCOMPARE(test::runQuorvel({"status", "--out", xlsx}).exitCode, 0);
        QFile workbook(xlsx);
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        // Seven students and the header row.
        QCOMPARE(readXlsxRows(workbook.readAll()).size(), 8);

        test::ToolRun missing = test::runQuorvel({"class-sheet", "--class", "93", "--out", pdf + "x.pdf"});
        // Exit code 1 is for a well-formed request that can't be met, here a class without
        // students. Code 2, below, is for arguments that are wrong in themselves: a class code of
        // one digit or an unknown file ending.
        QCOMPARE(missing.exitCode, 1);
        // The line break before the message means that it must stand on a line of its own, as the
        // last of the error output; `trimmed` removes the break after it.
        QVERIFY(QString::fromUtf8(missing.errorOutput).trimmed().endsWith(QStringLiteral("\n名单中没有九年级（3）班的学生")));
        QCOMPARE(test::runQuorvel({"class-sheet", "--class", "7", "--out", pdf}).exitCode, 2);
        QCOMPARE(test::runQuorvel({"status", "--out", "x.txt"}).exitCode, 2);
    }
};

QUORVEL_TEST_MAIN_IMPL(TstClassSheet, QGuiApplication)
#include "tst_class_sheet.moc"
