#pragma once
// Reads a zip archive held in memory: its central directory, and its entries stored or
// compressed with deflate (the two methods Office packages use), including the zip64 forms
// of sizes and offsets. The bytes come from outside the station: every offset, size and count
// in them is checked against the bytes actually there before it is used, an entry is
// inflated into no more than its declared size, and its CRC-32 is checked.
//
// Not supported (ZipError::Kind::Unsupported): other compression methods, archives spread
// over several disks. Entries larger than kMaxEntrySize raise ZipError::Kind::TooLarge,
// encrypted entries ZipError::Kind::Encrypted.
//
// A value over a shared copy of the bytes, with no other state: safe to use from any thread,
// one object per thread.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <stdexcept>

namespace quorvel {

class ZipError : public std::runtime_error {
public:
    enum class Kind { Damaged, Encrypted, Unsupported, TooLarge };
    ZipError(Kind kind, const char* what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class ZipArchive {
public:
    // Larger entries are refused rather than allocated: the sheet of a class list of
    // 20 000 students with ten columns takes about 8 MB.
    static constexpr quint64 kMaxEntrySize = quint64(16) << 20;

    struct Entry {
        QString name;  // as stored, '/' between folders
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 localHeaderOffset = 0;
    };

    // Reads the central directory. Throws ZipError when the bytes hold no zip archive or its
    // directory is damaged.
    explicit ZipArchive(QByteArray bytes);

    // The directory in stored order.
    const QList<Entry>& entries() const { return m_entries; }

    // The first entry called `name`, letters compared without case (Office part names are
    // case-insensitive); null when there is none. The pointer lives as long as this object.
    const Entry* find(QStringView name) const;

    // The entry's content. Throws ZipError when it is encrypted, uses another method, is too
    // large, or its data is damaged (out of bounds, bad deflate data, wrong size or CRC).
    QByteArray read(const Entry& entry) const;

private:
    QByteArray m_bytes;
    QList<Entry> m_entries;
};

}  // namespace quorvel
