/*
 * Finds the orientation value in a JPEG's metadata and turns decoded pixels to match.
 * readExifOrientation walks the segments from the start marker to the first Exif block and hands
 * its TIFF header to readTiffOrientation, which searches one directory for the tag. A value found
 * there is passed on unfiltered, and applyOrientation ignores those it has no case for.
 */
#include "imaging/exif_orientation.h"

#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>

namespace quorvel {

namespace {

// Keeps a reference to the bytes, so they must outlive the reader.
class ByteReader {
public:
    ByteReader(const QByteArray& bytes, bool littleEndian)
        : bytes_(bytes), littleEndian_(littleEndian) {}

    std::optional<uint32_t> u8(qint64 offset) const {
        if (offset < 0 || offset >= bytes_.size())
            return std::nullopt;
        return uint8_t(bytes_[qsizetype(offset)]);
    }
    std::optional<uint32_t> u16(qint64 offset) const { return read(offset, 2); }
    std::optional<uint32_t> u32(qint64 offset) const { return read(offset, 4); }

private:
    std::optional<uint32_t> read(qint64 offset, int width) const {
        // Subtracting the width from the size, rather than adding it to the offset, cannot
        // overflow on a huge offset.
        if (offset < 0 || offset > bytes_.size() - width)
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < width; ++i) {
            const uint32_t byte = uint8_t(bytes_[qsizetype(offset + i)]);
            // Bytes 01 12 read as 0x0112 in big-endian order, and 12 01 gives the same value in
            // little-endian order.
            value |= littleEndian_ ? byte << (8 * i) : byte << (8 * (width - 1 - i));
        }
        return value;
    }

    const QByteArray& bytes_;
    bool littleEndian_;
};

constexpr int kNoOrientation = 1;
constexpr uint32_t kOrientationTag = 0x0112;

}  // namespace

int readExifOrientation(const QByteArray& bytes) {
    const qint64 length = bytes.size();
    if (length < 4 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xD8)
        return kNoOrientation;
    const ByteReader reader(bytes, false);  // JPEG segment lengths are big-endian
    qint64 p = 2;
    // This bound covers the four bytes read below, which is why those optionals are dereferenced
    // unchecked.
    while (p + 4 < length) {
        if (*reader.u8(p) != 0xFF)
            break;
        const uint32_t marker = *reader.u8(p + 1);
        const qint64 segmentLength = *reader.u16(p + 2);
        if (marker == 0xE1 && p + 12 < length &&
            bytes.mid(qsizetype(p + 4), 5) == QByteArray("Exif", 5))
            return readTiffOrientation(bytes, qsizetype(p + 10));
        p += segmentLength + 2;  // the length counts its own two bytes, not the marker
        if (marker == 0xDA)      // start of scan: no metadata after it
            break;
    }
    return kNoOrientation;
}

int readTiffOrientation(const QByteArray& bytes, qsizetype offset) {
    const qint64 t = offset;
    const std::optional<uint32_t> order = ByteReader(bytes, true).u8(t);
    if (!order)
        return kNoOrientation;
    const ByteReader reader(bytes, *order == 0x49);  // "II" little-endian, otherwise "MM"
    const std::optional<uint32_t> directory = reader.u32(t + 4);
    if (!directory)
        return kNoOrientation;
    // Directory offsets count from the TIFF header: with the header at 12 and an offset of 8, the
    // directory is at 20, its first entry at 22 and that entry's value at 30.
    const qint64 d = t + *directory;
    const std::optional<uint32_t> count = reader.u16(d);
    if (!count)
        return kNoOrientation;
    // A false count cannot run on for long, as the first entry past the end of the data stops the
    // search.
    for (uint32_t i = 0; i < *count; ++i) {
        const qint64 entry = d + 2 + 12 * qint64(i);
        const std::optional<uint32_t> tag = reader.u16(entry);
        if (!tag)
            return kNoOrientation;
        if (*tag == kOrientationTag) {
            const std::optional<uint32_t> value = reader.u16(entry + 8);
            return value ? int(*value) : kNoOrientation;
        }
    }
    return kNoOrientation;
}

void applyOrientation(cv::Mat& image, int orientation) {
    cv::Mat turned;
    switch (orientation) {
        case 2:
            cv::flip(image, turned, 1);
            break;
        case 3:
            cv::rotate(image, turned, cv::ROTATE_180);
            break;
        case 6:
            cv::rotate(image, turned, cv::ROTATE_90_CLOCKWISE);
            break;
        case 8:
            cv::rotate(image, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
            break;
        default:
            return;
    }
    // Quarter turns swap width and height, so the image gets a new buffer; other views on the old
    // pixels stay unturned.
    image = turned;
}

}  // namespace quorvel
