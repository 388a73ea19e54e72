#pragma once
// The roster review screen without widgets: the batch's class code and name rows, their
// rules, appending the names of a further page, and saving through the store. UI thread only.
//
// The rows are the batch, in display order; their texts follow the operator's edits through
// setRowText(). A row read from a photographed page may be doubtful (recognition may have
// misread it): the mark moves with its row and goes when the operator edits the row. A row
// from a class list keeps its 学号 wherever it is moved. rowsChanged() fires when rows are
// added, removed or moved (not on edits), after the signal that says which.
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

class RosterService;
struct OcrRosterResult;

// What the screen is opened with; fixed while it is open.
struct RosterReviewParams {
    QStringList names;                 // from recognition, or empty for typing names in
    std::optional<QString> imagePath;  // the photographed roster, absent for manual input
    QString classCode;                 // found by recognition, or ""
    QString rawText;                   // the first page's recognised lines ("" for manual input)
    int elementCount = 0;              // text elements of the first page (0 for manual input)
    QList<bool> doubtful = {};         // per name: recognition may have misread it
    QStringList studentIds = {};       // each name's 学号 from a class list, "" when unknown
    QString title = {};                // the title bar's, "" for "校对名单"
};

// The end of a save attempt: the number of students added, or the short message to show.
// Per recognised name, whether it is worth a second look.
QList<bool> doubtfulNames(const OcrRosterResult& page);

struct ReviewSaveOutcome {
    std::optional<int> added;
    QString message;
    // Asked first (KnownStudents::Ask): this many rows are students the roster holds already;
    // nothing was saved.
    int known = 0;
};

// What a save does with rows whose student the roster holds already (a class imported again).
enum class KnownStudents { Ask, Skip, Add };

class RosterReviewState : public QObject {
    Q_OBJECT
public:
    // The class code starts with the given one, else the store's last saved one; one row per
    // non-blank name (the text unchanged), at least one row.
    RosterReviewState(RosterReviewParams params, RosterService& store, QObject* parent = nullptr);

    const RosterReviewParams& params() const { return m_params; }

    const QString& classCode() const { return m_classCode; }
    void setClassCode(const QString& code) { m_classCode = code; }

    const QStringList& rows() const { return m_rows; }
    // The row's 学号, "" when it has none.
    QString rowStudentId(int position) const { return m_rowIds.value(position); }
    bool rowDoubtful(int position) const { return m_doubtful.value(position); }
    int doubtfulCount() const { return int(m_doubtful.count(true)); }
    // The first doubtful row after `position` (from the top for -1), round to the first
    // again; nothing when no row is doubtful.
    std::optional<int> nextDoubtful(int position) const;
    // An edit of the row's text; a changed text is no longer doubtful. Text with line breaks
    // (a pasted column) keeps its first line here and puts each further non-blank line in a
    // new row below, the cursor going to the last of them.
    void setRowText(int position, const QString& text);
    // A new empty row at the end / below row `position` (Enter in its field); the cursor goes
    // there.
    void addRow();
    void addRowBelow(int position);
    // The row the cursor is to go to after the rows were rebuilt, once.
    std::optional<int> takeFocus();
    void removeRow(int position);
    // A row dragged from position `from` to position `to`, both counted before the move.
    void moveRow(int from, int to);

    // Whether the rows differ from those the screen opened with: leaving then loses work.
    bool edited() const { return m_rows != m_openedRows; }

    // "保存名单（3 行）", empty rows counted.
    QString saveLabel() const;
    bool saving() const { return m_saving; }

    // Appends the names of a further page (white space removed), in order, with their
    // doubtful marks (`doubtful` per name; none when shorter); returns how many were appended.
    // Names the page repeats or shares with the rows stay: same-name students are told apart
    // by their numbers. A page that brings no name new to the rows is the same page taken
    // again and appends nothing.
    int appendNames(const QStringList& names, const QList<bool>& doubtful = {});

    // The rows whose student the roster holds already: the same 学号, or, where the row or the
    // record has none, the same class code and name. Each record answers for one row at most,
    // so that two same-name students imported again are two known rows.
    QList<int> knownRows() const;

    // Validates, then hands the code and the names to the store. With rows the roster knows
    // already (knownRows), Ask saves nothing and gives their number; Skip saves the others
    // only (a count of 0 when none is left), Add saves them all. Does nothing (no count, no
    // message) while a save is running. After a failed save the rows stay as they are.
    QCoro::Task<ReviewSaveOutcome> save(KnownStudents known = KnownStudents::Ask);

    // "请填写年班级", "格式为两位数字，如 71、93", or nothing for a valid code.
    static std::optional<QString> validateCode(const QString& text);
    // The class-code field after an edit turned `before` into `after`: only the digits 1–9 of
    // what was typed or pasted are kept, and only as many as fit into two characters.
    static QString acceptCodeEdit(const QString& before, const QString& after);
    // A row's text as saved and compared: all white space removed, trimmed.
    static QString cleanName(const QString& text);

signals:
    // `count` rows now stand from `position` on / the row at `position` went / the row at
    // `from` now stands at `to` (positions after the move).
    void rowsInserted(int position, int count);
    void rowRemoved(int position);
    void rowMoved(int from, int to);
    void rowsChanged();
    // An edit took a row's doubtful mark away (rowsChanged covers every other change).
    void doubtCleared(int position);
    void savingChanged();

private:
    void setSaving(bool saving);
    void insertRow(int position, const QString& text);

    RosterReviewParams m_params;
    RosterService& m_store;
    QString m_classCode;
    QStringList m_rows;
    QStringList m_openedRows;
    QStringList m_rowIds;  // beside m_rows
    QList<bool> m_doubtful;  // per row
    std::optional<int> m_focus;
    bool m_saving = false;
};

}  // namespace quorvel
