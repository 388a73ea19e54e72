/*
 * Builds a class on disk and in memory, then can replay it into a roster store. The first step
 * writes photos and compliance reports and returns the matching students; the second adds those
 * students and marks the photographed ones by their labels. The expected failure labels come from
 * the same report builder as the stored reports, so the two cannot drift apart.
 */
#include "photo_day.h"

#include <QDir>
#include <QFile>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "id_photos.h"
#include "roster/roster_service.h"
#include "storage/compliance_report_file.h"

namespace quorvel::test {

namespace {

// The pass flags are set by hand, so the numbers beside them must agree: eyes at 0.08 fall short
// of 0.2, while a head pose of 24 exceeds 12.
ComplianceReport report(bool failed) {
    return {{{QStringLiteral("face"), true, 1, 1},
             {QStringLiteral("eyesOpen"), !failed, failed ? 0.08 : 0.31, 0.2},
             {QStringLiteral("headPose"), !failed, failed ? 24.0 : 3.0, 12},
             {QStringLiteral("sharpness"), true, 140, 60}}};
}

}  // namespace

QStringList photoDayFailures() { return report(true).failedLabels(); }

QList<Student> photoDayClass(const QString& folder, const PhotoDayPlan& plan) {
    QDir().mkpath(folder);
    QList<Student> students;
    for (qint64 seq = plan.firstSeq; seq < plan.firstSeq + plan.count; ++seq) {
        Student s{seq, QStringLiteral("学生%1").arg(seq), plan.classCode, std::nullopt,
                  QStringLiteral("2024") + QStringLiteral("%1").arg(seq, 3, 10, QLatin1Char('0'))};
        if (!plan.unphotographed.contains(seq)) {
            const QString path = QDir(folder).filePath(QStringLiteral("证件照_%1.jpg").arg(seq));
            s.photoLabel = path;
            if (plan.photoGone.contains(seq))
                QFile::remove(path);
            else if (!writeIdPhoto(path, idPhotoColour(int(seq))))
                throw std::runtime_error("photo not written");
            std::optional<ComplianceReport> kept;
            // A seq in both sets gets the failed report; one in neither leaves kept without a
            // value.
            if (plan.failed.contains(seq) || plan.passed.contains(seq))
                kept = report(plan.failed.contains(seq));
            keepComplianceReport(path, kept);
        }
        students.append(s);
    }
    return students;
}

void storePhotoDay(RosterService& store, const QList<Student>& students) {
    store.waitForSaves();
    QCoro::waitFor(store.clear());
    QCoro::waitFor(store.load());
    // The outer loop has no increment: the inner one consumes a run of students with the same
    // class code, at least one each time, and addNames gets that run.
    for (int i = 0; i < students.size();) {
        QStringList names, ids;
        const QString code = students[i].classCode;
        for (; i < students.size() && students[i].classCode == code; ++i) {
            names << students[i].name;
            ids << students[i].studentId.value_or(QString());
        }
        QCoro::waitFor(store.addNames(code, names, ids));
    }
    // Students are paired by seq alone, so the numbers given out by the store must equal those in
    // the list.
    for (const StudentPtr& s : store.students())
        for (const Student& wanted : students)
            if (wanted.seq == s->seq && wanted.photoLabel)
                QCoro::waitFor(store.markPhotoed(s, *wanted.photoLabel));
    store.waitForSaves();
}

}  // namespace quorvel::test
