/*
 * Builds the archive in two buffers that grow side by side. Adding an entry deflates its content,
 * appends local header, name and data to one buffer and a matching directory record to the other.
 * Finishing joins the two and closes them with the end record, so the entries have to be added
 * before it.
 */
#include "class_sheet/zip_writer.h"

#include <QtEndian>
#include <stdexcept>
#include <zlib.h>

namespace quorvel {

namespace {

// 1980-01-01 00:00, the first time a zip header can hold: the package has no meaningful one.
constexpr quint16 kDosTime = 0;
// Year 0 counts from 1980, then month 1 and day 1: 0 + 32 + 1 = 33. Month and day start at 1, so a
// plain 0 would be no valid date.
constexpr quint16 kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr quint16 kDeflate = 8;
constexpr quint16 kVersion = 20;

void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray rawDeflate(const QByteArray& content) {
    // Negative window bits give a raw deflate stream without the zlib header and checksum, which
    // is what a zip entry holds.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("无法压缩表格");
    // deflateBound covers the worst case, so one deflate call with Z_FINISH can complete the
    // stream.
    QByteArray out(int(deflateBound(&stream, uLong(content.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    stream.avail_in = uInt(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    // Ends the stream before the result is tested, so zlib's memory is released on the throwing
    // path too.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("无法压缩表格");
    return out;
}

}  // namespace

void ZipWriter::add(const QString& name, const QByteArray& content) {
    const QByteArray file = name.toLatin1();
    const QByteArray packed = rawDeflate(content);
    // The checksum covers the content before compression, as zip requires.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()),
                                      uInt(content.size())));
    // Taken before the header is appended: the directory record has to point at the entry's first
    // byte.
    const quint32 offset = quint32(m_data.size());
    // Fields shared by the local header and the directory record, from "version needed".
    QByteArray common;
    put16(common, kVersion);
    put16(common, 0);  // flags
    put16(common, kDeflate);
    put16(common, kDosTime);
    put16(common, kDosDate);
    put32(common, crc);
    put32(common, quint32(packed.size()));
    put32(common, quint32(content.size()));
    put16(common, quint16(file.size()));
    put16(common, 0);  // extra field length

    put32(m_data, 0x04034b50);
    m_data += common + file + packed;

    put32(m_directory, 0x02014b50);
    put16(m_directory, kVersion);  // made by
    m_directory += common;
    put16(m_directory, 0);  // comment length
    put16(m_directory, 0);  // disk
    put16(m_directory, 0);  // internal attributes
    put32(m_directory, 0);  // external attributes
    put32(m_directory, offset);
    m_directory += file;
    ++m_count;
}

QByteArray ZipWriter::finish() {
    // Read before m_data is moved from; the directory starts where the entries end.
    const quint32 directoryOffset = quint32(m_data.size());
    QByteArray out = std::move(m_data);
    out += m_directory;
    put32(out, 0x06054b50);
    put16(out, 0);  // this disk
    put16(out, 0);  // directory's disk
    put16(out, m_count);
    put16(out, m_count);
    put32(out, quint32(m_directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);  // comment length
    m_directory.clear();
    m_count = 0;
    return out;
}

}  // namespace quorvel
