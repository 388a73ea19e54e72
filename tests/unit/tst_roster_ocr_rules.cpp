// The roster reading rules after the recognizer: names from element texts, class codes from
// headings, rows, wide gaps, printed and reading order, duplicates and the fallback to runs of
// Chinese characters.
#include <QTest>

#include "sandbox.h"
#include "roster/ocr/roster_ocr_service.h"

using quorvel::RosterOcrService;
using quorvel::TextBlock;
using quorvel::TextElement;
using quorvel::TextLine;
using quorvel::TextRect;

namespace {

using OptionalText = std::optional<QString>;

// One element of `height` pixels centred at (x, y), 80 pixels wide unless told.
TextElement element(const QString& text, double x, double y, double height = 30,
                    double width = 80) {
    return {text, TextRect{x - width / 2, y - height / 2, x + width / 2, y + height / 2}, {}};
}

// Every element a block of its own, as the recognizer delivers them.
QList<TextBlock> blocksOf(const QList<TextElement>& elements) {
    QList<TextBlock> blocks;
    for (const TextElement& e : elements) blocks.append(TextBlock{{TextLine{e.text, e.rect, {e}}}});
    return blocks;
}

}  // namespace

class TestRosterOcrRules : public QObject {
    Q_OBJECT

private slots:
    void cleanName_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalText>("name");
        const OptionalText none;
        QTest::newRow("dotted number") << "1. 张三" << OptionalText("张三");
        QTest::newRow("full-width parentheses") << "（2）李四" << OptionalText("李四");
        QTest::newRow("numeral and comma") << "三、王五" << OptionalText("王五");
        QTest::newRow("numerals and comma") << "十二、王五" << OptionalText("王五");
        QTest::newRow("numeral in parentheses") << "（三）李四" << OptionalText("李四");
        QTest::newRow("full-width digits and colon") << "１２：赵六" << OptionalText("赵六");
        QTest::newRow("full-width stop, spaces around") << "  07．孙七  " << OptionalText("孙七");
        QTest::newRow("digits right before the name") << "12李明" << OptionalText("李明");
        QTest::newRow("number with 号") << "5号 张三" << OptionalText("张三");
        QTest::newRow("three characters") << "12.张三丰" << OptionalText("张三丰");
        QTest::newRow("first run of the text") << "王五 男 13岁" << OptionalText("王五");
        QTest::newRow("two alike is a name") << "丽丽" << OptionalText("丽丽");
        QTest::newRow("four characters") << "欧阳娜娜" << OptionalText("欧阳娜娜");
        QTest::newRow("three alike") << "哈哈哈" << none;
        QTest::newRow("one character") << "3. 张" << none;
        QTest::newRow("no Chinese") << "Zhang San" << none;
        QTest::newRow("numbering only") << "（12）" << none;
        QTest::newRow("Chinese numbering only") << "二十" << none;
        QTest::newRow("empty") << "" << none;
    }
    void cleanName() {
        QFETCH(QString, text);
        QFETCH(OptionalText, name);
        QCOMPARE(RosterOcrService::cleanName(text), name);
    }

    // A dot or bullet joins the parts of a name only between two ideographs; right after a
    // number it belongs to the numbering. Names with such a dot may run to 12 characters.
    void dots_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalText>("name");
        QTest::newRow("1·name") << "1·王可欣" << OptionalText("王可欣");
        QTest::newRow("12・name") << "12・李明" << OptionalText("李明");
        QTest::newRow("bullet numbering") << "3•张伟" << OptionalText("张伟");
        QTest::newRow("hyphenation point numbering") << "4‧陈静" << OptionalText("陈静");
        QTest::newRow("numeral and dot") << "五·刘洋" << OptionalText("刘洋");
        QTest::newRow("dot without number") << "·王可欣" << OptionalText("王可欣");
        QTest::newRow("dot after the name") << "王可欣·" << OptionalText("王可欣");
        QTest::newRow("inner middle dot") << "阿卜杜·热合曼" << OptionalText("阿卜杜·热合曼");
        QTest::newRow("inner bullet, numbered") << "7.买买提•艾力" << OptionalText("买买提•艾力");
        QTest::newRow("dotted, 11 characters")
            << "古丽娜尔·阿不都热依木" << OptionalText("古丽娜尔·阿不都热依木");
        QTest::newRow("dotted, 12 characters")
            << "迪丽热巴·迪力木拉提江" << OptionalText("迪丽热巴·迪力木拉提江");
        QTest::newRow("dotted, longer: first 12")
            << "古丽娜尔·阿不都热依木江古" << OptionalText("古丽娜尔·阿不都热依木江");
        QTest::newRow("cut at a dot: the dot goes")
            << "阿不都热依木江·古丽" << OptionalText("阿不都热依木江·古丽");
        QTest::newRow("no dot: first six") << "阿卜杜热合曼江" << OptionalText("阿卜杜热合曼");
        QTest::newRow("two dots in a row end the run") << "张··三丰" << OptionalText("三丰");
    }
    void dots() {
        QFETCH(QString, text);
        QFETCH(OptionalText, name);
        QCOMPARE(RosterOcrService::cleanName(text), name);
    }

    // A leading numeral is numbering only when a separator or a space follows it; otherwise
    // it is part of the name.
    void leadingNumerals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalText>("name");
        QTest::newRow("百里守约") << "百里守约" << OptionalText("百里守约");
        QTest::newRow("一帆") << "一帆" << OptionalText("一帆");
        QTest::newRow("numbered 一帆") << "3. 一帆" << OptionalText("一帆");
        QTest::newRow("numbered 百里守约") << "（12）百里守约" << OptionalText("百里守约");
        QTest::newRow("九方晴") << "九方晴" << OptionalText("九方晴");
        QTest::newRow("numeral and space") << "十 王芳" << OptionalText("王芳");
        QTest::newRow("numeral and space, one left") << "一 帆" << OptionalText();
    }
    void leadingNumerals() {
        QFETCH(QString, text);
        QFETCH(OptionalText, name);
        QCOMPARE(RosterOcrService::cleanName(text), name);
    }

    // Heading words reject a candidate wherever they stand; weekdays and grades, which real
    // names hold too, only when they are the whole candidate; 班 anywhere but first.
    void headingWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalText>("name");
        const OptionalText none;
        // Names that must survive.
        for (const char* name :
             {"周一鸣", "周三丰", "周日新", "高一鸣", "高三立", "初一晴", "班婕", "王初二"})
            QTest::newRow(name) << QString::fromUtf8(name) << OptionalText(QString::fromUtf8(name));
        // Headings, titles and footers that must not.
        for (const char* text : {"初一（3）班学生名单",
                                 "初一",
                                 "初二",
                                 "初三",
                                 "高一",
                                 "高三",
                                 "周一",
                                 "周日",
                                 "：（5）班学生名册",
                                 "班学生名册",
                                 "学生名册",
                                 "花名册",
                                 "七年级",
                                 "九年级学生",
                                 "三班",
                                 "二班名单",
                                 "班长",
                                 "班级",
                                 "姓名",
                                 "序号",
                                 "王老师",
                                 "合计",
                                 "班主任：李老师",
                                 "星期一值日",
                                 "学号 姓名",
                                 "制表日期"})
            QTest::newRow(text) << QString::fromUtf8(text) << none;
    }
    void headingWords() {
        QFETCH(QString, text);
        QFETCH(OptionalText, name);
        QCOMPARE(RosterOcrService::cleanName(text), name);
    }

    void extractClassCode_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<OptionalText>("code");
        const OptionalText none;
        QTest::newRow("初一（3）班") << QStringList{"初一（3）班"} << OptionalText("73");
        QTest::newRow("七年级3班") << QStringList{"七年级3班"} << OptionalText("73");
        QTest::newRow("八年级二班") << QStringList{"八年级二班"} << OptionalText("82");
        QTest::newRow("7.3班") << QStringList{"7.3班"} << OptionalText("73");
        QTest::newRow("年级 7—3") << QStringList{"年级 7—3"} << OptionalText("73");
        QTest::newRow("十二班 alone") << QStringList{"十二班"} << none;
        QTest::newRow("初三 with ASCII parentheses")
            << QStringList{"实验中学初三(5)班名单"} << OptionalText("95");
        QTest::newRow("white space removed")
            << QStringList{" 初 二 （ 7 ） 班 "} << OptionalText("87");
        QTest::newRow("grade with parenthesised class")
            << QStringList{"九年级（2）班学生名单"} << OptionalText("92");
        QTest::newRow("hyphen") << QStringList{"7-3班"} << OptionalText("73");
        QTest::newRow("初 without a class, then the grade form")
            << QStringList{"初一7年级3班"} << OptionalText("73");
        QTest::newRow("dotted class of two digits") << QStringList{"7.10班"} << none;
        QTest::newRow("dotted without 班 or 年级") << QStringList{"电话 7-3"} << none;
        // Class codes name grades and classes 1 to 9 only (初一 to 初三 are 7 to 9).
        QTest::newRow("七年级12班") << QStringList{"七年级12班"} << none;
        QTest::newRow("初一(12)班") << QStringList{"初一(12)班"} << none;
        QTest::newRow("初一十二班") << QStringList{"初一十二班"} << none;
        QTest::newRow("2023级3班") << QStringList{"2023级3班"} << none;
        QTest::newRow("2027级7班") << QStringList{"2027级7班"} << none;
        QTest::newRow("高一(3)班") << QStringList{"高一(3)班"} << none;
        QTest::newRow("三年级2班") << QStringList{"三年级2班"} << OptionalText("32");
        QTest::newRow("17.3班") << QStringList{"17.3班"} << none;
        QTest::newRow("九年级3班（2023级）")
            << QStringList{"九年级3班（2023级）"} << OptionalText("93");
        QTest::newRow("a wrong code does not stop the search")
            << QStringList{"2023级3班", "初二（5）班"} << OptionalText("85");
        QTest::newRow("first heading wins")
            << QStringList{"学生名单", "", "初二（5）班", "七年级3班"} << OptionalText("85");
        QTest::newRow("no heading") << QStringList{"张三", "李四"} << none;
        QTest::newRow("no lines") << QStringList{} << none;
    }
    void extractClassCode() {
        QFETCH(QStringList, lines);
        QFETCH(OptionalText, code);
        QCOMPARE(RosterOcrService::extractClassCode(lines), code);
    }

    // Element heights set the row tolerance: 0.6 × the median height, within 16 to 120.
    void rows_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("oneRow");
        QTest::newRow("h 30, 10 apart") << 30.0 << 10.0 << true;
        QTest::newRow("h 30, 18 apart (equal is inside)") << 30.0 << 18.0 << true;
        QTest::newRow("h 30, 20 apart") << 30.0 << 20.0 << false;
        QTest::newRow("h 5, tolerance at least 16") << 5.0 << 16.0 << true;
        QTest::newRow("h 5, 17 apart") << 5.0 << 17.0 << false;
        QTest::newRow("h 400, tolerance at most 120") << 400.0 << 120.0 << true;
        QTest::newRow("h 400, 125 apart") << 400.0 << 125.0 << false;
    }
    void rows() {
        QFETCH(double, height);
        QFETCH(double, dy);
        QFETCH(bool, oneRow);
        // The right-hand name stands higher: in one row it still comes second.
        const auto result = RosterOcrService::readRoster(blocksOf({
            element("李四", 600, 500, height),
            element("张三", 100, 500 + dy, height),
        }));
        QCOMPARE(result.names,
                 oneRow ? QStringList({"张三", "李四"}) : QStringList({"李四", "张三"}));
    }

    // A row is measured from the element that opened it, so a slope does not pull rows together.
    void rowsDoNotDrift() {
        const auto result = RosterOcrService::readRoster(blocksOf({
            element("赵敏", 100, 130),
            element("王芳", 300, 100),
            element("李娜", 200, 115),
        }));
        QCOMPARE(result.names, QStringList({"李娜", "王芳", "赵敏"}));
    }

    // Two columns: without printed numbers, names at one height are read left to right before
    // the next line down; with them, in the order of the numbers. Headings, titles and
    // numbering give no names; a name printed twice is kept once, where it comes first.
    void readingOrder_data() {
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("numbered: printed order")
            << true << QStringList({"张伟", "王芳", "李娜", "刘洋", "陈静"});
        QTest::newRow("not numbered: across the rows")
            << false << QStringList({"张伟", "刘洋", "王芳", "李娜", "陈静"});
    }
    void readingOrder() {
        QFETCH(bool, numbered);
        QFETCH(QStringList, names);
        const auto number = [&](const char* printed) {
            return numbered ? QString::fromUtf8(printed) : QString();
        };
        const QList<TextBlock> blocks = blocksOf({
            element("七年级3班学生名单", 620, 60, 46),
            element("序号 姓名", 150, 200),
            element("序号 姓名", 550, 200),
            element(number("1. ") + "张伟", 150, 300),
            element(number("4. ") + "刘洋", 550, 302),
            element(number("2. ") + "王芳", 150, 360),
            element(number("5. ") + "张伟", 550, 358),
            element(number("3. ") + "李娜", 150, 420),
            element(number("6. ") + "陈静", 550, 421),
            element("合计：6人", 150, 500),
        });
        const auto result = RosterOcrService::readRoster(blocks);
        QCOMPARE(result.names, names);
        QCOMPARE(result.classCode, OptionalText("73"));
        QCOMPARE(result.elementCount, 10);
        QCOMPARE(result.rawText.split('\n').size(), 10);
        QVERIFY(result.rawText.startsWith("七年级3班学生名单\n序号 姓名\n"));
        QVERIFY(!result.error);
    }

    // Names go in the order of their printed numbers when at least 80 % of them carry one,
    // numbers in front of the name or in a cell of their own to its left; a name whose number
    // was not read follows the numbered name above it in its column.
    void printedOrder_data() {
        QTest::addColumn<QStringList>("left");   // column at x 150, rows 60 px apart
        QTest::addColumn<QStringList>("right");  // column at x 550
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all numbered, with gaps in the numbers")
            << QStringList({"1.张伟", "2.王芳", "5.李娜"})
            << QStringList({"8.刘洋", "9.陈静", "12.赵敏"})
            << QStringList({"张伟", "王芳", "李娜", "刘洋", "陈静", "赵敏"});
        QTest::newRow("Chinese numerals")
            << QStringList({"一、张伟", "二、王芳", "三、李娜"})
            << QStringList({"四、刘洋", "五、陈静", "十一、赵敏"})
            << QStringList({"张伟", "王芳", "李娜", "刘洋", "陈静", "赵敏"});
        QTest::newRow("numbering with dots")
            << QStringList({"1·张伟", "2·王芳", "3·李娜"})
            << QStringList({"4·刘洋", "5·陈静", "6·赵敏"})
            << QStringList({"张伟", "王芳", "李娜", "刘洋", "陈静", "赵敏"});
        QTest::newRow("5 of 6 numbered: the unread one follows its column")
            << QStringList({"1.张伟", "2.王芳", "3.李娜"})
            << QStringList({"4.刘洋", "l.陈静", "6.赵敏"})
            << QStringList({"张伟", "王芳", "李娜", "刘洋", "陈静", "赵敏"});
        QTest::newRow("4 of 6 numbered: across the rows")
            << QStringList({"1.张伟", "王芳", "3.李娜"})
            << QStringList({"4.刘洋", "陈静", "6.赵敏"})
            << QStringList({"张伟", "刘洋", "王芳", "陈静", "李娜", "赵敏"});
        QTest::newRow("numbers out of order on the page")
            << QStringList({"3.张伟", "1.王芳", "2.李娜"})
            << QStringList({"6.刘洋", "5.陈静", "4.赵敏"})
            << QStringList({"王芳", "李娜", "张伟", "赵敏", "陈静", "刘洋"});
    }
    void printedOrder() {
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        QFETCH(QStringList, names);
        QList<TextElement> elements;
        for (int row = 0; row < left.size(); ++row) {
            elements.append(element(left[row], 150, 300 + row * 60));
            elements.append(element(right[row], 550, 300 + row * 60));
        }
        QCOMPARE(RosterOcrService::readRoster(blocksOf(elements)).names, names);
    }

    // A table with the numbers in a column of their own: each number belongs to the name
    // right of it, not to a name further along the row.
    void numbersInCellsOfTheirOwn() {
        const auto result = RosterOcrService::readRoster(blocksOf({
            element("1", 100, 300, 30, 30),
            element("张伟", 200, 300),
            element("3", 500, 300, 30, 30),
            element("刘洋", 600, 300),
            element("2", 100, 360, 30, 30),
            element("王芳", 200, 360),
            element("4", 500, 360, 30, 30),
            element("男", 600, 360, 30, 30),
            element("陈静", 800, 360),
        }));
        // 陈静 has no number of its own: 3 of 4 names are numbered (75 %), so rows run across.
        QCOMPARE(result.names, QStringList({"张伟", "刘洋", "王芳", "陈静"}));
        const auto numbered = RosterOcrService::readRoster(blocksOf({
            element("1", 100, 300, 30, 30),
            element("张伟", 200, 300),
            element("3", 500, 300, 30, 30),
            element("刘洋", 600, 300),
            element("2", 100, 360, 30, 30),
            element("王芳", 200, 360),
            element("4", 500, 360, 30, 30),
            element("陈静", 600, 360),
        }));
        QCOMPARE(numbered.names, QStringList({"张伟", "王芳", "刘洋", "陈静"}));
    }

    // Two-character names printed with wide spacing arrive as two one-character elements:
    // they are joined when the gap is at most about two character widths.
    void wideGaps_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<double>("gap");  // between the boxes, in box heights (30 px)
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one width") << QStringList({"张", "三"}) << 1.0 << QStringList({"张三"});
        QTest::newRow("two widths") << QStringList({"张", "三"}) << 2.0 << QStringList({"张三"});
        QTest::newRow("three widths") << QStringList({"张", "三"}) << 3.0 << QStringList();
        QTest::newRow("numbered") << QStringList({"12. 张", "三"}) << 1.5 << QStringList({"张三"});
        QTest::newRow("three characters")
            << QStringList({"欧", "阳", "娜"}) << 1.5 << QStringList({"欧阳娜"});
        QTest::newRow("a name and a lone character stay apart")
            << QStringList({"张三", "男"}) << 1.0 << QStringList({"张三"});
        QTest::newRow("a numbered character is not joined on")
            << QStringList({"张", "2.三"}) << 1.0 << QStringList();
    }
    void wideGaps() {
        QFETCH(QStringList, texts);
        QFETCH(double, gap);
        QFETCH(QStringList, names);
        QList<TextElement> elements;
        double left = 100;
        for (const QString& text : texts) {
            const double width = 30.0 * text.size();
            elements.append(element(text, left + width / 2, 300, 30, width));
            left += width + gap * 30;
        }
        // A line of its own under them shows the fallback is not what found the name.
        elements.append(element("合计", 100, 400));
        QCOMPARE(RosterOcrService::readRoster(blocksOf(elements)).names, names);
    }

    // Each name carries the lowest score of its own characters, not of its numbering; names
    // joined across wide gaps take the lowest of both pieces; without scores a name counts as
    // read well.
    void lowestScores_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<QList<float>>>("scores");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("lowest");
        QTest::newRow("numbering read badly, name well")
            << QStringList{"12. 张三"} << QList<QList<float>>{{0.3f, 0.9f, 0.2f, 0.9f, 0.95f, 0.7f}}
            << QStringList{"张三"} << QList<double>{0.7};
        QTest::newRow("a doubtful character")
            << QStringList{"1.李翀宇"} << QList<QList<float>>{{0.99f, 0.99f, 0.98f, 0.41f, 0.97f}}
            << QStringList{"李翀宇"} << QList<double>{0.41};
        QTest::newRow("wide gap") << QStringList{"张", "三"} << QList<QList<float>>{{0.9f}, {0.45f}}
                                  << QStringList{"张三"} << QList<double>{0.45};
        QTest::newRow("no scores") << QStringList{"王芳"} << QList<QList<float>>{{}}
                                   << QStringList{"王芳"} << QList<double>{1.0};
        QTest::newRow("a name twice: the first one's")
            << QStringList{"王芳", "王芳"} << QList<QList<float>>{{0.9f, 0.8f}, {0.5f, 0.5f}}
            << QStringList{"王芳"} << QList<double>{0.8};
    }
    void lowestScores() {
        QFETCH(QStringList, texts);
        QFETCH(QList<QList<float>>, scores);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, lowest);
        QList<TextElement> elements;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // One row, 20 px apart; two identical texts go on rows of their own.
            const bool twice = texts.count(texts[i]) > 1;
            TextElement e = element(texts[i], 100 + (twice ? 0 : i * 50.0),
                                    300 + (twice ? i * 60.0 : 0), 30, 30.0 * texts[i].size());
            e.characterScores = scores[i];
            elements.append(e);
        }
        const auto result = RosterOcrService::readRoster(blocksOf(elements));
        QCOMPARE(result.names, names);
        QCOMPARE(result.lowestScores.size(), lowest.size());
        for (qsizetype i = 0; i < lowest.size(); ++i)
            QVERIFY2(std::abs(result.lowestScores[i] - lowest[i]) < 1e-6,
                     qPrintable(QString::number(result.lowestScores[i])));
        QCOMPARE(result.isDoubtful(0), lowest[0] < quorvel::OcrRosterResult::kDoubtfulScore);
    }

    // A heading the detector cut in two gives its class code from its row, and neither piece
    // is a name.
    void splitHeading() {
        const auto result = RosterOcrService::readRoster(blocksOf({
            element("初二", 300, 60, 46),
            element("：（5）班学生名册", 700, 62, 46, 400),
            element("1. 张伟", 150, 300),
            element("2. 王芳", 150, 360),
        }));
        QCOMPARE(result.classCode, OptionalText("85"));
        QCOMPARE(result.names, QStringList({"张伟", "王芳"}));
    }

    // Elements of one character each, too far apart to be one name, give no names of their own:
    // the names then come from the runs of Chinese characters in every line text, in line order.
    void singleCharacterFallback() {
        QList<TextBlock> blocks;
        const QStringList lines{"1.张三 2.李四", "3.王五 4.张三"};
        for (int l = 0; l < lines.size(); ++l) {
            TextLine line{lines[l], TextRect{0, l * 40.0, 400, l * 40.0 + 30}, {}};
            for (int c = 0; c < lines[l].size(); ++c)
                line.elements.append(
                    element(lines[l].mid(c, 1), 20 + c * 100, l * 40 + 15, 30, 20));
            blocks.append(TextBlock{{line}});
        }
        const auto result = RosterOcrService::readRoster(blocks);
        QCOMPARE(result.names, QStringList({"张三", "李四", "王五"}));
        QCOMPARE(result.elementCount, int(lines[0].size() + lines[1].size()));
    }

    // The fallback is only for pages that gave no name at all.
    void noFallbackWhenRowsGaveNames() {
        QList<TextBlock> blocks = blocksOf({element("张三", 100, 100)});
        blocks.append(TextBlock{{TextLine{"李四", {}, {}}}});  // a line without elements
        QCOMPARE(RosterOcrService::readRoster(blocks).names, QStringList({"张三"}));
    }

    void emptyRecognition() {
        const auto result = RosterOcrService::readRoster({});
        QVERIFY(result.names.isEmpty());
        QVERIFY(!result.classCode);
        QCOMPARE(result.rawText, QString());
        QCOMPARE(result.elementCount, 0);
        QVERIFY(!result.error);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestRosterOcrRules)
#include "tst_roster_ocr_rules.moc"
