#include "imaging/image_header.h"

#include <algorithm>
#include <cstdint>

namespace quorvel {

namespace {

// Bounds-checked readers over the bytes; a read past the end gives nothing.
class Bytes {
public:
    explicit Bytes(const QByteArray& bytes) : m_bytes(bytes) {}
    qsizetype size() const { return m_bytes.size(); }
    std::optional<std::uint32_t> u8(qsizetype at) const {
        if (at < 0 || at >= m_bytes.size())
            return std::nullopt;
        return std::uint8_t(m_bytes[at]);
    }
    std::optional<std::uint32_t> be16(qsizetype at) const { return read(at, 2, false); }
    std::optional<std::uint32_t> le16(qsizetype at) const { return read(at, 2, true); }
    std::optional<std::uint32_t> be32(qsizetype at) const { return read(at, 4, false); }
    std::optional<std::uint32_t> le32(qsizetype at) const { return read(at, 4, true); }
    bool startsWith(qsizetype at, const char* text, qsizetype length) const {
        return at >= 0 && at + length <= m_bytes.size() &&
               m_bytes.mid(at, length) == QByteArray(text, length);
    }

private:
    std::optional<std::uint32_t> read(qsizetype at, int count, bool little) const {
        if (at < 0 || at + count > m_bytes.size())
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint32_t byte = std::uint8_t(m_bytes[at + (little ? count - 1 - i : i)]);
            value = (value << 8) | byte;
        }
        return value;
    }
    const QByteArray& m_bytes;
};

std::optional<cv::Size> sizeOf(std::optional<std::uint32_t> w, std::optional<std::uint32_t> h) {
    if (!w || !h)
        return std::nullopt;
    // Sizes beyond int are enormous by any measure; keep them enormous rather than wrapping.
    const auto clampInt = [](std::uint32_t v) { return int(std::min<std::uint32_t>(v, 0x7fffffff)); };
    return cv::Size(clampInt(*w), clampInt(*h));
}

bool isJpeg(const Bytes& b) { return b.u8(0) == 0xFFu && b.u8(1) == 0xD8u; }

// Start-of-frame markers: every C0–CF except DHT (C4), JPG (C8) and DAC (CC).
bool isStartOfFrame(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the JPEG's segments up to its first scan: the frame size.
struct JpegLayout {
    std::optional<cv::Size> size;
    bool cutShort = false;  // the bytes ended before a frame
};

JpegLayout jpegLayout(const Bytes& b) {
    JpegLayout layout;
    qsizetype p = 2;
    while (true) {
        // Stray bytes before a marker are skipped, as libjpeg skips them (it warns and reads
        // on), so that the frame found here is the one the decoder will allocate for; fill
        // bytes (several 0xFF in a row) may stand before a marker too.
        while (p < b.size() && (b.u8(p) != 0xFFu || b.u8(p + 1) == 0xFFu || b.u8(p + 1) == 0u))
            ++p;
        const auto marker = b.u8(p + 1);
        const auto length = b.be16(p + 2);
        if (p >= b.size() || !marker || !length || p + 2 + qsizetype(*length) > b.size()) {
            layout.cutShort = true;
            return layout;
        }
        if (*length < 2)
            return layout;
        if (isStartOfFrame(*marker) && !layout.size) {
            // A frame a photo can have: 8- or 12-bit samples, one, three or four components,
            // and a length that holds exactly them. Any other frame is refused before a
            // decoder sets up its buffers for it.
            const auto precision = b.u8(p + 4);
            const auto components = b.u8(p + 9);
            if (!precision || !components || (*precision != 8 && *precision != 12) ||
                (*components != 1 && *components != 3 && *components != 4) ||
                *length != 8 + 3 * *components)
                return layout;
            layout.size = sizeOf(b.be16(p + 7), b.be16(p + 5));
        }
        if (*marker == 0xDA)
            return layout;
        p += 2 + *length;
    }
}

// One value of a TIFF directory entry the way libtiff takes an image-size tag: a single
// unsigned or non-negative signed BYTE, SHORT or LONG; anything else gives nothing.
std::optional<std::uint32_t> tiffValue(const Bytes& b, qsizetype entry, bool little) {
    const auto u16 = [&](qsizetype at) { return little ? b.le16(at) : b.be16(at); };
    const auto u32 = [&](qsizetype at) { return little ? b.le32(at) : b.be32(at); };
    const auto type = u16(entry + 2);
    const auto count = u32(entry + 4);
    if (!type || count != 1u)
        return std::nullopt;
    const auto below = [](std::optional<std::uint32_t> v, std::uint32_t limit) {
        return v && *v < limit ? v : std::nullopt;
    };
    switch (*type) {
    case 1:  // BYTE
        return b.u8(entry + 8);
    case 3:  // SHORT
        return u16(entry + 8);
    case 4:  // LONG
        return u32(entry + 8);
    case 6:  // SBYTE
        return below(b.u8(entry + 8), 0x80u);
    case 8:  // SSHORT
        return below(u16(entry + 8), 0x8000u);
    case 9:  // SLONG
        return below(u32(entry + 8), 0x80000000u);
    default:
        return std::nullopt;
    }
}

// The first value of the BitsPerSample entry: one SHORT per sample, kept in the entry
// itself up to two samples, elsewhere in the file beyond that.
std::optional<std::uint32_t> tiffBitsPerSample(const Bytes& b, qsizetype entry, bool little) {
    const auto u16 = [&](qsizetype at) { return little ? b.le16(at) : b.be16(at); };
    const auto u32 = [&](qsizetype at) { return little ? b.le32(at) : b.be32(at); };
    const auto count = u32(entry + 4);
    if (u16(entry + 2) != 3u || !count || *count == 0)
        return std::nullopt;
    if (*count <= 2)
        return u16(entry + 8);
    const auto at = u32(entry + 8);
    return at ? u16(qsizetype(*at)) : std::nullopt;
}

DeclaredPicture tiffPicture(const Bytes& b) {
    // Pictures in layouts OpenCV has no direct path for go through a four-byte RGBA buffer.
    DeclaredPicture picture{PictureFormat::Tiff, std::nullopt, false, 4};
    const bool little = b.u8(0) == 0x49u;
    const auto u16 = [&](qsizetype at) { return little ? b.le16(at) : b.be16(at); };
    const auto u32 = [&](qsizetype at) { return little ? b.le32(at) : b.be32(at); };
    const auto directory = u32(4);
    if (!directory)
        return picture;
    const auto count = u16(*directory);
    if (!count)
        return picture;
    // libtiff keeps the first entry of a tag that appears twice; so does this reader. The
    // outer optional says whether the tag was seen, the inner one whether its value is sound.
    std::optional<std::optional<std::uint32_t>> width, height, samples, bits;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const qsizetype entry = qsizetype(*directory) + 2 + 12 * qsizetype(i);
        const auto tag = u16(entry);
        if (!tag)
            return picture;
        if (*tag == 256 && !width)
            width = tiffValue(b, entry, little);
        else if (*tag == 257 && !height)
            height = tiffValue(b, entry, little);
        else if (*tag == 277 && !samples)
            samples = tiffValue(b, entry, little);
        else if (*tag == 258 && !bits)
            bits = tiffBitsPerSample(b, entry, little);
    }
    if (!width || !height || !*width || !*height)
        return picture;
    // Missing tags have libtiff's defaults (one sample of one bit); unreadable ones count as
    // the widest a decoder could be asked for.
    const std::uint64_t sampleCount = samples ? samples->value_or(0xFFFF) : 1;
    const std::uint64_t sampleBits = bits ? bits->value_or(0xFFFF) : 1;
    const std::uint64_t pixelBytes = (std::min<std::uint64_t>(sampleCount, 0xFFFF) *
                                          std::min<std::uint64_t>(sampleBits, 0xFFFF) + 7) / 8;
    picture.bytesPerPixel = int(std::max<std::uint64_t>(4, pixelBytes));
    picture.size = sizeOf(**width, **height);
    return picture;
}

// Whether every chunk of the PNG up to its end chunk lies inside the bytes: the decoder takes
// a chunk's length on trust and allocates for it (a 276-byte file whose text chunk claimed
// 1.5 GB got it).
bool pngChunksFit(const Bytes& b) {
    qsizetype p = 8;
    while (true) {
        const auto length = b.be32(p);
        if (!length || qsizetype(*length) > b.size() - p - 12)
            return false;
        if (b.startsWith(p + 4, "IEND", 4))
            return true;
        p += 12 + qsizetype(*length);
    }
}

std::optional<cv::Size> webpSize(const Bytes& b) {
    if (b.startsWith(12, "VP8X", 4)) {
        const auto w = b.le32(24), h = b.le32(27);  // 24-bit fields, minus one
        if (!w || !h)
            return std::nullopt;
        return sizeOf((*w & 0xFFFFFF) + 1, (*h & 0xFFFFFF) + 1);
    }
    if (b.startsWith(12, "VP8L", 4)) {
        const auto bits = b.le32(21);  // 14 bits width − 1, 14 bits height − 1
        if (!bits)
            return std::nullopt;
        return sizeOf((*bits & 0x3FFF) + 1, ((*bits >> 14) & 0x3FFF) + 1);
    }
    if (b.startsWith(12, "VP8 ", 4)) {
        const auto w = b.le16(26), h = b.le16(28);
        if (!w || !h)
            return std::nullopt;
        return sizeOf(*w & 0x3FFF, *h & 0x3FFF);
    }
    return std::nullopt;
}

}  // namespace

// A DICOM file is known by "DICM" after a 128-byte preamble, whatever the preamble holds;
// OpenCV's DICOM decoder looks there first, so such bytes never count as the format their
// first bytes name (a JPEG-looking file with DICM at 128 went to it and aborted the process).
bool isDicom(const Bytes& b) { return b.startsWith(128, "DICM", 4); }

std::optional<DeclaredPicture> declaredPicture(const QByteArray& bytes) {
    const Bytes b(bytes);
    if (isDicom(b))
        return std::nullopt;
    if (isJpeg(b)) {
        const JpegLayout layout = jpegLayout(b);
        return DeclaredPicture{PictureFormat::Jpeg, layout.size, layout.cutShort};
    }
    if (b.startsWith(0, "\x89PNG\r\n\x1a\n", 8)) {
        if (!b.startsWith(12, "IHDR", 4) || !pngChunksFit(b))
            return DeclaredPicture{PictureFormat::Png, std::nullopt};
        return DeclaredPicture{PictureFormat::Png, sizeOf(b.be32(16), b.be32(20))};
    }
    if (b.startsWith(0, "BM", 2)) {
        // Height is signed: negative for top-down bitmaps.
        const auto w = b.le32(18), h = b.le32(22);
        if (!w || !h)
            return DeclaredPicture{PictureFormat::Bmp, std::nullopt};
        const auto magnitude = [](std::uint32_t v) {
            const std::int32_t s = std::int32_t(v);
            return s < 0 ? std::uint32_t(-std::int64_t(s)) : v;
        };
        return DeclaredPicture{PictureFormat::Bmp, sizeOf(magnitude(*w), magnitude(*h))};
    }
    if (b.startsWith(0, "RIFF", 4) && b.startsWith(8, "WEBP", 4))
        return DeclaredPicture{PictureFormat::WebP, webpSize(b)};
    if (b.startsWith(0, "II*\0", 4) || b.startsWith(0, "MM\0*", 4))
        return tiffPicture(b);
    return std::nullopt;
}

bool isOtherPictureFormat(const QByteArray& bytes) {
    const Bytes b(bytes);
    static const QByteArray signatures[] = {
        QByteArray("GIF8"),
        QByteArray("#?RADIANCE"),
        QByteArray("#?RGBE"),
        QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12),  // JPEG 2000 file
        QByteArray("\xFF\x4F\xFF\x51", 4),               // JPEG 2000 code stream
        QByteArray("\x59\xA6\x6A\x95", 4),               // Sun raster
        QByteArray("\x76\x2F\x31\x01", 4),               // OpenEXR
        QByteArray("II+\0", 4),                            // BigTIFF
        QByteArray("MM\0+", 4),
    };
    for (const QByteArray& signature : signatures)
        if (bytes.startsWith(signature))
            return true;
    // PBM, PGM, PPM, PAM (P1–P7) and PFM (PF, Pf), each followed by white space.
    if (bytes.size() > 2 && bytes[0] == 'P' &&
        ((bytes[1] >= '1' && bytes[1] <= '7') || bytes[1] == 'F' || bytes[1] == 'f') &&
        QByteArrayView(" \t\r\n").contains(bytes[2]))
        return true;
    return isDicom(b) || b.startsWith(4, "ftyp", 4);  // ISO media files: HEIF, AVIF
}

std::optional<cv::Size> declaredImageSize(const QByteArray& bytes) {
    const std::optional<DeclaredPicture> picture = declaredPicture(bytes);
    return picture ? picture->size : std::nullopt;
}

}  // namespace quorvel
