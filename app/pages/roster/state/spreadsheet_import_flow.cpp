/*
 * Keeps the place in a list of imported batches while they are proof-read in turn. current(),
 * names() and studentIds() describe the batch at the position; one call of saved() or skipped()
 * per batch moves it on by one, until finished() turns true and summary() can report the totals.
 */
#include "pages/roster/state/spreadsheet_import_flow.h"

#include "core/off_thread.h"
#include "roster/import/roster_import.h"

namespace quorvel {

QCoro::Task<RosterImport> SpreadsheetImportFlow::read(QString path) {
    QCoro::Task<RosterImport> reading = runOffThread([path] { return importRoster(path); });
    co_return co_await reading;
}

SpreadsheetImportFlow::SpreadsheetImportFlow(RosterImport imported)
    : m_batches(std::move(imported.batches)), m_skippedCells(imported.skippedCells) {}

QStringList SpreadsheetImportFlow::names() const {
    QStringList names;
    for (const ImportedStudent& student : current().students) names << student.name;
    return names;
}

QStringList SpreadsheetImportFlow::studentIds() const {
    QStringList ids;
    // An absent 学号 becomes an empty entry, so the same index here and in names() means the same
    // student.
    for (const ImportedStudent& student : current().students)
        ids << student.studentId.value_or(QString());
    return ids;
}

QString SpreadsheetImportFlow::reviewTitle() const {
    if (m_batches.size() < 2)
        return QStringLiteral("校对名单");
    return QStringLiteral("校对名单 · 第 %1/%2 批").arg(m_position + 1).arg(m_batches.size());
}

void SpreadsheetImportFlow::saved(int added) {
    // Past the last batch there is nothing to count, so the totals and the position stay as they
    // are.
    if (finished())
        return;
    m_added += added;
    ++m_position;
}

void SpreadsheetImportFlow::skipped() {
    if (finished())
        return;
    ++m_skipped;
    ++m_position;
}

QString SpreadsheetImportFlow::summary() const {
    if (m_added == 0)
        return {};
    QString text = QStringLiteral("已新增 %1 人，序号自动顺延").arg(m_added);
    if (m_skipped > 0)
        text += QStringLiteral("；跳过 %1 批").arg(m_skipped);
    if (m_skippedCells > 0)
        text += QStringLiteral("；姓名列中 %1 格不是姓名，未导入").arg(m_skippedCells);
    return text;
}

}  // namespace quorvel
