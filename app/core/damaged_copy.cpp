#include "core/damaged_copy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace quorvel {

QString keepDamagedCopy(const QString& path) {
    const QString stem = path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // QFile::copy never replaces an existing file, so an earlier copy of the same second
    // makes it try the next suffix.
    for (int n = 1; n < 1000; ++n) {
        const QString copy = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        if (!QFile::exists(copy))
            return QFile::copy(path, copy) ? copy : QString();
    }
    return {};
}

QString damageNotice(const QString& what, const QString& path, const QString& outcome) {
    const QString copy = keepDamagedCopy(path);
    if (copy.isEmpty())
        return what + QStringLiteral("已损坏，无法另存（") + QDir::toNativeSeparators(path) +
               QStringLiteral("），") + outcome;
    return what + QStringLiteral("已损坏，已另存为 ") + QDir::toNativeSeparators(copy) +
           QStringLiteral("，") + outcome;
}

}  // namespace quorvel
