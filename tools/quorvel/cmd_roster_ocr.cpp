// quorvel roster-ocr IMAGE — reads a photographed roster and prints the result as one JSON
// object: names, classCode, rawText, elementCount, error. Exits 1 when error is set.
#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>

#include "command.h"
#include "services/roster_ocr_service.h"

namespace {

QJsonValue orNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

int runRosterOcr(const QStringList& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quorvel roster-ocr IMAGE\n");
        return 2;
    }
    const quorvel::OcrRosterResult result =
        QCoro::waitFor(quorvel::RosterOcrService::instance().recognize(args.first()));
    quorvel::tool::printJsonLine({
        {"names", QJsonArray::fromStringList(result.names)},
        {"classCode", orNull(result.classCode)},
        {"rawText", result.rawText},
        {"elementCount", result.elementCount},
        {"error", orNull(result.error)},
    });
    return result.error ? 1 : 0;
}

const quorvel::tool::Registration reg{"roster-ocr", "IMAGE", &runRosterOcr};

}  // namespace
