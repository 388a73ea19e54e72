#pragma once
// Roster text recognition: turns a photographed class list into candidate student names in
// reading order and, when a heading names the class, its two-digit class code.
//
// recognize() may be awaited from the UI thread: the recognizer is created, run and let go on
// a pool thread, the reading rules run afterwards on the awaiting thread. Calls are
// independent of each other; the service keeps no state.
#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "inference/text_recognizer.h"

namespace quorvel {

// The result of one recognition. On failure `error` is set and everything else is empty.
struct OcrRosterResult {
    // Names whose lowest character score is below this are worth a second look.
    static constexpr double kDoubtfulScore = 0.8;

    QStringList names;                 // in printed or reading order, each at most once
    QList<double> lowestScores;        // per name: the recognizer's lowest score of its characters
    std::optional<QString> classCode;  // two digits 1–9 when a class heading was found
    QString rawText;                   // every recognised line, recognizer order, "\n"-joined
    int elementCount = 0;              // elements the recognizer returned, before filtering
    std::optional<QString> error;      // operator-facing

    static OcrRosterResult failure(const QString& error);
    bool isDoubtful(qsizetype name) const { return lowestScores.value(name, 1.0) < kDoubtfulScore; }
};

class RosterOcrService {
public:
    // Reads the roster in the image file. Never throws: a missing file gives the error
    // "文件不存在: " + path, any other failure its description, "\n" and the failed step.
    QCoro::Task<OcrRosterResult> recognize(QString imagePath);

    // The reading rules after the recognizer, public for tests only.
    // Rows, names, fallback, class code and raw text of what the recognizer delivered.
    static OcrRosterResult readRoster(const QList<TextBlock>& blocks);
    // The name in one element's text, or nothing for numbering, titles and scribbles.
    static std::optional<QString> cleanName(const QString& text);
    // The code of the first line that names a class ("初一（3）班" gives "73").
    static std::optional<QString> extractClassCode(const QStringList& lines);
};

}  // namespace quorvel
