// Class lists from spreadsheets: real .xlsx workbooks and CSV files in the encodings
// spreadsheet programs write, header rows and header-less lists, several classes in one
// file, and the files that cannot be imported.
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>

#include "models/import_batch.h"
#include "sandbox.h"
#include "roster/import/roster_import.h"
#include "spreadsheet_files.h"

using namespace quorvel;
using quorvel::test::SheetRow;

namespace {

// "71:李明#2024001,王芳 | 72:赵六": each batch's code and names, "#" and the 学号 where given.
QString describe(const RosterImport& imported) {
    // Batches and students are joined in the order the import gives them, so comparing the text
    // checks grouping and order at once. A batch without a class code starts with a bare colon, as
    // in ":李明". Skipped cells do not show here and need their own check.
    QStringList parts;
    for (const ImportBatch& batch : imported.batches) {
        QStringList students;
        for (const ImportedStudent& s : batch.students)
            students << (s.studentId ? s.name + QLatin1Char('#') + *s.studentId : s.name);
        parts << batch.classCode + QLatin1Char(':') + students.join(QLatin1Char(','));
    }
    return parts.join(QStringLiteral(" | "));
}

// Many tests use the same few names in this folder, so each one writes its file before reading it
// and no row relies on what an earlier one left.
QString sandboxFile(const QString& name) {
    return test::sandboxDir() + QLatin1Char('/') + name;
}

// Truncate matters because the same path is rewritten by row after row: a shorter file must not
// keep the tail of a longer one. The file is closed on return, so the bytes are on disk before the
// importer opens it. A failed check marks the test as failed and returns from this helper; the
// caller then runs on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An empty result means the import went through, so a file that is wrongly accepted fails the
// comparison with the expected message. The text is read as UTF-8, since the messages are Chinese.
QString importError(const QString& path) {
    try {
        importRoster(path);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

enum class Encoding { Utf8, Utf8Bom, Gb18030 };

QByteArray encode(const QString& text, Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return text.toUtf8();
        case Encoding::Utf8Bom:
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        // GB18030 is not among the encodings built into QStringEncoder itself, so it may be
        // unavailable. An empty array then tells the caller, which checks for it. The cast to
        // QByteArray also runs the conversion, as encode() returns a lazy proxy.
        case Encoding::Gb18030: {
            QStringEncoder encoder("GB18030");
            return encoder.isValid() ? QByteArray(encoder.encode(text)) : QByteArray();
        }
    }
    return {};
}

// Stands alone in the row above the header, so the importer has to look past the first row to find
// the column names.
const QString kTitle = QStringLiteral("七年级1班学生名单");

}  // namespace

// Lets addColumn and QFETCH carry these types through QVariant. The macro specialises a template
// of the global namespace, so it has to stay outside the anonymous one.
Q_DECLARE_METATYPE(QList<SheetRow>)
Q_DECLARE_METATYPE(Encoding)

class TestRosterImport : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before workbooks() and runs that once per row. Values must be streamed in
    // the order and with the types of the columns; a plain string literal arrives as a QString.
    void workbooks_data() {
        QTest::addColumn<QList<SheetRow>>("rows");
        QTest::addColumn<bool>("inlineStrings");
        QTest::addColumn<QString>("expected");

        // Class codes and student numbers typed into Excel are stored as numbers.
        const QList<SheetRow> titled = {
            {kTitle},
            {"序号", "姓名", "班级", "学号"},
            {1, "李明", 71, 2024001},
            {2, "王 芳", 71, "2024002"},
            {3, "张伟", 71, QVariant()},
        };
        // The number 2024001 and the text "2024002" must both come out as plain digits, the space
        // inside 王 芳 goes, and the empty last cell gives 张伟 no number rather than an empty one.
        QTest::newRow("title, header, numbers")
            << titled << false << "71:李明#2024001,王芳#2024002,张伟";
        QTest::newRow("inline strings") << titled << true << "71:李明#2024001,王芳#2024002,张伟";
        // 八年级2班 becomes 82 and 初一(3)班 becomes 73, 初一 being grade seven. 孙三 joins 赵一 although
        // another class stands between them. 高一3班 yields no code, yet its student is kept in a
        // batch without one.
        QTest::newRow("several classes, first-appearance order")
            << QList<SheetRow>{{"学生姓名", "年班级"},
                               {"赵一", "八年级2班"},
                               {"钱二", "初一(3)班"},
                               {"孙三", "八年级2班"},
                               {"李四", "高一3班"}}
            << false << "82:赵一,孙三 | 73:钱二 | :李四";
        // The code is put together from two cells: 七年级 and 1班 give 71, 初二 and the bare number 4
        // give 84.
        QTest::newRow("grade column beside the class column")
            << QList<SheetRow>{{"年级", "班级", "姓名"},
                               {"七年级", "1班", "周五"},
                               {"初二", 4, "吴六"}}
            << false << "71:周五 | 84:吴六";
        // The two runs of the first name are joined into 欧阳娜娜, and the second 姓名 is taken as a
        // repeated header, not as a student.
        QTest::newRow("rich text name, header repeated below")
            << QList<SheetRow>{{"姓名"}, {QStringList{"欧阳", "娜娜"}}, {"姓名"}, {"郑七"}} << false
            << ":欧阳娜娜,郑七";
        // One Latin name does not disqualify the column. The numbers in the third column could
        // pass for class codes, but without a header they are not read as such.
        QTest::newRow("no header: first column of Chinese names")
            << QList<SheetRow>{{1, "王小明", 86},
                               {2, "李华", 92},
                               {3, "Tom Lee", 75},
                               {4, "陈晨", 88}}
            << false << ":王小明,李华,TomLee,陈晨";
    }

    void workbooks() {
        QFETCH(QList<SheetRow>, rows);
        QFETCH(bool, inlineStrings);
        QFETCH(QString, expected);
        const QString path = sandboxFile(QStringLiteral("名单.xlsx"));
        test::XlsxOptions options;
        options.inlineStrings = inlineStrings;
        // Every row of the table also checks that the second sheet is left alone: its student
        // would add a batch to the description.
        options.secondSheet = {{"姓名", "班级"}, {"不该读到", "99"}};
        QVERIFY(test::writeXlsx(path, rows, options));
        QCOMPARE(describe(importRoster(path)), expected);
    }

    void csvFiles_data() {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // The remarks hold a comma, doubled quotes and a line break, so splitting at bare commas
        // or line ends would shift the columns or add rows. The empty 学号 of 张伟 must count as none.
        const QString quoted = test::csvText({
            {"姓名", "班级", "学号", "备注"},
            {"李明", "七年级（1）班", "2024001", "住校, 午休"},
            {"王芳", "七年级（1）班", "2024002", "家长说：\"周五接\"\n另见表二"},
            {"张伟", "72", "", ""},
        });
        const QString expected = QStringLiteral("71:李明#2024001,王芳#2024002 | 72:张伟");
        QTest::newRow("UTF-8") << Encoding::Utf8 << quoted << expected;
        QTest::newRow("UTF-8 with BOM") << Encoding::Utf8Bom << quoted << expected;
        QTest::newRow("GB18030") << Encoding::Gb18030 << quoted << expected;
        // The 男/女 column is Chinese text too, yet the names are to be taken from the second
        // column. The last row has to count without a line break after it.
        QTest::newRow("GB18030, no header, LF, no final line break")
            << Encoding::Gb18030 << QStringLiteral("1,张三,男\n2,李四,女\n3,欧阳修远,男")
            << ":张三,李四,欧阳修远";
        // The student number keeps its leading zeros, so it has to stay text: 0031, not 31.
        QTest::newRow("tab-separated")
            << Encoding::Utf8Bom << QStringLiteral("姓名\t学号\r\n黄河\t0031\r\n") << ":黄河#0031";
        // As Excel reads it: a quote inside an unquoted field is a character, and the rows
        // after it stay rows.
        QTest::newRow("a quote inside a field")
            << Encoding::Utf8 << QStringLiteral("王\"五,1,71\n李四,2,71\n赵六,3,71\n钱七,4,71\n")
            << ":王\"五,李四,赵六,钱七";
        QTest::newRow("control characters dropped")
            << Encoding::Utf8 << QStringLiteral("姓名\n李\u0007明\n") << ":李明";
    }

    void csvFiles() {
        QFETCH(Encoding, encoding);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QByteArray bytes = encode(text, encoding);
        // Empty bytes mean the encoder was unavailable; stopping here keeps that apart from an
        // import error.
        QVERIFY(!bytes.isEmpty());
        const QString path = sandboxFile(QStringLiteral("名单.csv"));
        writeBytes(path, bytes);
        QCOMPARE(describe(importRoster(path)), expected);
    }

    void badFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");

        // Found through the tests' source folder, also when the compiler cache makes __FILE__ relative.
        QFile encrypted(QFINDTESTDATA("fixtures/password_1234.xlsx"));
        // A missing fixture ends this function here, so none of the rows below would be added.
        QVERIFY(encrypted.open(QIODevice::ReadOnly));
        QTest::newRow("password-protected") << "名单.xlsx" << encrypted.readAll()
                                            << "表格设有打开密码，请在 Excel 中取消密码后再导入";
        // The length is given because the bytes contain zeros, at which a plain literal would end.
        // The name says .csv, so the refusal has to come from the content.
        QTest::newRow("an image") << "名单.csv" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                                  << "只支持 Excel（.xlsx）和 CSV 表格";
        QTest::newRow("empty file") << "名单.csv" << QByteArray() << "表格是空的";
        // Cells holding just spaces or tabs count as empty, so this gives the same message as a
        // file of no bytes.
        QTest::newRow("only separators")
            << "名单.csv" << QByteArray(",,\r\n \t, ,\r\n") << "表格是空的";
        QTest::newRow("no name column")
            << "成绩.csv" << test::csvText({{"学号", "成绩"}, {"2024001", "95"}}).toUtf8()
            << "表格中找不到姓名列：请在第一行写上“姓名”";
        QTest::newRow("header only")
            << "名单.csv" << QByteArray("姓名,学号\r\n") << "姓名列中没有姓名";
        // The open quote swallows the rest of the file, but the message names row 3, where it
        // began, not the last row.
        QTest::newRow("quote left open at the end")
            << "名单.csv" << QByteArray("姓名,学号\r\n李四,1\r\n\"王五,2\r\n赵六,3\r\n")
            << "第 3 行的引号没有闭合";
        // The byte FF is valid neither in UTF-8 nor in GB18030, so both decodings fail.
        QTest::newRow("text in no known encoding")
            << "名单.csv" << QByteArray("姓名\n李四\n\xFF\xFE\xFD\n")
            << "CSV 表格的文字编码无法识别（既不是 UTF-8 也不是 GB18030），"
               "请在 Excel 中另存为“CSV UTF-8（逗号分隔）”后再导入";
        // The header counts as well: 1 + 20000 rows is one over the limit.
        QTest::newRow("more rows than a class list")
            << "名单.csv" << (QByteArray("姓名\n") + QByteArray("张三\n").repeated(20000))
            << "表格超过 20000 行，请只保留学生名单后再导入";
        // The name and 256 further cells make 257, one over the limit.
        QTest::newRow("more cells in a row than a class list")
            << "名单.csv" << (QByteArray("姓名\n李四") + QByteArray(",1").repeated(256) + "\n")
            << "表格第 2 行超过 256 格，请只保留学生名单后再导入";
        QTest::newRow("a cell longer than a name")
            << "名单.csv" << (QByteArray("姓名\n") + QByteArray("长").repeated(257) + "\n")
            << "表格第 2 行有一格超过 256 个字，请只保留学生名单后再导入";
        // One shared string of 300 characters referenced by every cell of the name column:
        // refused at its first use, not copied into each.
        QTest::newRow("a shared string longer than a name")
            << "名单.xlsx"
            << test::handWrittenXlsx(
                   "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" +
                       QByteArray("<row><c t=\"s\"><v>1</v></c></row>").repeated(50) +
                       "</sheetData>",
                   "<si><t>姓名</t></si><si><t>" + QByteArray("长").repeated(300) + "</t></si>")
            << "表格第 2 行有一格超过 256 个字，请只保留学生名单后再导入";
        // A small, well-formed workbook whose directory is then altered to claim a huge sheet. The
        // entry name also stands in the local header, so the last occurrence is the one in the
        // central directory; the fixed part of that entry is the 46 bytes before it.
        QByteArray tooLarge = test::handWrittenXlsx(
            "<sheetData><row><c t=\"inlineStr\"><is><t>姓名</t></is></c></row></sheetData>");
        // The sheet's uncompressed size in its central directory entry: 300 MB.
        const qsizetype central = tooLarge.lastIndexOf("xl/worksheets/sheet1.xml") - 46;
        // 300 << 20 is 0x12C00000. ZIP stores the field little-endian at offset 24 of the entry,
        // so the loop writes 00, 00, C0, 12.
        const quint32 size = 300u << 20;
        for (int i = 0; i < 4; ++i) tooLarge[central + 24 + i] = char((size >> (8 * i)) & 0xFF);
        QTest::newRow("a part of 300 MB")
            << "名单.xlsx" << tooLarge << "表格文件解压后超过 16 MB，请只保留学生名单后再导入";
    }

    void badFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const QString path = sandboxFile(name);
        writeBytes(path, bytes);
        QCOMPARE(importError(path), error);
    }

    // Truth values, errors and numbers (a date is one) in the name column are no students;
    // how many were left out is told.
    void cellsThatAreNoNames() {
        // The cells carry no references, so their columns follow from their order in the row. The
        // truth value, the error and 45292.5 are the three skipped cells; 王芳, a formula's text
        // result, counts as a name.
        const QString path = sandboxFile(QStringLiteral("名单.xlsx"));
        writeBytes(path, test::handWrittenXlsx(
                             "<sheetData>"
                             "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>"
                             "<row><c t=\"b\"><v>1</v></c><c><v>2024001</v></c></row>"
                             "<row><c t=\"e\"><v>#DIV/0!</v></c><c><v>2024002</v></c></row>"
                             "<row><c><v>45292.5</v></c><c><v>2024003</v></c></row>"
                             "<row><c t=\"s\"><v>2</v></c><c><v>2024004</v></c></row>"
                             "<row><c t=\"str\"><v>王芳</v></c></row>"
                             "</sheetData>",
                             "<si><t>姓名</t></si><si><t>学号</t></si><si><t>李明</t></si>"));
        const RosterImport imported = importRoster(path);
        QCOMPARE(describe(imported), QStringLiteral(":李明#2024004,王芳"));
        QCOMPARE(imported.skippedCells, 3);
    }

    // In the merged case B3 is present but empty and B4 is absent; both must take 71 from B2,
    // while B5 lies outside the range and keeps 72. The XFD case also shows that equal names stay
    // separate students.
    void handWrittenWorkbooks_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // A class code merged down the rows of its class belongs to each of them.
        QTest::newRow("merged class cells")
            << test::handWrittenXlsx(
                   "<sheetData>"
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                   "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>71</v></c></row>"
                   "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>3</v></c><c r=\"B3\"/></row>"
                   "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>4</v></c></row>"
                   "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>5</v></c><c r=\"B5\"><v>72</v></c></row>"
                   "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"B2:B4\"/></mergeCells>",
                   "<si><t>姓名</t></si><si><t>班级</t></si><si><t>李明</t></si>"
                   "<si><t>王芳</t></si><si><t>张伟</t></si><si><t>赵六</t></si>")
            << "71:李明,王芳,张伟 | 72:赵六";
        // A bell character written as a reference, which XML does not allow.
        QTest::newRow("control character in a shared string")
            << test::handWrittenXlsx("<sheetData><row><c t=\"s\"><v>0</v></c></row>"
                                     "<row><c t=\"s\"><v>1</v></c></row></sheetData>",
                                     "<si><t>姓名</t></si><si><t>李&#x7;明&#8;</t></si>")
            << ":李明";
        // A value in the last column costs one cell, not 16 384.
        QTest::newRow("a value in column XFD")
            << test::handWrittenXlsx(
                   "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                   "<c r=\"XFD1\" t=\"s\"><v>1</v></c></row>" +
                   QByteArray("<row><c t=\"s\"><v>2</v></c><c r=\"XFD5\"><v>1</v></c></row>")
                       .repeated(3) +
                   "</sheetData>",
                   "<si><t>姓名</t></si><si><t>备注</t></si><si><t>李明</t></si>")
            << ":李明,李明,李明";
    }

    void handWrittenWorkbooks() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const QString path = sandboxFile(QStringLiteral("名单.xlsx"));
        writeBytes(path, bytes);
        QCOMPARE(describe(importRoster(path)), expected);
    }

    // A ZIP file's directory stands at its end, so cutting the workbook in half removes it and the
    // container cannot be read. The missing file must give a different message, with its path in
    // the platform's own separators.
    void damagedAndMissingWorkbooks() {
        const QString path = sandboxFile(QStringLiteral("名单.xlsx"));
        QVERIFY(test::writeXlsx(path, {{"姓名"}, {"李明"}}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        writeBytes(path, whole.left(whole.size() / 2));
        QCOMPARE(importError(path), QStringLiteral("表格文件已损坏，无法读取"));

        const QString missing = sandboxFile(QStringLiteral("没有这个文件.xlsx"));
        QCOMPARE(importError(missing),
                 QStringLiteral("无法打开文件：") + QDir::toNativeSeparators(missing));
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestRosterImport)
#include "tst_roster_import.moc"
