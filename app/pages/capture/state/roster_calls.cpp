/*
 * Puts a student's name into three spoken lines, each preceded by the number only if nameShared
 * finds the name twice.
 */
#include "pages/capture/state/roster_calls.h"

#include <algorithm>

namespace quorvel {

namespace {
// The student itself is skipped by address, not by name or number, so `student` must be the
// roster's own object: a copy would meet its original and count as shared.
bool nameShared(const Student& student, const QList<StudentPtr>& roster) {
    return std::any_of(roster.begin(), roster.end(), [&student](const StudentPtr& other) {
        return other.get() != &student && other->name == student.name;
    });
}
QString numbered(const Student& student) {
    return QString::number(student.seq) + QStringLiteral(" 号 ") + student.name;
}
}  // namespace

QString spokenName(const Student& student, const QList<StudentPtr>& roster) {
    return nameShared(student, roster) ? numbered(student) : student.name;
}

QString callText(const Student& student, const QList<StudentPtr>& roster) {
    if (nameShared(student, roster))
        return QStringLiteral("请 ") + numbered(student) + QStringLiteral(" 拍照");
    return QStringLiteral("请拍摄 ") + student.name;
}

QString doneText(const Student& student, const QList<StudentPtr>& roster) {
    return spokenName(student, roster) + QStringLiteral("拍摄完成");
}

}  // namespace quorvel
