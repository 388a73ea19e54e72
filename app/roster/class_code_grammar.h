#pragma once
// The class code's grammar: two digits, grade then class, each 1 to 9. A digit is written as
// an ASCII 1–9 or as one of the numerals 一 to 九, never as part of a longer number (12, 十二);
// 初一, 初二 and 初三 are grades 7, 8 and 9. Shared by the roster file's records written
// before class codes existed, the class cells of an imported list and the headings of a
// photographed page. Pure functions, safe on any thread.
#include <QChar>
#include <QString>
#include <optional>

namespace quorvel {

// A regular-expression group matching one digit character that is no part of a longer number.
QString classDigitPattern();

// The ASCII digit '1'–'9' that an ASCII digit or a numeral 一 … 九 stands for; null otherwise.
QChar classDigit(QChar character);

// The code of two digit characters (ASCII or numerals): "七", "3" give "73".
QString classCode(QChar grade, QChar klass);

// The grade digit of 初一, 初二, 初三 ('7', '8', '9') from the numeral after 初; null otherwise.
QChar juniorGradeDigit(QChar year);

// The code of the grade and class texts of roster records written before class codes existed:
// the grade of the first 初一…初三, else of the grade text's first digit, and the class text's
// first digit; "" when either is missing.
QString legacyClassCode(const QString& grade, const QString& className);

// The code a heading line (white space removed) names: 初一（3）班, 七年级3班, 1年级2班,
// 9（2）班, 7.3班 or 年级 7—3. Nothing for a line that names no class that way, for
// classes or grades of two digits, years (2023级) and senior grades (高一).
std::optional<QString> headingClassCode(const QString& line);

}  // namespace quorvel
