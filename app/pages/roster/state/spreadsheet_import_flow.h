#pragma once
// Adding a class list from a spreadsheet, without widgets: the file is read off the UI thread
// into one batch per class code, and the batches are proof-read one after another on the
// review screen. The operator saves a batch or leaves its review, which skips it; the flow
// then moves to the next. At the end it sums up what was added. UI thread only.
#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QStringList>

#include "models/import_batch.h"

namespace quorvel {

class SpreadsheetImportFlow {
public:
    // Reads the .xlsx or .csv file on the thread pool. Throws std::runtime_error with the
    // operator text when it cannot be imported; nothing is changed then.
    static QCoro::Task<RosterImport> read(QString path);

    explicit SpreadsheetImportFlow(RosterImport imported);

    int batchCount() const { return int(m_batches.size()); }
    bool finished() const { return m_position >= m_batches.size(); }
    int position() const { return int(m_position); }  // 0-based, of the batch under review

    // The batch under review (not when finished): its names, each name's 学号 ("" when the
    // file has none for it), its class code ("" when the file gives none).
    const ImportBatch& current() const { return m_batches[m_position]; }
    QStringList names() const;
    QStringList studentIds() const;
    // "校对名单", or with several batches "校对名单 · 第 2/3 批".
    QString reviewTitle() const;

    // The batch under review was saved with `added` students / its review was left.
    void saved(int added);
    void skipped();

    int added() const { return m_added; }
    int skippedCount() const { return m_skipped; }
    // "已新增 12 人，序号自动顺延", with "；跳过 1 批" when batches were skipped and "；姓名列中
    // 3 格不是姓名，未导入" when the file's name column held truth values, errors or numbers;
    // "" when nothing was added.
    QString summary() const;

private:
    QList<ImportBatch> m_batches;
    qsizetype m_position = 0;
    int m_added = 0;
    int m_skipped = 0;
    int m_skippedCells = 0;
};

}  // namespace quorvel
