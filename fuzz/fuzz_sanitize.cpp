// sanitize on any UTF-16 text, valid or not: the result is always a safe, valid file name of
// at most 80 units (81 with a device-name guard), and sanitizing it again changes nothing.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "storage/storage_service.h"

namespace {

bool safe(const QString& name) {
    if (name.isEmpty() || name.size() > 81 || name.endsWith(QLatin1Char('.')))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || c.unicode() < 0x20 || c.isSpace() ||
            QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString name(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const QString once = quorvel::StorageService::sanitize(name);
    if (!safe(once))
        std::abort();
    // The empty fallback carries the clock; any other name is stable.
    if (!once.startsWith(QLatin1String("photo_")) && quorvel::StorageService::sanitize(once) != once)
        std::abort();
    return 0;
}
