#pragma once
// The boot log: tnv_boot.log in the system temporary folder, one time-stamped line per event.
#include <QDateTime>
#include <QString>

namespace quorvel {

// Local ISO 8601 stamp: yyyy-MM-ddTHH:mm:ss.mmm, followed by three more digits of
// microseconds only when they are not zero.
QString bootLogStamp(qint64 microsSinceEpoch);

// Path of the boot log file.
QString bootLogPath();

// Appends "<stamp> <message>\n" in one write, opening the file in append mode each time.
// Never fails: every error is swallowed. UI thread only (the detection worker never logs).
void bootLog(const QString& message);

}  // namespace quorvel
