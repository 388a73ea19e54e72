// quorvel roster-ocr IMAGE — reads a photographed roster and prints the result as one JSON
// object: names, lowestScores (per name, the recognizer's lowest character score), classCode,
// rawText, elementCount, error. Exits 1 when error is set.
#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>

#include "command.h"
#include "roster/ocr/roster_ocr_service.h"

namespace {

QJsonValue orNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

int runRosterOcr(const QCommandLineParser& parser) {
    const QStringList args = quorvel::tool::operands(parser);
    if (args.size() != 1)
        return quorvel::tool::usageError(
            parser, QStringLiteral("quorvel roster-ocr: give exactly one image"));
    const quorvel::OcrRosterResult result =
        QCoro::waitFor(quorvel::RosterOcrService().recognize(args.first()));
    QJsonArray scores;
    for (double score : result.lowestScores) scores.append(score);
    quorvel::tool::printJsonLine({
        {"names", QJsonArray::fromStringList(result.names)},
        {"lowestScores", scores},
        {"classCode", orNull(result.classCode)},
        {"rawText", result.rawText},
        {"elementCount", result.elementCount},
        {"error", orNull(result.error)},
    });
    return result.error ? 1 : 0;
}

const quorvel::tool::Registration reg{
    "roster-ocr", "IMAGE", "The names and class code read from a class list, as one JSON object.",
    nullptr, &runRosterOcr};

}  // namespace
