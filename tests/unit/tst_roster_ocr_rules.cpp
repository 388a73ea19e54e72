// The roster reading rules after the recognizer: names from element texts, class codes from
// headings, rows, reading order, duplicates and the fallback to runs of Chinese characters.
#include <QTest>

#include "sandbox.h"
#include "services/roster_ocr_service.h"

using quorvel::RosterOcrService;
using quorvel::TextBlock;
using quorvel::TextElement;
using quorvel::TextLine;
using quorvel::TextRect;

namespace {

using OptionalText = std::optional<QString>;

// One element of `height` pixels centred at (x, y).
TextElement element(const QString& text, double x, double y, double height = 30) {
    return {text, TextRect{x - 40, y - height / 2, x + 40, y + height / 2}};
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
        QTest::newRow("full-width digits and colon") << "１２：赵六" << OptionalText("赵六");
        QTest::newRow("full-width stop, spaces around") << "  07．孙七  " << OptionalText("孙七");
        QTest::newRow("three characters") << "12.张三丰" << OptionalText("张三丰");
        QTest::newRow("first run of the text") << "王五 男 13岁" << OptionalText("王五");
        QTest::newRow("middle dot joins") << "买买提·艾力" << OptionalText("买买提·艾力");
        QTest::newRow("longer run, first six") << "阿卜杜热合曼江" << OptionalText("阿卜杜热合曼");
        QTest::newRow("two alike is a name") << "丽丽" << OptionalText("丽丽");
        QTest::newRow("four characters") << "欧阳娜娜" << OptionalText("欧阳娜娜");
        QTest::newRow("column title 姓名") << "姓名" << none;
        QTest::newRow("column title 序号") << "序号" << none;
        QTest::newRow("teacher") << "王老师" << none;
        QTest::newRow("total") << "合计" << none;
        QTest::newRow("stop word inside") << "班主任：李老师" << none;
        QTest::newRow("weekday") << "星期一值日" << none;
        QTest::newRow("three alike") << "哈哈哈" << none;
        QTest::newRow("leading numeral eaten") << "一帆" << none;
        QTest::newRow("one character") << "3. 张" << none;
        QTest::newRow("no Chinese") << "Zhang San" << none;
        QTest::newRow("numbering only") << "（12）" << none;
        QTest::newRow("empty") << "" << none;
    }
    void cleanName() {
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

    // Three columns: names at one height are read left to right before the next line down;
    // headings, titles and numbering give no names; a name printed twice is kept once.
    void readingOrder() {
        const QList<TextBlock> blocks = blocksOf({
            element("七年级3班学生名单", 620, 60, 46),
            element("序号 姓名", 150, 200),
            element("序号 姓名", 550, 200),
            element("1. 张伟", 150, 300),
            element("4. 刘洋", 550, 302),
            element("2. 王芳", 150, 360),
            element("5. 张伟", 550, 358),
            element("3. 李娜", 150, 420),
            element("6. 陈静", 550, 421),
            element("合计：6人", 150, 500),
        });
        const auto result = RosterOcrService::readRoster(blocks);
        QCOMPARE(result.names, QStringList({"张伟", "刘洋", "王芳", "李娜", "陈静"}));
        QCOMPARE(result.classCode, OptionalText("73"));
        QCOMPARE(result.elementCount, 10);
        QCOMPARE(result.rawText.split('\n').size(), 10);
        QVERIFY(result.rawText.startsWith("七年级3班学生名单\n序号 姓名\n"));
        QVERIFY(!result.error);
    }

    // Elements of one character each give no names of their own: the names then come from
    // the runs of Chinese characters in every line text, in line order.
    void singleCharacterFallback() {
        QList<TextBlock> blocks;
        const QStringList lines{"1.张三 2.李四", "3.王五 4.张三"};
        for (int l = 0; l < lines.size(); ++l) {
            TextLine line{lines[l], TextRect{0, l * 40.0, 400, l * 40.0 + 30}, {}};
            for (int c = 0; c < lines[l].size(); ++c)
                line.elements.append(element(lines[l].mid(c, 1), 20 + c * 30, l * 40 + 15));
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
