// The header reader on any bytes: never reads outside them; a declared size is never negative.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "imaging/image_header.h"
#include "imaging/jpeg_completeness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto declared = quorvel::declaredImageSize(bytes); declared && (declared->width < 0 || declared->height < 0))
        std::abort();
    quorvel::jpegEndsEarly(bytes);
    return 0;
}
