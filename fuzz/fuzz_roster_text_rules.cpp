// The roster reading rules on what a recognizer could deliver: any texts in any boxes,
// NaN and infinities included. Never crashes; every name comes out at most once.
#include <fuzzer/FuzzedDataProvider.h>

#include <QSet>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "roster/ocr/roster_ocr_service.h"

using namespace quorvel;

namespace {

double coordinate(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -std::numeric_limits<double>::infinity();
    case 3: return in.ConsumeFloatingPoint<double>();
    default: return in.ConsumeFloatingPointInRange(-100.0, 3000.0);
    }
}

QString text(FuzzedDataProvider& in) {
    // Mostly Chinese names, numbers and brackets; sometimes any UTF-16 at all.
    if (in.ConsumeBool()) {
        const std::string raw = in.ConsumeRandomLengthString(16);
        return QString(reinterpret_cast<const QChar*>(raw.data()), qsizetype(raw.size() / 2));
    }
    static const QString alphabet = QStringLiteral("张三李四王五赵六初一二三年级班（）()0123456789 .、:：-学号姓名序");
    QString result;
    const int length = in.ConsumeIntegralInRange(0, 10);
    for (int i = 0; i < length; ++i)
        result += alphabet[in.ConsumeIntegralInRange<qsizetype>(0, alphabet.size() - 1)];
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    QList<TextBlock> blocks;
    const int count = in.ConsumeIntegralInRange(0, 40);
    for (int i = 0; i < count; ++i) {
        const TextRect rect{coordinate(in), coordinate(in), coordinate(in), coordinate(in)};
        const QString line = text(in);
        blocks.append(TextBlock{{TextLine{line, rect, {TextElement{line, rect}}}}});
    }
    const OcrRosterResult result = RosterOcrService::readRoster(blocks);
    if (QSet<QString>(result.names.begin(), result.names.end()).size() != result.names.size())
        std::abort();
    return 0;
}
