/*
 * Turns photo-day entries into rows of cells and, for the CSV file, into bytes. statusTable groups
 * the entries by class and fixes the column order, keeping each cell's type. statusCsv relies on
 * that type to tell text, which may need guarding against formulas, from numbers, which are
 * written as they are.
 */
#include "class_sheet/status_table.h"

#include <QStringList>
#include <algorithm>

#include "roster/class_code_text.h"

namespace quorvel {

namespace {

QString yesNo(bool yes) { return yes ? QStringLiteral("是") : QStringLiteral("否"); }

QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    // Quotes inside the field are doubled: a"b becomes "a""b".
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A text that a spreadsheet would run as a formula (a name typed or read as "=HYPERLINK(…)")
// is kept as text by a leading apostrophe, as spreadsheets themselves mark text cells.
QString spreadsheetText(const QString& text) {
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && kFormulaStarts.contains(text.front()))
        return u'\'' + text;
    return text;
}

}  // namespace

QList<StatusRow> statusTable(const QList<PhotoDayEntry>& entries) {
    // The header's eight titles must stay in step with the cells appended for each student below.
    QList<StatusRow> table{{QStringLiteral("班级"), QStringLiteral("序号"), QStringLiteral("姓名"),
                            QStringLiteral("学号"), QStringLiteral("已拍照"),
                            QStringLiteral("照片文件"), QStringLiteral("检查通过"),
                            QStringLiteral("未通过项")}};
    QList<Student> students;
    for (const PhotoDayEntry& entry : entries)
        students.append(entry.student);
    for (const QString& code : classCodesOf(students)) {
        // Pointers into `entries` are sorted instead of copies of the entries with their reports;
        // they stay valid because the list is not changed here.
        QList<const PhotoDayEntry*> inClass;
        for (const PhotoDayEntry& entry : entries)
            if (entry.student.classCode == code)
                inClass.append(&entry);
        std::stable_sort(inClass.begin(), inClass.end(), [](const auto* a, const auto* b) {
            return a->student.seq < b->student.seq;
        });
        for (const PhotoDayEntry* entry : inClass) {
            const std::optional<bool> passed = entry->checksPassed();
            // Grouping uses the raw class code and the row shows className's text for it. The seq
            // stays a number so that the workbook can store it as one.
            table.append({className(code), entry->student.seq, entry->student.name,
                          entry->student.studentId.value_or(QString()), yesNo(entry->photographed()),
                          entry->photoFile(), passed ? yesNo(*passed) : QStringLiteral("—"),
                          entry->failedChecks().join(QStringLiteral("、"))});
        }
    }
    return table;
}

QByteArray statusCsv(const QList<StatusRow>& table) {
    QString text;
    for (const StatusRow& row : table) {
        QStringList fields;
        // The apostrophe goes on before the quoting, so it ends up inside the quotes: =A,1 becomes
        // "'=A,1". In the other order a quoted field would begin with a quote mark and the formula
        // test would miss it.
        for (const QVariant& cell : row)
            fields << csvField(cell.typeId() == QMetaType::QString ? spreadsheetText(cell.toString())
                                                                   : cell.toString());
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

}  // namespace quorvel
