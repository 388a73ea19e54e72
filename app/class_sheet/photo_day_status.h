#pragma once
// Where each student of the roster stands on photo day: photographed or not, the photo's file
// and what its compliance report (storage/compliance_report_file.h) says. A photo without a
// report had no checks made: neither passed nor failed.
//
// photoDayStatus reads the reports from disk: call it off the UI thread, on copies of the
// records (the store's live records may change meanwhile).
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/compliance_report.h"
#include "models/student.h"

namespace quorvel {

struct PhotoDayEntry {
    Student student;
    std::optional<ComplianceReport> report;  // nothing when the photo has none (or no photo)

    bool photographed() const { return student.photographed(); }
    // The saved photo's file name, "" when not photographed.
    QString photoFile() const;
    // Nothing when no checks were made.
    std::optional<bool> checksPassed() const;
    // The failed checks in Chinese, in the order they were made.
    QStringList failedChecks() const;
};

struct PhotoDayCounts {
    int students = 0;
    int photographed = 0;
    int flagged = 0;  // photographed, with a report that failed
};

// One entry per record, in the records' order.
QList<PhotoDayEntry> photoDayStatus(const QList<Student>& students);

// The records of one class, in roster order (ascending seq).
QList<Student> classStudents(const QList<Student>& students, const QString& classCode);

// The class codes present in the roster, ascending; "" (no class) last when present.
QStringList classCodesOf(const QList<Student>& students);

// Copies of the store's records, taken on the UI thread before the work moves off it.
QList<Student> copiesOf(const QList<StudentPtr>& students);

PhotoDayCounts countsOf(const QList<PhotoDayEntry>& entries);

}  // namespace quorvel
