#pragma once
// The check sheet of one class: an A4 PDF on which the class teacher confirms that every face
// belongs to the name under it. A title with the school year, the class and the date; the
// class's students in the order given (roster order), each in a cell with the photo as saved
// (embedded at its own resolution), or an empty frame marked "未拍"; number, name and 学号
// as text; an amber frame and the failed checks where the photo's report failed; page numbers
// and "班主任签字：________" on every page (class_sheet/class_sheet_layout.h).
//
// Reads the photos from disk and paints with Qt's PDF writer: safe on any thread (one call
// per thread), best off the UI thread.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include "class_sheet/photo_day_status.h"

namespace quorvel {

// "2026—2027学年": a school year starts in September.
QString schoolYearOf(const QDate& date);

// The whole PDF file. `entries` are the class's, in roster order.
QByteArray classSheetPdf(const QList<PhotoDayEntry>& entries, const QString& classCode,
                         const QDate& date);

}  // namespace quorvel
