/*
 * Reads a grade and a class out of Chinese school text and joins them into a two-character code,
 * grade first. Numerals and ASCII digits both end up as '1' to '9', and the junior grades 初一 to 初三
 * become 7 to 9. headingClassCode() tries its patterns from the most explicit to the loosest,
 * while legacyClassCode() takes grade and class as separate texts.
 */
#include "roster/class_code_grammar.h"

#include <QRegularExpression>

namespace quorvel {

namespace {

// The order carries the value: 三 has index 2, and '1' + 2 gives '3'.
const QString kNumerals = QStringLiteral("一二三四五六七八九");

// An ASCII digit never stands right after another, a numeral never after 十, 百, 千 or 零
// (12 and 十二 are no digits), and a grade never after 高 (高一 is a senior grade).
#define DIGIT "(?:(?<![0-9])[1-9]|(?<![十百千零])[一二三四五六七八九])"
#define GRADE "(?<!高)" DIGIT

const QRegularExpression& juniorGrade() {
    static const QRegularExpression re(QStringLiteral("初([一二三])"));
    return re;
}

const QRegularExpression& juniorClass() {
    // A two-digit class finds no match: in "初一12班" the 1 is not followed by 班, and the 2 stands
    // right after a digit.
    static const QRegularExpression re(QStringLiteral("[(（]?(" DIGIT ")[)）]?班"));
    return re;
}

// The grade marked as one (年级, 年) or the class bracketed: "12班" is class 12, not grade 1
// class 2.
const QRegularExpression& gradeAndClass() {
    static const QRegularExpression re(QStringLiteral(
        "(" GRADE ")(?:年级|年|级)[(（．.、\\-]?(" DIGIT ")[)）]?班|(" GRADE ")[(（](" DIGIT ")[)）]班"));
    return re;
}

const QRegularExpression& dotted() {
    // The look-arounds keep longer numbers out: "3.2" matches, "12.3" and "3.12" do not.
    static const QRegularExpression re(
        QStringLiteral("(?<![0-9])([1-9])[\\.．、\\-—]([1-9])(?![0-9])"));
    return re;
}

QChar firstDigit(const QString& text) {
    for (QChar c : text)
        if (QChar d = classDigit(c); !d.isNull())
            return d;
    return {};
}

}  // namespace

QString classDigitPattern() { return QStringLiteral(DIGIT); }

QChar classDigit(QChar character) {
    if (character >= QLatin1Char('1') && character <= QLatin1Char('9'))
        return character;
    const qsizetype index = kNumerals.indexOf(character);
    return index < 0 ? QChar() : QChar(QLatin1Char(char('1' + index)));
}

// Both arguments must be characters that classDigit() accepts; a null QChar would enter the string
// as a character of its own.
QString classCode(QChar grade, QChar klass) { return QString(classDigit(grade)) + classDigit(klass); }

QChar juniorGradeDigit(QChar year) {
    // Only the first three numerals count: 二 has index 1 and becomes '8', while 四 gives null.
    const qsizetype index = QStringView(kNumerals).left(3).indexOf(year);
    return index < 0 ? QChar() : QChar(QLatin1Char(char('7' + index)));
}

QString legacyClassCode(const QString& grade, const QString& className) {
    QChar gradeDigit;
    // Stopping one short of the end keeps grade[i + 1] in range. "初二" with "3班" gives "83";
    // without a junior grade the first digit found is used.
    for (qsizetype i = 0; i + 1 < grade.size() && gradeDigit.isNull(); ++i)
        if (grade[i] == QChar(0x521D) /* 初 */)
            gradeDigit = juniorGradeDigit(grade[i + 1]);
    if (gradeDigit.isNull())
        gradeDigit = firstDigit(grade);
    const QChar classDigitFound = firstDigit(className);
    if (gradeDigit.isNull() || classDigitFound.isNull())
        return {};
    return QString(gradeDigit) + classDigitFound;
}

std::optional<QString> headingClassCode(const QString& line) {
    // Tried first so that 初 raises the grade: "初二(3)班" gives "83". If either half is missing, the
    // patterns below still get their turn.
    if (const QRegularExpressionMatch grade = juniorGrade().match(line); grade.hasMatch())
        if (const QRegularExpressionMatch cls = juniorClass().match(line); cls.hasMatch())
            return QString(juniorGradeDigit(grade.captured(1).front())) + classDigit(cls.captured(1).front());
    if (line.contains(u'班'))
        if (const QRegularExpressionMatch both = gradeAndClass().match(line); both.hasMatch()) {
            // Groups 1 and 2 belong to the marked form, 3 and 4 to the bracketed one, and a group
            // that took no part starts at -1. "三年级2班" and "3(2)班" both give "32".
            const bool marked = both.capturedStart(1) >= 0;
            return classCode(both.captured(marked ? 1 : 3).front(), both.captured(marked ? 2 : 4).front());
        }
    // A bare pair such as "3.2" could be any number, so it counts only on a line that also holds 班
    // or 年级.
    if (line.contains(u'班') || line.contains(QStringLiteral("年级")))
        if (const QRegularExpressionMatch pair = dotted().match(line); pair.hasMatch())
            return pair.captured(1) + pair.captured(2);
    return std::nullopt;
}

}  // namespace quorvel
