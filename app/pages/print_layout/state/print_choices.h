#pragma once
// What the print layout screen remembers between its openings and across restarts: the ID
// size and the paper (by short name), the standard-export preset (by id) and the ticked
// photos (by file name in the photo folder, in the order of ticking). They live in the
// station's settings file, section [print], beside the operator's own settings. Any thread.
#include <QString>
#include <QStringList>
#include <functional>

namespace quorvel {

struct PrintChoices {
    QString spec;    // "1寸"; empty: the first
    QString paper;   // "6寸"; empty: the first
    QString preset;  // "xueji"; empty: the first
    QStringList ticked;

    bool operator==(const PrintChoices&) const = default;
};

// The choices kept in the settings file; nothing chosen when it has none or is damaged.
PrintChoices readPrintChoices(const QString& settingsFile);
// Keeps the choices in the settings file, its other lines untouched. A damaged file is left
// alone (returns false). Throws FileWriteError.
bool writePrintChoices(const QString& settingsFile, const PrintChoices& choices);

// Writes to `settingsFile` off the calling thread, each after the one before has finished, so
// that the newest choices are the ones kept; a write that fails is dropped (remembering is a
// convenience). The writes still queued are finished before the application exits.
std::function<void(PrintChoices)> printChoicesWriter(const QString& settingsFile);

}  // namespace quorvel
