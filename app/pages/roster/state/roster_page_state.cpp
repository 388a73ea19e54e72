#include "pages/roster/state/roster_page_state.h"

#include <algorithm>
#include <exception>

#include "roster/roster_service.h"

namespace quorvel {

RosterPageState::RosterPageState(RosterService& store, QObject* parent)
    : QObject(parent), m_store(store) {
    // Marks a batch makes underneath, deletes and imports all show at once.
    connect(&m_store, &RosterService::changed, this, &RosterPageState::rebuild);
    rebuild();
}

void RosterPageState::setQuery(const QString& text) {
    m_query = text.trimmed();
    filter();
}

void RosterPageState::setOnlyPending(bool on) {
    m_onlyPending = on;
    filter();
}

void RosterPageState::rebuild() {
    m_students = m_store.students();
    m_photographed = int(std::count_if(m_students.begin(), m_students.end(),
                                       [](const StudentPtr& s) { return s->photographed(); }));
    filter();
}

void RosterPageState::filter() {
    m_visible.clear();
    for (const StudentPtr& s : std::as_const(m_students))
        if (matches(*s, m_query) && !(m_onlyPending && s->photographed()))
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

std::optional<RosterChoice> RosterPageState::startBatch() const {
    const auto first = std::find_if(m_students.begin(), m_students.end(),
                                    [](const StudentPtr& s) { return !s->photographed(); });
    if (first == m_students.end())
        return std::nullopt;
    return RosterChoice{*first, true};
}

namespace {
// Runs a store change; the operator message after `prefix` when it throws.
QCoro::Task<std::optional<QString>> storeChange(QCoro::Task<> change, QString prefix) {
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
