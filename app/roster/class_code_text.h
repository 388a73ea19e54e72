#pragma once
// The two-digit class code (grade then class, each 1–9) that a class list's cells give.
// Pure functions, safe on any thread.
#include <QString>

namespace quorvel {

// From the class cell alone ("71", "7年级1班", "七年级一班", "初一(3)班", "七（2）班"), or
// from a grade cell ("七年级", "初二", "8") with a class cell ("1班", "(3)", "2"). "" when
// the texts do not name one grade and one class that way: a class code is never guessed
// ("2024级3班", "高一3班", "12班" and "10班" give "").
QString classCodeFromText(const QString& gradeText, const QString& classText);

// How a class is named on paper: "72" → "七年级（2）班", "31" → "三年级（1）班"; a code that
// is not two digits 1–9 (a legacy record without one) gives "未分班".
QString className(const QString& classCode);

}  // namespace quorvel
