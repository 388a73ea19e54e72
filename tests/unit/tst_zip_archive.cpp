// The zip reader behind .xlsx import: the archive forms writers produce (stored, deflated,
// zip64, sizes given after the data, a trailing comment), and archives that are cut short,
// damaged at each offset and size the reader follows, encrypted or in forms it does not read.
// Damage must end in ZipError, never in a read outside the bytes (also under random damage).
#include <zlib.h>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include "sandbox.h"
#include "roster/import/zip_archive.h"

using namespace quorvel;

namespace {

struct FixtureEntry {
    QByteArray name;
    QByteArray content;
    // buildZip deflates the content for 8 and writes it unchanged for any other value.
    quint16 method = 8;  // 0 stored, 8 deflated
};

struct FixtureOptions {
    // Forces the zip64 layout although the content is tiny, so that form can be tested without an
    // archive of several gigabytes.
    bool zip64 = false;
    bool sizesAfterData = false;  // local header without sizes, data descriptor after the data
    QByteArray comment;
};

FixtureOptions zip64Form() {
    FixtureOptions options;
    options.zip64 = true;
    return options;
}
FixtureOptions sizesAfterDataForm() {
    FixtureOptions options;
    options.sizesAfterData = true;
    return options;
}
FixtureOptions withComment(const QByteArray& comment) {
    FixtureOptions options;
    options.comment = comment;
    return options;
}

// Where the fields of a fixture archive lie, for the rows that damage one of them.
struct Fixture {
    QByteArray bytes;
    QList<qsizetype> local;    // each entry's local header
    QList<qsizetype> central;  // each entry's directory header
    qsizetype end = 0;         // the end-of-directory record
    qsizetype zip64End = -1;   // the zip64 end record, when written
    qsizetype zip64Locator = -1;
};

// The width written follows from the type of v, and the caller must make sure that the field lies
// inside b. The call to data() detaches a shared QByteArray, so patching a copy leaves the fixture
// it came from unchanged.
void put16(QByteArray& b, qsizetype at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}
void put32(QByteArray& b, qsizetype at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}
void put64(QByteArray& b, qsizetype at, quint64 v) {
    qToLittleEndian(v, b.data() + at);
}
void add16(QByteArray& b, quint16 v) {
    b.resize(b.size() + 2);
    put16(b, b.size() - 2, v);
}
void add32(QByteArray& b, quint32 v) {
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, v);
}
void add64(QByteArray& b, quint64 v) {
    b.resize(b.size() + 8);
    put64(b, b.size() - 8, v);
}

// Negative window bits give a bare deflate stream without zlib's header and checksum, which is the
// form a zip entry holds. deflateBound makes the buffer large enough for a single call with
// Z_FINISH, and the unused rest is cut off afterwards. Empty input still gives a short final
// block, not zero bytes.
QByteArray rawDeflate(const QByteArray& data) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&s, uLong(data.size()))), Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.truncate(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// The zip format takes the CRC over the uncompressed content, so callers pass that and not the
// deflated data.
quint32 crcOf(const QByteArray& data) {
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// Writes the local headers with their data, then the directory, the zip64 records if wanted, and
// the end record last. The positions of the headers are noted on the way so that rows can damage a
// single field. Sizes are narrowed to the width of their fields without a check, so entries must
// stay small.
Fixture buildZip(const QList<FixtureEntry>& entries, const FixtureOptions& options = {}) {
    Fixture f;
    QByteArray directory;
    QList<qsizetype> centralInDirectory;
    for (const FixtureEntry& e : entries) {
        const QByteArray data = e.method == 8 ? rawDeflate(e.content) : e.content;
        const quint32 crc = crcOf(e.content);
        const qsizetype offset = f.bytes.size();
        f.local.append(offset);
        add32(f.bytes, 0x04034b50);
        add16(f.bytes, 20);
        // Bit 3 announces that the CRC and sizes follow the data. The header then holds zeros for
        // them, and a reader has to take the sizes from the directory.
        add16(f.bytes, options.sizesAfterData ? 0x0008 : 0);
        add16(f.bytes, e.method);
        add32(f.bytes, 0);  // time, date
        add32(f.bytes, options.sizesAfterData ? 0 : crc);
        add32(f.bytes, options.sizesAfterData ? 0 : quint32(data.size()));
        add32(f.bytes, options.sizesAfterData ? 0 : quint32(e.content.size()));
        add16(f.bytes, quint16(e.name.size()));
        // There is no extra field, so the data starts 30 bytes plus the length of the name after
        // the local header.
        add16(f.bytes, 0);
        f.bytes += e.name + data;
        if (options.sizesAfterData) {
            add32(f.bytes, 0x08074b50);
            add32(f.bytes, crc);
            add32(f.bytes, quint32(data.size()));
            add32(f.bytes, quint32(e.content.size()));
        }
        // The directory is built apart from the archive, so this position is relative to the
        // directory and gets its base added once all the data is written.
        centralInDirectory.append(directory.size());
        // All bits set in a 32-bit field is the zip64 marker that sends the reader to the extra
        // field for the real value. Zero here means that the real value is written directly.
        const quint32 big = options.zip64 ? 0xFFFFFFFF : 0;
        add32(directory, 0x02014b50);
        add16(directory, 45);
        add16(directory, 45);
        add16(directory, options.sizesAfterData ? 0x0008 : 0);
        add16(directory, e.method);
        add32(directory, 0);
        add32(directory, crc);
        add32(directory, big ? big : quint32(data.size()));
        add32(directory, big ? big : quint32(e.content.size()));
        add16(directory, quint16(e.name.size()));
        // 28 bytes are the extra field's id and length, two bytes each, and three values of eight
        // bytes.
        add16(directory, options.zip64 ? 28 : 0);
        add16(directory, 0);  // comment
        add16(directory, 0);  // disk
        add16(directory, 0);
        add32(directory, 0);
        add32(directory, big ? big : quint32(offset));
        directory += e.name;
        if (options.zip64) {
            add16(directory, 0x0001);
            add16(directory, 24);
            // The extra field puts the uncompressed size first, the reverse of the order in the
            // fixed header. Swapping the two would give every deflated entry wrong sizes.
            add64(directory, quint64(e.content.size()));
            add64(directory, quint64(data.size()));
            add64(directory, quint64(offset));
        }
    }
    const qsizetype directoryAt = f.bytes.size();
    for (qsizetype at : centralInDirectory) f.central.append(directoryAt + at);
    f.bytes += directory;
    const quint16 count = quint16(entries.size());
    if (options.zip64) {
        f.zip64End = f.bytes.size();
        add32(f.bytes, 0x06064b50);
        // The record's length leaves out the signature and this field itself: 56 bytes in all
        // minus 12 gives 44.
        add64(f.bytes, 44);
        add16(f.bytes, 45);
        add16(f.bytes, 45);
        add32(f.bytes, 0);
        add32(f.bytes, 0);
        add64(f.bytes, count);
        add64(f.bytes, count);
        add64(f.bytes, quint64(directory.size()));
        add64(f.bytes, quint64(directoryAt));
        f.zip64Locator = f.bytes.size();
        add32(f.bytes, 0x07064b50);
        add32(f.bytes, 0);
        // The locator is how a reader finds the zip64 end record: this offset lies 8 bytes into
        // it, and the number of disks 16 bytes into it. Two damage rows change exactly these
        // fields.
        add64(f.bytes, quint64(f.zip64End));
        add32(f.bytes, 1);
    }
    f.end = f.bytes.size();
    add32(f.bytes, 0x06054b50);
    add16(f.bytes, 0);
    add16(f.bytes, 0);
    // In the zip64 form the counts, the size and the offset are all markers, so the reader cannot
    // get by without the zip64 record.
    add16(f.bytes, options.zip64 ? 0xFFFF : count);
    add16(f.bytes, options.zip64 ? 0xFFFF : count);
    add32(f.bytes, options.zip64 ? 0xFFFFFFFF : quint32(directory.size()));
    add32(f.bytes, options.zip64 ? 0xFFFFFFFF : quint32(directoryAt));
    // The end record is 22 bytes plus the comment, so with a comment it no longer sits at a fixed
    // distance from the end and has to be searched for.
    add16(f.bytes, quint16(options.comment.size()));
    f.bytes += options.comment;
    return f;
}

// Each row is 31 bytes in UTF-8, which makes 200 × 31 + 11 + 12 = 6,223 bytes. The repetition
// makes the deflated form much shorter, so the two sizes of the entry clearly differ.
const QByteArray kSheet = QByteArray("<sheetData>") +
                          QByteArray("<row><c><v>李明</v></c></row>").repeated(200) +
                          QByteArray("</sheetData>");

// The order matters: the damage rows use index 0 as the stored entry and index 1 as the deflated
// sheet.
QList<FixtureEntry> twoEntries() {
    return {{"[Content_Types].xml", "<Types/>", 0}, {"xl/worksheets/sheet1.xml", kSheet, 8}};
}

// "" when the archive opens and every entry reads; otherwise the kind of ZipError.
QString outcome(const QByteArray& bytes) {
    try {
        const ZipArchive zip(bytes);
        for (const ZipArchive::Entry& entry : zip.entries()) zip.read(entry);
        return QString();
    } catch (const ZipError& error) {
        switch (error.kind()) {
            case ZipError::Kind::Damaged:
                return QStringLiteral("damaged");
            case ZipError::Kind::Encrypted:
                return QStringLiteral("encrypted");
            case ZipError::Kind::Unsupported:
                return QStringLiteral("unsupported");
            case ZipError::Kind::TooLarge:
                return QStringLiteral("too large");
        }
    }
    return QStringLiteral("?");
}

}  // namespace

class TestZipArchive : public QObject {
    Q_OBJECT

private slots:
    void readsWhatWritersProduce_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("stored and deflated") << buildZip(twoEntries()).bytes;
        QTest::newRow("zip64 sizes and offsets") << buildZip(twoEntries(), zip64Form()).bytes;
        QTest::newRow("sizes after the data") << buildZip(twoEntries(), sizesAfterDataForm()).bytes;
        // The comment contains the end record's signature, so a backward search meets it before
        // the real one. Only 17 bytes remain from there, fewer than the 22 of an end record, so
        // the reader has to pass over it and search on.
        QTest::newRow("archive comment")
            << buildZip(twoEntries(), withComment(QByteArray("PK\x05\x06 in a comment", 17))).bytes;
        QList<FixtureEntry> empty = twoEntries();
        // The two empty entries differ: the deflated one has compressed bytes for a size of 0,
        // while the stored one has no data at all.
        empty.append({"xl/empty-deflated.xml", {}, 8});
        empty.append({"xl/empty-stored.xml", {}, 0});
        QTest::newRow("empty entries") << buildZip(empty).bytes;
    }

    void readsWhatWritersProduce() {
        QFETCH(QByteArray, bytes);
        const ZipArchive zip(bytes);
        QVERIFY(zip.entries().size() >= 2);
        // The name is looked up in another case than it was written, so find must ignore case.
        const ZipArchive::Entry* types = zip.find(u"[content_types].XML");
        QVERIFY(types);
        QCOMPARE(zip.read(*types), QByteArray("<Types/>"));
        const ZipArchive::Entry* sheet = zip.find(u"xl/worksheets/sheet1.xml");
        QVERIFY(sheet);
        QCOMPARE(zip.read(*sheet), kSheet);
        QVERIFY(!zip.find(u"xl/worksheets/sheet2.xml"));
        for (const ZipArchive::Entry& entry : zip.entries())
            QCOMPARE(zip.read(entry).size(), qsizetype(entry.size));
    }

    void refusesDamagedAndUnsupported_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const Fixture f = buildZip(twoEntries());
        const Fixture f64 = buildZip(twoEntries(), zip64Form());
        auto changed = [](const Fixture& fixture, auto&& change) {
            QByteArray b = fixture.bytes;
            change(b);
            return b;
        };
        const qsizetype sheetLocal = f.local[1];
        const qsizetype sheetCentral = f.central[1];
        const qsizetype sheetData = sheetLocal + 30 + 24;

        QTest::newRow("no bytes") << QByteArray() << "damaged";
        QTest::newRow("only a local header") << f.bytes.left(30) << "damaged";
        QTest::newRow("cut inside the data") << f.bytes.left(sheetData + 10) << "damaged";
        QTest::newRow("cut inside the directory") << f.bytes.left(sheetCentral + 20) << "damaged";
        QTest::newRow("cut inside the end record") << f.bytes.chopped(5) << "damaged";
        QTest::newRow("directory beyond the end")
            << changed(f, [&](QByteArray& b) { put32(b, f.end + 16, 0x7FFFFFF0); }) << "damaged";
        QTest::newRow("directory size beyond the end")
            << changed(f, [&](QByteArray& b) { put32(b, f.end + 12, 0xFFFFFFF0); }) << "damaged";
        QTest::newRow("more entries than the directory holds")
            << changed(f, [&](QByteArray& b) { put16(b, f.end + 10, 0xFFFF); }) << "damaged";
        QTest::newRow("directory entry signature")
            << changed(f, [&](QByteArray& b) { b[sheetCentral] = 'X'; }) << "damaged";
        QTest::newRow("name longer than the directory")
            << changed(f, [&](QByteArray& b) { put16(b, sheetCentral + 28, 0xFFFF); }) << "damaged";
        QTest::newRow("extra field longer than the directory")
            << changed(f, [&](QByteArray& b) { put16(b, sheetCentral + 30, 0x8000); }) << "damaged";
        QTest::newRow("local header beyond the end")
            << changed(f, [&](QByteArray& b) { put32(b, sheetCentral + 42, 0xFFFFFF00); })
            << "damaged";
        QTest::newRow("local header signature")
            << changed(f, [&](QByteArray& b) { b[sheetLocal + 1] = 'X'; }) << "damaged";
        QTest::newRow("local name length beyond the end")
            << changed(f, [&](QByteArray& b) { put16(b, sheetLocal + 26, 0xFFFF); }) << "damaged";
        QTest::newRow("compressed size beyond the end")
            << changed(f, [&](QByteArray& b) { put32(b, sheetCentral + 20, 0x7FFFFFFF); })
            << "damaged";
        QTest::newRow("compressed data cut short")
            << changed(f, [&](QByteArray& b) { put32(b, sheetCentral + 20, 12); }) << "damaged";
        QTest::newRow("declared size too small") << changed(f, [&](QByteArray& b) {
            put32(b, sheetCentral + 24, quint32(kSheet.size() - 1));
        }) << "damaged";
        QTest::newRow("declared size too large") << changed(f, [&](QByteArray& b) {
            put32(b, sheetCentral + 24, quint32(kSheet.size() + 1));
        }) << "damaged";
        QTest::newRow("wrong CRC")
            << changed(f, [&](QByteArray& b) { put32(b, sheetCentral + 16, 0x12345678); })
            << "damaged";
        QTest::newRow("deflate data overwritten") << changed(f, [&](QByteArray& b) {
            b.replace(sheetData + 4, 16, QByteArray(16, '\xFF'));
        }) << "damaged";
        QTest::newRow("stored entry with two sizes")
            << changed(f, [&](QByteArray& b) { put32(b, f.central[0] + 24, 7); }) << "damaged";
        QTest::newRow("zip64 end record beyond the end")
            << changed(f64, [&](QByteArray& b) { put64(b, f64.zip64Locator + 8, 1ull << 40); })
            << "damaged";
        QTest::newRow("zip64 end record signature")
            << changed(f64, [&](QByteArray& b) { b[f64.zip64End] = 'X'; }) << "damaged";
        QTest::newRow("zip64 extra field too short")
            << changed(f64, [&](QByteArray& b) { put16(b, f64.central[1] + 46 + 24 + 2, 8); })
            << "damaged";

        QTest::newRow("encrypted entry")
            << changed(f, [&](QByteArray& b) { put16(b, sheetCentral + 8, 0x0001); })
            << "encrypted";
        QTest::newRow("AES-encrypted entry")
            << changed(f, [&](QByteArray& b) { put16(b, sheetCentral + 10, 99); }) << "encrypted";
        QTest::newRow("bzip2 entry")
            << changed(f, [&](QByteArray& b) { put16(b, sheetCentral + 10, 12); }) << "unsupported";
        // A part of 300 MB is too large to read, not a compression method out of reach.
        QTest::newRow("entry of 300 MB")
            << changed(f, [&](QByteArray& b) { put32(b, sheetCentral + 24, 300u << 20); })
            << "too large";
        QTest::newRow("archive on several disks")
            << changed(f, [&](QByteArray& b) { put16(b, f.end + 4, 1); }) << "unsupported";
        QTest::newRow("zip64 archive on several disks")
            << changed(f64, [&](QByteArray& b) { put32(b, f64.zip64Locator + 16, 3); })
            << "unsupported";
    }

    void refusesDamagedAndUnsupported() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QCOMPARE(outcome(bytes), error);
    }

    // Random overwrites and cuts of good archives: each one opens and reads, or ends in
    // ZipError; whatever reads has its declared size. (Run under AddressSanitizer, this shows
    // reads outside the bytes.)
    void randomDamageEndsInZipError() {
        const QList<QByteArray> archives = {buildZip(twoEntries()).bytes,
                                            buildZip(twoEntries(), zip64Form()).bytes,
                                            buildZip(twoEntries(), sizesAfterDataForm()).bytes};
        // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
        QRandomGenerator random(18);
        int refused = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = archives[round % archives.size()];
            if (round % 7 == 0) {
                // bounded leaves out its upper limit, so at least one byte is cut off and nothing
                // at all may remain. This applies to 429 of the 3,000 rounds, shared evenly among
                // the three archives because 3 and 7 have no common factor.
                bytes.truncate(qsizetype(random.bounded(quint32(bytes.size()))));
            } else {
                // One to four bytes are overwritten. A new byte can equal the old one or hit a
                // field that the reader ignores, so some of these archives still read correctly.
                for (int n = 1 + int(random.bounded(4)); n > 0; --n) {
                    const qsizetype at = qsizetype(random.bounded(quint32(bytes.size())));
                    bytes[at] = char(random.bounded(256));
                }
            }
            try {
                const ZipArchive zip(bytes);
                for (const ZipArchive::Entry& entry : zip.entries())
                    QCOMPARE(zip.read(entry).size(), qsizetype(entry.size));
            } catch (const ZipError&) {
                ++refused;
            }
        }
        // Guards against a test that proves nothing: if almost every archive still opened, the
        // damage would not be reaching the fields the reader follows.
        QVERIFY2(refused > 300, qPrintable(QString::number(refused)));
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestZipArchive)
#include "tst_zip_archive.moc"
