/*
 * Derives what the roster screen shows from the store in two stages. rebuild() takes the store's
 * list and works out the class codes and the photographed count, then filter() picks the visible
 * students and emits changed(). A new search text or filter runs only the second stage and does
 * not read the store again. Deletes and clears go to the store, whose own change signal brings the
 * result back through rebuild().
 */
#include "pages/roster/state/roster_page_state.h"

#include <algorithm>
#include <exception>

#include "class_sheet/photo_day_status.h"
#include "roster/batch_order.h"
#include "roster/roster_service.h"

namespace quorvel {

RosterPageState::RosterPageState(RosterService& store, QObject* parent)
    : QObject(parent), m_store(store) {
    // Marks a batch makes underneath, deletes and imports all show at once.
    connect(&m_store, &RosterService::changed, this, &RosterPageState::rebuild);
    rebuild();
}

void RosterPageState::setQuery(const QString& text) {
    // Without trimming, a space after "72" would keep searchedClass() from recognising the class
    // code.
    m_query = text.trimmed();
    filter();
}

void RosterPageState::setOnlyPending(bool on) {
    m_onlyPending = on;
    filter();
}

void RosterPageState::setClassFilter(const QString& classCode) {
    m_classFilter = classCode;
    filter();
}

void RosterPageState::rebuild() {
    m_students = m_store.students();
    m_classCodes = classCodesOf(copiesOf(m_students));
    // The empty code is dropped because an empty class filter stands for the whole roster.
    m_classCodes.removeAll(QString());
    // A filter for a class that is gone would hide every student, so it is cleared before filter()
    // runs.
    if (!m_classCodes.contains(m_classFilter))
        m_classFilter.clear();
    m_photographed = int(std::count_if(m_students.begin(), m_students.end(),
                                       [](const StudentPtr& s) { return s->photographed(); }));
    filter();
}

void RosterPageState::filter() {
    m_visible.clear();
    // All three tests must pass: with class 71 chosen and only pending on, a photographed student
    // of 71 stays hidden even when the search finds the name.
    for (const StudentPtr& s : std::as_const(m_students))
        if (matches(*s, m_query) && !(m_onlyPending && s->photographed()) &&
            (m_classFilter.isEmpty() || s->classCode == m_classFilter))
            m_visible.append(s);
    emit changed();
}

bool RosterPageState::matches(const Student& student, const QString& query) {
    return query.isEmpty() || student.name.contains(query) || student.classCode.contains(query) ||
           student.seqPadded().contains(query) ||
           (student.studentId && student.studentId->contains(query));
}

QString RosterPageState::statsText() const {
    const int total = int(m_students.size());
    return QStringLiteral("共 %1 人\u3000已拍 %2 人\u3000未拍 %3 人")
        .arg(total)
        .arg(m_photographed)
        .arg(total - m_photographed);
}

QString RosterPageState::searchedClass() const {
    // The whole search text must equal a code: with classes 71 and 72, "7" shows students of both
    // but names no class, while "72" names one.
    return !m_query.isEmpty() && m_classCodes.contains(m_query) ? m_query : QString();
}

QString RosterPageState::batchClass() const {
    // The filter wins: with 71 chosen and "72" searched, the batch runs through 71.
    return m_classFilter.isEmpty() ? searchedClass() : m_classFilter;
}

QString RosterPageState::batchLabel() const {
    const QString code = batchClass();
    return code.isEmpty() ? QStringLiteral("连拍") : QStringLiteral("连拍 %1 班").arg(code);
}

std::optional<RosterChoice> RosterPageState::startBatch() const {
    const QString code = batchClass();
    if (const StudentPtr first = nextToPhotograph(m_students, code))
        return RosterChoice{first, true, code};
    return std::nullopt;
}

namespace {
// Runs a store change; the operator message after `prefix` when it throws.
QCoro::Task<std::optional<QString>> storeChange(QCoro::Task<> change, QString prefix) {
    // Only exceptions derived from std::exception become a message; others pass on to the awaiting
    // caller.
    try {
        co_await change;
    } catch (const std::exception& e) {
        co_return prefix + QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}
}  // namespace

QCoro::Task<std::optional<QString>> RosterPageState::deleteStudent(StudentPtr student) {
    QCoro::Task<std::optional<QString>> change =
        storeChange(m_store.deleteStudent(student), QStringLiteral("删除失败："));
    co_return co_await change;
}

QCoro::Task<std::optional<QString>> RosterPageState::clear() {
    QCoro::Task<std::optional<QString>> change =
        storeChange(m_store.clear(), QStringLiteral("清空失败："));
    co_return co_await change;
}

const QStringList& RosterPageState::damageNotices() const { return m_store.damageNotices(); }

void RosterPageState::dismissDamageNotices() { m_store.dismissDamageNotices(); }

std::unique_ptr<RosterReviewState> RosterPageState::reviewState(RosterReviewParams params) const {
    return std::make_unique<RosterReviewState>(std::move(params), m_store);
}

}  // namespace quorvel
