/*
 * Turns loosely written class cells into a two-digit code, and a code back into the name used on
 * paper. White space goes first; then the class cell is tried alone, and only if that gives no
 * code is it read together with the grade cell. Patterns must match the whole cell, so a text that
 * fits none of them ends as an empty code.
 */
#include "roster/class_code_text.h"

#include <QRegularExpression>

#include "roster/class_code_grammar.h"
#include "core/white_space.h"

namespace quorvel {

namespace {

const QString kDigit = classDigitPattern();

// The pattern is not grouped here, so an alternation at its top level would escape one of the
// anchors: keep alternatives inside parentheses.
QRegularExpression whole(const QString& pattern) {
    return QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"));
}

}  // namespace

QString classCodeFromText(const QString& gradeText, const QString& classText) {
    static const QRegularExpression twoDigits = whole(QStringLiteral("[1-9]{2}"));
    // In one text the grade must be marked (初一, 7年级, 七年) or the class bracketed
    // (7(1)班): "12班" is class 12 of some grade, not grade 1 class 2.
    static const QRegularExpression markedGrade =
        whole(QStringLiteral("(初[一二三]|%1(?:年级|年))[(（]?(%1)[)）]?班?").arg(kDigit));
    static const QRegularExpression bracketedClass =
        whole(QStringLiteral("(%1)[(（](%1)[)）]班?").arg(kDigit));
    // A grade cell and a class cell of their own.
    static const QRegularExpression grade =
        whole(QStringLiteral("(初[一二三]|%1)(?:年级|年)?").arg(kDigit));
    static const QRegularExpression klass =
        whole(QStringLiteral("[(（]?(%1)[)）]?班?").arg(kDigit));

    const QString g = withoutWhiteSpace(gradeText);
    const QString c = withoutWhiteSpace(classText);
    if (twoDigits.match(c).hasMatch())
        return c;
    // A class cell that names its grade wins over the grade cell: 八年级 beside 7(1)班 gives "71".
    for (const QRegularExpression* both : {&markedGrade, &bracketedClass})
        if (const QRegularExpressionMatch m = both->match(c); m.hasMatch())
            return legacyClassCode(m.captured(1), m.captured(2));
    const QRegularExpressionMatch gm = grade.match(g);
    const QRegularExpressionMatch cm = klass.match(c);
    if (gm.hasMatch() && cm.hasMatch())
        return legacyClassCode(gm.captured(1), cm.captured(1));
    return {};
}

QString className(const QString& classCode) {
    static const QRegularExpression code = whole(QStringLiteral("[1-9]{2}"));
    if (!code.match(classCode).hasMatch())
        return QStringLiteral("未分班");
    static const QString numerals = QStringLiteral("一二三四五六七八九");
    // The check above keeps the index within 0 to 8: "72" takes numerals.at(6), which is 七.
    return numerals.at(classCode.at(0).digitValue() - 1) + QStringLiteral("年级（") + classCode.at(1) +
           QStringLiteral("）班");
}

}  // namespace quorvel
