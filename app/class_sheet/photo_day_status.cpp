/*
 * Joins student records with the compliance reports of their photos and derives the selections and
 * counts the sheet and list are built from. photoDayStatus is the step that reads the reports; the
 * entry's methods and countsOf then work on what it stored, so a report changed later on disk is
 * not noticed.
 */
#include "class_sheet/photo_day_status.h"

#include <QFileInfo>
#include <algorithm>

#include "storage/compliance_report_file.h"

namespace quorvel {

QString PhotoDayEntry::photoFile() const {
    return student.photoLabel ? QFileInfo(*student.photoLabel).fileName() : QString();
}

// Three outcomes: nothing without a report, otherwise the report's verdict. Callers must keep "not
// checked" apart from "failed".
std::optional<bool> PhotoDayEntry::checksPassed() const {
    if (!report)
        return std::nullopt;
    return report->ok();
}

QStringList PhotoDayEntry::failedChecks() const {
    return report ? report->failedLabels() : QStringList();
}

QList<PhotoDayEntry> photoDayStatus(const QList<Student>& students) {
    QList<PhotoDayEntry> entries;
    entries.reserve(students.size());
    for (const Student& student : students) {
        PhotoDayEntry entry{student, std::nullopt};
        if (student.photoLabel)
            entry.report = readComplianceReport(*student.photoLabel);
        entries.append(std::move(entry));
    }
    return entries;
}

QList<Student> classStudents(const QList<Student>& students, const QString& classCode) {
    QList<Student> chosen;
    std::copy_if(students.begin(), students.end(), std::back_inserter(chosen),
                 [&](const Student& s) { return s.classCode == classCode; });
    // A stable sort keeps records with the same seq in the order they had in the roster.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const Student& a, const Student& b) { return a.seq < b.seq; });
    return chosen;
}

QStringList classCodesOf(const QList<Student>& students) {
    QStringList codes;
    for (const Student& student : students)
        if (!codes.contains(student.classCode))
            codes << student.classCode;
    std::sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
        // When exactly one code is empty, the other goes first. A plain comparison would put "" at
        // the front.
        if (a.isEmpty() != b.isEmpty())
            return b.isEmpty();
        return a < b;
    });
    return codes;
}

QList<Student> copiesOf(const QList<StudentPtr>& students) {
    QList<Student> copies;
    copies.reserve(students.size());
    for (const StudentPtr& student : students)
        copies.append(*student);
    return copies;
}

PhotoDayCounts countsOf(const QList<PhotoDayEntry>& entries) {
    PhotoDayCounts counts;
    for (const PhotoDayEntry& entry : entries) {
        ++counts.students;
        counts.photographed += entry.photographed() ? 1 : 0;
        // A photo without a report counts as photographed but not as flagged. One student without
        // a photo, one with an unchecked photo and one with a failed report give 3, 2 and 1.
        counts.flagged += entry.photographed() && entry.checksPassed() == false ? 1 : 0;
    }
    return counts;
}

}  // namespace quorvel
