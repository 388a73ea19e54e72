#include "imaging/image_header.h"

#include <algorithm>
#include <cctype>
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

// Walks the JPEG's segments up to its first scan: the frame size, and where the scan's
// entropy-coded data begins (0 when there is no scan).
struct JpegLayout {
    std::optional<cv::Size> size;
    qsizetype scanData = 0;
};

JpegLayout jpegLayout(const Bytes& b) {
    JpegLayout layout;
    qsizetype p = 2;
    while (true) {
        // Fill bytes (several 0xFF in a row) may stand before a marker.
        while (b.u8(p) == 0xFFu && b.u8(p + 1) == 0xFFu)
            ++p;
        if (b.u8(p) != 0xFFu)
            return layout;
        const auto marker = b.u8(p + 1);
        const auto length = b.be16(p + 2);
        if (!marker || !length || *length < 2)
            return layout;
        if (isStartOfFrame(*marker) && !layout.size)
            layout.size = sizeOf(b.be16(p + 7), b.be16(p + 5));
        if (*marker == 0xDA) {
            layout.scanData = p + 2 + *length;
            return layout;
        }
        p += 2 + *length;
    }
}

std::optional<cv::Size> tiffSize(const Bytes& b) {
    const bool little = b.u8(0) == 0x49u;
    const auto u16 = [&](qsizetype at) { return little ? b.le16(at) : b.be16(at); };
    const auto u32 = [&](qsizetype at) { return little ? b.le32(at) : b.be32(at); };
    const auto directory = u32(4);
    if (!directory)
        return std::nullopt;
    const auto count = u16(*directory);
    if (!count)
        return std::nullopt;
    std::optional<std::uint32_t> width, height;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const qsizetype entry = qsizetype(*directory) + 2 + 12 * qsizetype(i);
        const auto tag = u16(entry);
        const auto type = u16(entry + 2);
        if (!tag || !type)
            return std::nullopt;
        // SHORT (3) values sit in the first two bytes of the value field, LONG (4) in four.
        const auto value = *type == 3 ? u16(entry + 8) : u32(entry + 8);
        if (*tag == 256)
            width = value;
        else if (*tag == 257)
            height = value;
    }
    return sizeOf(width, height);
}

// PNM: "P1".."P7" then width and height as decimal text, comments starting with '#'.
std::optional<cv::Size> pnmSize(const QByteArray& bytes) {
    qsizetype p = 2;
    std::uint64_t numbers[2] = {0, 0};
    for (std::uint64_t& number : numbers) {
        while (p < bytes.size() && (std::isspace(uchar(bytes[p])) || bytes[p] == '#')) {
            if (bytes[p] == '#')
                while (p < bytes.size() && bytes[p] != '\n')
                    ++p;
            else
                ++p;
        }
        const qsizetype start = p;
        while (p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9' && number < 0x7fffffff)
            number = number * 10 + std::uint64_t(bytes[p++] - '0');
        if (p == start)
            return std::nullopt;
    }
    return sizeOf(std::uint32_t(std::min<std::uint64_t>(numbers[0], 0x7fffffff)),
                  std::uint32_t(std::min<std::uint64_t>(numbers[1], 0x7fffffff)));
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

std::optional<cv::Size> declaredImageSize(const QByteArray& bytes) {
    const Bytes b(bytes);
    if (isJpeg(b))
        return jpegLayout(b).size;
    if (b.startsWith(0, "\x89PNG\r\n\x1a\n", 8) && b.startsWith(12, "IHDR", 4))
        return sizeOf(b.be32(16), b.be32(20));
    if (b.startsWith(0, "BM", 2)) {
        // Height is signed: negative for top-down bitmaps.
        const auto w = b.le32(18), h = b.le32(22);
        if (!w || !h)
            return std::nullopt;
        const auto magnitude = [](std::uint32_t v) {
            const std::int32_t s = std::int32_t(v);
            return s < 0 ? std::uint32_t(-std::int64_t(s)) : v;
        };
        return sizeOf(magnitude(*w), magnitude(*h));
    }
    if (b.startsWith(0, "GIF8", 4))
        return sizeOf(b.le16(6), b.le16(8));
    if (b.startsWith(0, "RIFF", 4) && b.startsWith(8, "WEBP", 4))
        return webpSize(b);
    if (b.startsWith(0, "II*\0", 4) || b.startsWith(0, "MM\0*", 4))
        return tiffSize(b);
    if (bytes.size() > 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7')
        return pnmSize(bytes);
    return std::nullopt;
}

bool jpegEndsEarly(const QByteArray& bytes) {
    const Bytes b(bytes);
    if (!isJpeg(b))
        return false;
    const qsizetype scan = jpegLayout(b).scanData;
    if (scan <= 0 || scan >= bytes.size())
        return true;
    // Entropy-coded data never holds FF D9 (a data byte FF is followed by 00), so the first
    // FF D9 after the scan header ends the image; a later progressive scan comes before it.
    return bytes.indexOf(QByteArrayView("\xFF\xD9", 2), scan) < 0;
}

}  // namespace quorvel
