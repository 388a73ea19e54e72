// One class-code grammar for every way a class reaches the station: a heading of a
// photographed page, a class cell of an imported list (alone or beside a grade cell) and the
// grade and class texts of an old roster record. Grades and classes 1 to 9, 初一 to 初三 as 7
// to 9; two-digit classes, years and senior grades give no code.
#include <QTest>

#include "roster/class_code_grammar.h"
#include "roster/class_code_text.h"
#include "sandbox.h"

using namespace quorvel;

class TestClassCodeGrammar : public QObject {
    Q_OBJECT
private slots:
    void everyWayReadsTheSameCode_data();
    void everyWayReadsTheSameCode();
};

void TestClassCodeGrammar::everyWayReadsTheSameCode_data() {
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("code");  // "" for none
    const QString numerals = QStringLiteral("一二三四五六七八九");
    for (int g = 1; g <= 9; ++g) {
        const QString n = numerals.mid(g - 1, 1);
        const QString c = QString::number(g % 9 + 1);  // a class other than the grade
        const QString code = QString::number(g) + c;
        QTest::addRow("%d年级%s班", g, qPrintable(c)) << QString::number(g) + "年级" << c + "班" << code;
        QTest::addRow("%s年级%s班", qPrintable(n), qPrintable(numerals.mid(c.toInt() - 1, 1)))
            << n + "年级" << numerals.mid(c.toInt() - 1, 1) + "班" << code;
        QTest::addRow("%s年（%s）班", qPrintable(n), qPrintable(c)) << n + "年" << "（" + c + "）班" << code;
        QTest::addRow("%s(%s)班", qPrintable(n), qPrintable(c)) << n << "(" + c + ")班" << code;
    }
    QTest::newRow("初一（3）班") << "初一" << "（3）班" << "73";
    QTest::newRow("初二5班") << "初二" << "5班" << "85";
    QTest::newRow("初三(二)班") << "初三" << "(二)班" << "92";
    QTest::newRow("高一(3)班") << "高一" << "(3)班" << "";
    QTest::newRow("十二年级1班") << "十二年级" << "1班" << "";
    QTest::newRow("七年级12班") << "七年级" << "12班" << "";
    QTest::newRow("七年级十二班") << "七年级" << "十二班" << "";
    QTest::newRow("2023级3班") << "2023级" << "3班" << "";
}

void TestClassCodeGrammar::everyWayReadsTheSameCode() {
    QFETCH(QString, grade);
    QFETCH(QString, klass);
    QFETCH(QString, code);
    QCOMPARE(headingClassCode(grade + klass).value_or(QString()), code);
    QCOMPARE(headingClassCode("实验学校" + grade + klass + "学生名单").value_or(QString()), code);
    QCOMPARE(classCodeFromText(QString(), grade + klass), code);
    QCOMPARE(classCodeFromText(grade, klass), code);
    // Old records were read loosely (the first digit of each text): only the sound ones are
    // compared.
    if (!code.isEmpty())
        QCOMPARE(legacyClassCode(grade, klass), code);
}

QUORVEL_TEST_GUILESS_MAIN(TestClassCodeGrammar)
#include "tst_class_code_grammar.moc"
