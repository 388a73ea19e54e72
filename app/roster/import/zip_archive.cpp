/*
 * Locates a zip archive's central directory from the back of the bytes, turns it into a list of
 * entries at construction, and unpacks a single entry on request. Offsets and lengths taken from
 * the archive pass through Bytes, so one that points outside the buffer ends in a ZipError. The
 * end record or its zip64 form gives a Directory, which the constructor walks into Entry values.
 * read() then relies on the Entry for sizes, method and checksum and on the local header for where
 * the data starts, so damage inside an entry's data shows up there, not at construction.
 */
#include "roster/import/zip_archive.h"

#include <zlib.h>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <utility>

namespace quorvel {

namespace {

// Signatures are written as little-endian numbers: 0x06054b50 stands in the file as the bytes 50
// 4b 05 06, "PK" and then 5, 6.
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
// The sizes here cover the fixed part of a record; names, extra fields and comments of variable
// length come after it.
constexpr qsizetype kEndSize = 22;
constexpr qsizetype kZip64LocatorSize = 20;
constexpr qsizetype kZip64EndSize = 56;
constexpr qsizetype kCentralSize = 46;
constexpr qsizetype kLocalSize = 30;
constexpr quint16 kZip64ExtraId = 0x0001;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint16 kAesEncrypted = 99;
constexpr quint16 kFlagEncrypted = 0x0001;

// Being noreturn, it can end a function that has a result, as in findEndRecord, without a return
// after it.
[[noreturn]] void damaged(const char* what) {
    throw ZipError(ZipError::Kind::Damaged, what);
}

// A bounds-checked window on the archive's bytes. Every read names its offset relative to the
// window and fails as damage when it would leave it.
class Bytes {
public:
    Bytes(const char* data, quint64 size) : m_data(data), m_size(size) {}

    quint64 size() const { return m_size; }
    // Subtracts instead of adding, since offset + length could wrap around 64 bits and seem to
    // fit. The first test keeps m_size - offset from going below zero.
    bool holds(quint64 offset, quint64 length) const {
        return offset <= m_size && length <= m_size - offset;
    }
    // Offsets in the result count from its own start and are bounded by its own length. It borrows
    // the bytes, so it must not outlive the buffer below it.
    Bytes window(quint64 offset, quint64 length, const char* what) const {
        if (!holds(offset, length))
            damaged(what);
        return Bytes(m_data + offset, length);
    }
    const char* data() const { return m_data; }

    template <typename T>
    T read(quint64 offset, const char* what) const {
        if (!holds(offset, sizeof(T)))
            damaged(what);
        // Reads through a pointer that need not be aligned and gives the same value on big-endian
        // hosts.
        return qFromLittleEndian<T>(m_data + offset);
    }

private:
    const char* m_data;
    quint64 m_size;
};

struct Directory {
    quint64 offset = 0;
    quint64 size = 0;
    quint64 count = 0;
};

// The end-of-directory record: the last signature whose record, comment included, fits the
// bytes. A comment is at most 65535 bytes, so the search looks no further back.
qsizetype findEndRecord(const Bytes& file) {
    if (file.size() < quint64(kEndSize))
        damaged("no end of central directory");
    const qsizetype last = qsizetype(file.size()) - kEndSize;
    // In a file of 100000 bytes the search runs from 99978 down to 34443; in a short file it stops
    // at 0.
    const qsizetype first = std::max<qsizetype>(0, last - 0xFFFF);
    // The index is signed so that the loop can end below 0 when first is 0.
    for (qsizetype at = last; at >= first; --at) {
        if (file.read<quint32>(quint64(at), "end record") != kEndSignature)
            continue;
        const quint16 comment = file.read<quint16>(quint64(at) + 20, "end record");
        if (quint64(at) + kEndSize + comment <= file.size())
            return at;
    }
    damaged("no end of central directory");
}

Directory zip64Directory(const Bytes& file, qsizetype endRecord) {
    // Needs endRecord >= kZip64LocatorSize, which findDirectory checks first; a negative
    // difference would turn into a huge offset.
    const quint64 locator = quint64(endRecord - kZip64LocatorSize);
    if (file.read<quint32>(locator + 4, "zip64 locator") != 0 ||
        file.read<quint32>(locator + 16, "zip64 locator") > 1)
        throw ZipError(ZipError::Kind::Unsupported, "archive on several disks");
    const quint64 at = file.read<quint64>(locator + 8, "zip64 locator");
    const Bytes record = file.window(at, kZip64EndSize, "zip64 end record out of bounds");
    if (record.read<quint32>(0, "zip64 end record") != kZip64EndSignature)
        damaged("zip64 end record signature");
    if (record.read<quint32>(16, "zip64 end record") != 0 ||
        record.read<quint32>(20, "zip64 end record") != 0)
        throw ZipError(ZipError::Kind::Unsupported, "archive on several disks");
    // The record holds count, size and offset in this order, the reverse of Directory's fields,
    // hence the falling offsets.
    return {record.read<quint64>(48, "zip64 end record"),
            record.read<quint64>(40, "zip64 end record"),
            record.read<quint64>(32, "zip64 end record")};
}

Directory findDirectory(const Bytes& file) {
    const qsizetype end = findEndRecord(file);
    const Bytes record = file.window(quint64(end), kEndSize, "end record");
    // The locator stands directly before the end record. When it is there, the zip64 record
    // supplies all three values, whatever the end record says.
    if (end >= kZip64LocatorSize && file.read<quint32>(quint64(end - kZip64LocatorSize),
                                                       "zip64 locator") == kZip64LocatorSignature)
        return zip64Directory(file, end);
    if (record.read<quint16>(4, "end record") != 0 || record.read<quint16>(6, "end record") != 0)
        throw ZipError(ZipError::Kind::Unsupported, "archive on several disks");
    return {record.read<quint32>(16, "end record"), record.read<quint32>(12, "end record"),
            record.read<quint16>(10, "end record")};
}

// Replaces the fields saved as all ones by the values of the entry's zip64 extra field, which
// holds them in this order and only those.
void applyZip64Extra(ZipArchive::Entry& entry, const Bytes& extra, quint16 diskStart) {
    constexpr quint32 saturated = std::numeric_limits<quint32>::max();
    quint64 at = 0;
    // Fewer than four bytes left cannot hold another id and length, so such a tail is ignored.
    while (extra.holds(at, 4)) {
        const quint16 id = extra.read<quint16>(at, "extra field");
        const quint16 length = extra.read<quint16>(at + 2, "extra field");
        const Bytes field = extra.window(at + 4, length, "extra field out of bounds");
        // Moves on before the id is looked at, so that continue reaches the next field. The step
        // is at least 4, so the loop ends even on fields of length 0.
        at += 4 + quint64(length);
        if (id != kZip64ExtraId)
            continue;
        quint64 next = 0;
        // Takes the next eight bytes. With size and offset saturated but compressedSize not, size
        // comes from byte 0, the offset from byte 8 and the disk number from byte 16.
        auto take = [&] {
            const quint64 value = field.read<quint64>(next, "zip64 extra field too short");
            next += 8;
            return value;
        };
        if (entry.size == saturated)
            entry.size = take();
        if (entry.compressedSize == saturated)
            entry.compressedSize = take();
        if (entry.localHeaderOffset == saturated)
            entry.localHeaderOffset = take();
        if (diskStart == 0xFFFF && field.read<quint32>(next, "zip64 extra field too short") != 0)
            throw ZipError(ZipError::Kind::Unsupported, "archive on several disks");
        return;
    }
}

// `size` must already be limited by the caller, as read() does with kMaxEntrySize: it is allocated
// in full and has to fit zlib's uInt.
QByteArray inflateRaw(const Bytes& data, quint64 size) {
    z_stream stream{};
    // Negative window bits select raw deflate, since zip entries carry no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw ZipError(ZipError::Kind::Damaged, "zlib could not start");
    // Frees zlib's state on the throwing paths too.
    struct End {
        z_stream* s;
        ~End() { inflateEnd(s); }
    } end{&stream};
    // One byte beyond the declared size shows data that inflates to more.
    QByteArray out(qsizetype(size) + 1, Qt::Uninitialized);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    quint64 fed = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.avail_in == 0 && fed < data.size()) {
            // avail_in is a uInt, so larger input is fed in pieces of at most 1 GiB.
            const quint64 chunk = std::min<quint64>(data.size() - fed, 1u << 30);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + fed));
            stream.avail_in = uInt(chunk);
            fed += chunk;
        }
        status = inflate(&stream, Z_NO_FLUSH);
        // No progress possible: the input ran out (or the output is full) before the end.
        if (status == Z_BUF_ERROR)
            damaged("deflate data ends early");
    }
    if (status != Z_STREAM_END)
        damaged("bad deflate data");
    // For a declared 100 bytes the buffer has 101: a stream that ends after 99 or 101 fails here,
    // a longer one runs out of room in the loop.
    if (stream.total_out != size)
        damaged("size differs from the directory");
    out.truncate(qsizetype(size));
    return out;
}

}  // namespace

ZipArchive::ZipArchive(QByteArray bytes) : m_bytes(std::move(bytes)) {
    const Bytes file(m_bytes.constData(), quint64(m_bytes.size()));
    const Directory directory = findDirectory(file);
    const Bytes central = file.window(directory.offset, directory.size, "directory out of bounds");
    // Each entry takes at least kCentralSize bytes: a larger count cannot be true.
    if (directory.count > central.size() / kCentralSize)
        damaged("more entries than the directory holds");
    // The count has just been limited by the directory's size, so a forged one cannot cause a huge
    // allocation: 460 bytes allow at most 10 entries.
    m_entries.reserve(qsizetype(directory.count));
    quint64 at = 0;
    for (quint64 i = 0; i < directory.count; ++i) {
        const Bytes header = central.window(at, kCentralSize, "directory entry out of bounds");
        if (header.read<quint32>(0, "directory entry") != kCentralSignature)
            damaged("directory entry signature");
        Entry entry;
        entry.flags = header.read<quint16>(8, "directory entry");
        entry.method = header.read<quint16>(10, "directory entry");
        entry.crc = header.read<quint32>(16, "directory entry");
        entry.compressedSize = header.read<quint32>(20, "directory entry");
        entry.size = header.read<quint32>(24, "directory entry");
        const quint16 nameLength = header.read<quint16>(28, "directory entry");
        const quint16 extraLength = header.read<quint16>(30, "directory entry");
        const quint16 commentLength = header.read<quint16>(32, "directory entry");
        const quint16 diskStart = header.read<quint16>(34, "directory entry");
        entry.localHeaderOffset = header.read<quint32>(42, "directory entry");
        const Bytes name =
            central.window(at + kCentralSize, nameLength, "entry name out of bounds");
        const Bytes extra = central.window(at + kCentralSize + nameLength, extraLength,
                                           "extra field out of bounds");
        // A name of 11 bytes, no extra field and a comment of 5 put the next header 46 + 11 + 5 =
        // 62 bytes on.
        at += quint64(kCentralSize) + nameLength + extraLength + commentLength;
        if (!central.holds(0, at))
            damaged("entry comment out of bounds");
        // Has to follow the reads of the 32-bit fields, as their all-ones values tell it what to
        // replace.
        applyZip64Extra(entry, extra, diskStart);
        // Names are UTF-8 whether or not the writer set the flag that says so; Office part
        // names are plain ASCII anyway.
        entry.name = QString::fromUtf8(name.data(), qsizetype(name.size()));
        m_entries.append(std::move(entry));
    }
}

const ZipArchive::Entry* ZipArchive::find(QStringView name) const {
    // Scans in directory order, so a later entry of the same name can be reached through entries()
    // but not here.
    for (const Entry& entry : m_entries)
        if (name.compare(entry.name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

// `entry` must come from this archive, since its offset is applied to m_bytes.
QByteArray ZipArchive::read(const Entry& entry) const {
    // Tested before the method, or an AES entry would be reported as an unsupported method instead
    // of as encrypted.
    if ((entry.flags & kFlagEncrypted) || entry.method == kAesEncrypted)
        throw ZipError(ZipError::Kind::Encrypted, "encrypted entry");
    if (entry.method != kStored && entry.method != kDeflated)
        throw ZipError(ZipError::Kind::Unsupported, "compression method");
    if (entry.size > kMaxEntrySize)
        throw ZipError(ZipError::Kind::TooLarge, "entry too large");
    const Bytes file(m_bytes.constData(), quint64(m_bytes.size()));
    const Bytes local =
        file.window(entry.localHeaderOffset, kLocalSize, "local header out of bounds");
    if (local.read<quint32>(0, "local header") != kLocalSignature)
        damaged("local header signature");
    // The local header's own sizes may be zero (written before the data was known): the
    // directory's are used; only its name and extra lengths place the data.
    const quint64 dataOffset = entry.localHeaderOffset + kLocalSize +
                               local.read<quint16>(26, "local header") +
                               local.read<quint16>(28, "local header");
    // With a header at 1000, a name of 11 and a local extra field of 28 bytes, the data starts at
    // 1069. The local extra field may differ in length from the directory's, so the directory
    // alone cannot give this place.
    const Bytes data = file.window(dataOffset, entry.compressedSize, "entry data out of bounds");
    QByteArray content;
    if (entry.method == kStored) {
        if (entry.compressedSize != entry.size)
            damaged("stored entry with two sizes");
        // Copies the bytes, so the result does not depend on the archive's lifetime.
        content = QByteArray(data.data(), qsizetype(data.size()));
    } else {
        content = inflateRaw(data, entry.size);
    }
    // Computed over the unpacked content, for stored and deflated entries alike.
    const uLong crc =
        crc32_z(0, reinterpret_cast<const Bytef*>(content.constData()), z_size_t(content.size()));
    if (crc != entry.crc)
        damaged("CRC mismatch");
    return content;
}

}  // namespace quorvel
