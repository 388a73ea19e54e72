/*
 * Holds the editable name list of one review and saves it to the roster. Names, student ids and
 * doubt flags sit in three lists with one index per row, so each edit changes all three before it
 * emits its signals. The edits come first; save then checks the class code, compares the rows with
 * the roster through knownRows and hands the remaining names to RosterService. When the caller
 * asks about known students, save stops with their number, and a second call says whether to skip
 * or add them.
 */
#include "pages/roster_review/state/roster_review_state.h"

#include <QPointer>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <exception>

#include "core/white_space.h"
#include "roster/ocr/roster_ocr_service.h"
#include "roster/roster_service.h"

namespace quorvel {

namespace {
// Two digits from 1 to 9: 71 passes, while 70, 07 and 711 do not.
const QRegularExpression& codeRe() {
    static const QRegularExpression re(QStringLiteral("^[1-9][1-9]$"));
    return re;
}

// Zero is dropped along with letters and signs, because no valid code holds one.
QString codeDigits(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}
}  // namespace

QList<bool> doubtfulNames(const OcrRosterResult& page) {
    QList<bool> doubtful;
    for (qsizetype i = 0; i < page.names.size(); ++i) doubtful.append(page.isDoubtful(i));
    return doubtful;
}

RosterReviewState::RosterReviewState(RosterReviewParams params, RosterService& store,
                                     QObject* parent)
    : QObject(parent), m_params(std::move(params)), m_store(store) {
    // Without a code from the caller, the one used last is proposed.
    m_classCode = m_params.classCode.isEmpty() ? m_store.lastClassCode() : m_params.classCode;
    for (qsizetype i = 0; i < m_params.names.size(); ++i) {
        if (m_params.names[i].trimmed().isEmpty())
            continue;
        m_rows.append(m_params.names[i]);
        // value gives an empty id or false when the caller's list is shorter than the names, as it
        // is for typed names.
        m_rowIds.append(m_params.studentIds.value(i));
        m_doubtful.append(m_params.doubtful.value(i));
    }
    // There is always at least one row to edit; removeRow keeps to the same rule.
    if (m_rows.isEmpty()) {
        m_rows.append(QString());
        m_rowIds.append(QString());
        m_doubtful.append(false);
    }
    m_openedRows = m_rows;
}

void RosterReviewState::setRowText(int position, const QString& text) {
    if (position < 0 || position >= m_rows.size() || m_rows[position] == text)
        return;
    // A pasted column: each line is a name of its own, in rows below this one.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    // A run of breaks counts as one, so three names with a blank line between two of them give
    // three parts. The first replaces this row's text, even when it is empty.
    QStringList lines = text.split(lineBreaks);
    m_rows[position] = lines.takeFirst();
    // An edited name counts as checked by the operator.
    if (m_doubtful[position]) {
        m_doubtful[position] = false;
        emit doubtCleared(position);
    }
    // Plain typing ends here, without rowsChanged.
    if (lines.isEmpty())
        return;
    int at = position;
    for (const QString& line : std::as_const(lines)) {
        if (line.trimmed().isEmpty())
            continue;
        insertRow(++at, line);
    }
    m_focus = at;
    if (at > position)
        emit rowsInserted(position + 1, at - position);
    emit rowsChanged();
}

// Emits nothing, so a caller inserting several rows can announce them in one signal. A new row has
// no id and no doubt.
void RosterReviewState::insertRow(int position, const QString& text) {
    m_rows.insert(position, text);
    m_rowIds.insert(position, QString());
    m_doubtful.insert(position, false);
}

void RosterReviewState::addRowBelow(int position) {
    if (position < 0 || position >= m_rows.size())
        return;
    insertRow(position + 1, QString());
    m_focus = position + 1;
    emit rowsInserted(position + 1, 1);
    emit rowsChanged();
}

// Hands the row out once; a second call gets nothing until another row is added.
std::optional<int> RosterReviewState::takeFocus() {
    return std::exchange(m_focus, std::nullopt);
}

// Searches downward and wraps round, trying the given row last. With three rows, position 2 tries
// 0, 1, 2, and position -1 starts at row 0.
std::optional<int> RosterReviewState::nextDoubtful(int position) const {
    for (int step = 1; step <= m_doubtful.size(); ++step) {
        const int at = int((position + step + m_doubtful.size()) % m_doubtful.size());
        if (m_doubtful[at])
            return at;
    }
    return std::nullopt;
}

void RosterReviewState::addRow() {
    insertRow(int(m_rows.size()), QString());
    m_focus = int(m_rows.size()) - 1;
    emit rowsInserted(*m_focus, 1);
    emit rowsChanged();
}

void RosterReviewState::removeRow(int position) {
    if (position < 0 || position >= m_rows.size() || m_rows.size() < 2)
        return;
    m_rows.removeAt(position);
    m_rowIds.removeAt(position);
    m_doubtful.removeAt(position);
    emit rowRemoved(position);
    emit rowsChanged();
}

void RosterReviewState::moveRow(int from, int to) {
    if (from < 0 || from >= m_rows.size())
        return;
    // The target is a gap counted before the move. With rows 0 to 3, moving row 1 to gap 4 makes
    // it row 3, and gap 2 leaves it in place.
    if (from < to)
        --to;
    to = std::clamp(to, 0, int(m_rows.size()) - 1);
    if (to == from)
        return;
    m_rows.move(from, to);
    m_rowIds.move(from, to);
    m_doubtful.move(from, to);
    emit rowMoved(from, to);
    emit rowsChanged();
}

QString RosterReviewState::saveLabel() const {
    return QStringLiteral("保存名单（%1 行）").arg(m_rows.size());
}

QString RosterReviewState::cleanName(const QString& text) {
    return withoutWhiteSpace(text).trimmed();
}

// Takes a page whole or not at all: one new name is enough to append the known ones too, while a
// page of known names returns 0. With 张三 listed, a page of 张三 and 李四 adds both.
int RosterReviewState::appendNames(const QStringList& names, const QList<bool>& doubtful) {
    QSet<QString> existing;
    for (const QString& row : std::as_const(m_rows))
        if (const QString name = cleanName(row); !name.isEmpty())
            existing.insert(name);
    QStringList page;
    bool bringsNew = false;
    for (const QString& found : names) {
        // Blank names stay in this list so that its index still fits the doubt flags.
        page.append(cleanName(found));
        bringsNew |= !page.last().isEmpty() && !existing.contains(page.last());
    }
    if (!bringsNew)
        return 0;
    const int first = int(m_rows.size());
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (page[i].isEmpty())
            continue;
        m_rows.append(page[i]);
        m_rowIds.append(QString());
        m_doubtful.append(doubtful.value(i));
    }
    const int count = int(m_rows.size()) - first;
    emit rowsInserted(first, count);
    emit rowsChanged();
    return count;
}

QList<int> RosterReviewState::knownRows() const {
    // The roster's records by 学号 and by class code and name, each taken by one row at most.
    const QList<StudentPtr> students = m_store.students();
    QHash<QString, QList<qsizetype>> byId;
    QHash<QString, QList<qsizetype>> byName;
    const auto nameKey = [](const QString& code, const QString& name) { return code + u'|' + name; };
    // Filled from the back, so take, which reads from the end of a list, finds the earliest record
    // first.
    for (qsizetype i = students.size() - 1; i >= 0; --i) {
        if (students[i]->studentId)
            byId[*students[i]->studentId].append(i);
        byName[nameKey(students[i]->classCode, students[i]->name)].append(i);
    }
    QList<bool> taken(students.size(), false);
    const auto take = [&](QList<qsizetype>& records, bool withoutIdOnly) {
        for (qsizetype at = records.size() - 1; at >= 0; --at) {
            const qsizetype record = records[at];
            // A record can stand under both its id and its name, so taken keeps it from matching
            // two rows.
            if (taken[record] || (withoutIdOnly && students[record]->studentId))
                continue;
            taken[record] = true;
            records.removeAt(at);
            return true;
        }
        return false;
    };
    const QString code = m_classCode.trimmed();
    QList<int> known;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QString name = cleanName(m_rows[i]);
        if (name.isEmpty())
            continue;
        const QString id = withoutWhiteSpace(m_rowIds[i]);
        auto ids = byId.find(id);
        auto names = byName.find(nameKey(code, name));
        // The id decides first, in whatever class. By name, a row with an id matches only a record
        // without one, since a different id means another student. With two 王伟 in class 71 and
        // three rows of that name without ids, two are known and the third is new.
        const bool found = (!id.isEmpty() && ids != byId.end() && take(*ids, false)) ||
                           (names != byName.end() && take(*names, !id.isEmpty()));
        if (found)
            known.append(int(i));
    }
    return known;
}

std::optional<QString> RosterReviewState::validateCode(const QString& text) {
    const QString code = text.trimmed();
    if (code.isEmpty())
        return QStringLiteral("请填写年班级");
    if (!codeRe().match(code).hasMatch())
        return QStringLiteral("格式为两位数字，如 71、93");
    return std::nullopt;
}

// Digits outside the edit win over the inserted ones. Changing 71 to 731 keeps 7 and 1, leaves no
// room for the 3 and gives 71; changing 71 to 91 gives 91.
QString RosterReviewState::acceptCodeEdit(const QString& before, const QString& after) {
    // The edit replaced before's middle by after's middle; the common ends stayed.
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The limits keep prefix and suffix from sharing a character: going from 11 to 1 would
    // otherwise count the 1 twice.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QString head = codeDigits(before.left(prefix));
    const QString tail = codeDigits(before.right(suffix));
    const QString inserted = codeDigits(after.mid(prefix, after.size() - prefix - suffix));
    const qsizetype room = std::max<qsizetype>(0, 2 - head.size() - tail.size());
    return head + inserted.left(room) + tail;
}

void RosterReviewState::setSaving(bool saving) {
    m_saving = saving;
    emit savingChanged();
}

QCoro::Task<ReviewSaveOutcome> RosterReviewState::save(KnownStudents known) {
    if (m_saving)
        co_return ReviewSaveOutcome{};
    const QString code = m_classCode.trimmed();
    if (const auto message = validateCode(code))
        co_return ReviewSaveOutcome{std::nullopt, QStringLiteral("年班级：") + *message};
    const QList<int> knownList = known == KnownStudents::Add ? QList<int>() : knownRows();
    const QSet<int> knownSet(knownList.begin(), knownList.end());
    QStringList names;
    QStringList ids;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (known == KnownStudents::Skip && knownSet.contains(int(i)))
            continue;
        if (const QString name = cleanName(m_rows[i]); !name.isEmpty()) {
            names.append(name);
            ids.append(m_rowIds[i]);
        }
    }
    // Nothing is written yet; the caller gets the number of known rows to ask about.
    if (known == KnownStudents::Ask && !knownSet.isEmpty())
        co_return ReviewSaveOutcome{std::nullopt, QString(), int(knownSet.size())};
    // With every filled row already known, skipping them is a success with 0 added, not a missing
    // name.
    if (names.isEmpty() && known == KnownStudents::Skip && !knownSet.isEmpty())
        co_return ReviewSaveOutcome{0, QString()};
    if (names.isEmpty())
        co_return ReviewSaveOutcome{std::nullopt, QStringLiteral("请至少填写一个姓名")};

    setSaving(true);
    const QPointer<RosterReviewState> self(this);
    QString error;
    try {
        QCoro::Task<int> adding = m_store.addNames(code, names, ids);
        const int added = co_await adding;
        co_return ReviewSaveOutcome{added, QString()};
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // The state may have been destroyed during the wait, so it is touched only through the guard.
    if (self)
        setSaving(false);
    co_return ReviewSaveOutcome{std::nullopt, QStringLiteral("保存失败：") + error};
}

}  // namespace quorvel
