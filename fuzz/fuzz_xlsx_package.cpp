// The zip reader and the workbook reader on any bytes: every entry of an archive reads or
// fails with ZipError, a workbook reads or fails with its operator text; nothing reads outside
// the bytes, and whatever reads has the size the directory declares.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "roster/import/xlsx_reader.h"
#include "roster/import/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const quorvel::ZipArchive zip(bytes);
        for (const quorvel::ZipArchive::Entry& entry : zip.entries()) {
            try {
                if (quint64(zip.read(entry).size()) != entry.size)
                    std::abort();
            } catch (const quorvel::ZipError&) {
            }
        }
    } catch (const quorvel::ZipError&) {
    }
    try {
        quorvel::readXlsxRows(bytes);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
