// The EXIF and TIFF reader on any bytes: never reads outside them, always a 16-bit value.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "imaging/exif_orientation.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // fromRawData: no copy, so AddressSanitizer sees a read past the input's own end.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const int orientation = readExifOrientation(bytes);
    if (orientation < 0 || orientation > 0xFFFF)
        std::abort();
    // The TIFF reader alone, at an offset taken from the input.
    if (size >= 2) {
        const int tiff = readTiffOrientation(bytes, qsizetype(data[0]) * 256 + data[1] - 16);
        if (tiff < 0 || tiff > 0xFFFF)
            std::abort();
    }
    return 0;
}
