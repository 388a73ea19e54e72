/*
 * Resets a roster's files on disk, reloads the service and fills it through its own calls, waiting
 * for each task to end.
 */
#include "roster_fill.h"

#include <qcoro/qcorotask.h>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "roster/roster_service.h"

namespace quorvel::test {

void fillRoster(RosterService& store, int students, int photographed) {
    // A save still under way could write the old roster back after the removals below.
    store.waitForSaves();
    QDir(store.file()).removeRecursively();
    QFile::remove(store.file());
    QFile::remove(store.settingsFile());
    QCoro::waitFor(store.load());
    QStringList names;
    for (int i = 1; i <= students; ++i)
        names << QStringLiteral("学生%1").arg(i);
    if (students)
        QCoro::waitFor(store.addNames("71", names));
    for (const StudentPtr& s : store.students())
        if (s->seq <= photographed)
            QCoro::waitFor(store.markPhotoed(s, QStringLiteral("/photos/%1.jpg").arg(s->seq)));
    store.waitForSaves();
}

}  // namespace quorvel::test
