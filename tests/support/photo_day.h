#pragma once
// Test support: a class as photo day leaves it, for the check sheet and status list tests and
// benchmark. Students 学生<seq> with 学号 "2024" + the padded seq, each photographed into
// `folder` as 证件照_<seq>.jpg (an ID photo whose figure has idPhotoColour(seq)) unless told
// otherwise; chosen photos carry a compliance report that failed (eyes closed, head turned) or
// passed, the others none.
#include <QList>
#include <QSet>
#include <QString>

#include "models/student.h"

namespace quorvel {
class RosterService;
}

namespace quorvel::test {

struct PhotoDayPlan {
    QString classCode;
    int count = 0;
    qint64 firstSeq = 1;
    QSet<qint64> unphotographed = {};  // by seq
    QSet<qint64> failed = {};
    QSet<qint64> passed = {};
    QSet<qint64> photoGone = {};  // named by the roster, but the file is not there
};

QList<Student> photoDayClass(const QString& folder, const PhotoDayPlan& plan);

// The failed checks a failed photo's report names, in Chinese.
QStringList photoDayFailures();

// Puts the students into the store (emptied first) so that their numbers stay theirs: give
// them in seq order, numbered from 1 without gaps.
void storePhotoDay(RosterService& store, const QList<Student>& students);

}  // namespace quorvel::test
