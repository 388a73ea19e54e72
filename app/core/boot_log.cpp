/*
 * Appends stamped lines to a text file, opening it anew for each line so that no handle stays open
 * between calls.
 */
#include "core/boot_log.h"

#include <QFile>
#include <chrono>

#include "core/paths.h"

namespace quorvel {

QString bootLogStamp(qint64 microsSinceEpoch) {
    // QDateTime holds whole milliseconds, so the last three digits are split off and appended as
    // text: 1234567 gives 1234 ms and 567, a stamp ending in ".234567". Padding to three digits
    // keeps 5 from reading as 500.
    const qint64 millis = microsSinceEpoch / 1000;
    const int micros = int(microsSinceEpoch % 1000);
    QString stamp = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime)
                        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0)
        stamp += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return stamp;
}

QString bootLogPath() { return tempFolder() + QStringLiteral("/tnv_boot.log"); }

void bootLog(const QString& message) {
    try {
        const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        QFile file(bootLogPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write((bootLogStamp(now) + QLatin1Char(' ') + message + QLatin1Char('\n')).toUtf8());
    } catch (...) {
    }
}

}  // namespace quorvel
