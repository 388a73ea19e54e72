#include "imaging/image_codec.h"

#include <stdexcept>
#include <string>

#include "imaging/image_header.h"
#include "imaging/jpeg_completeness.h"

namespace quorvel {

cv::Mat decodeImage(const QByteArray& bytes, int flags) {
    if (bytes.isEmpty())
        return {};
    const cv::Mat raw(1, int(bytes.size()), CV_8U, const_cast<char*>(bytes.constData()));
    return cv::imdecode(raw, flags);
}

cv::Mat decodePicture(const QByteArray& bytes, int flags) {
    if (bytes.isEmpty())
        throw std::runtime_error("无法读取该图片，请换一张");
    // Only the formats a photo comes in reach the decoder, each after its header has told
    // the size: OpenCV would decode others (HDR, JPEG 2000, EXR, BigTIFF …) before any limit.
    const std::optional<DeclaredPicture> declared = declaredPicture(bytes);
    if (!declared)
        throw std::runtime_error(isOtherPictureFormat(bytes) ? "不支持的图片格式"
                                                             : "无法读取该图片，请换一张");
    if (declared->size) {
        const qint64 pixels = qint64(declared->size->width) * qint64(declared->size->height);
        if (pixels > kMaxPicturePixels ||
            pixels * declared->bytesPerPixel > kMaxPicturePixels * 4)
            throw std::runtime_error("图片过大，请换一张");
        // No format packs a photo's pixels much tighter than deflate's limit of about 1 000
        // to one (a blank JPEG comes to 200–500): a small file that claims more is cut short
        // or made to make the decoder allocate for nothing.
        if (pixels * 3 > kMaxPictureExpansion * qint64(bytes.size()) + (qint64(1) << 20))
            throw std::runtime_error("图片不完整，请换一张");
    }
    // Without a size nothing decodes: a decoder reading on past what the header check saw
    // could allocate for a frame it finds later.
    if (!declared->size)
        throw std::runtime_error(declared->cutShort ? "图片不完整，请换一张"
                                                    : "无法读取该图片，请换一张");
    if (declared->format == PictureFormat::Jpeg && jpegEndsEarly(bytes))
        throw std::runtime_error("图片不完整，请换一张");
    cv::Mat image;
    try {
        image = decodeImage(bytes, flags);
    } catch (const cv::Exception&) {
        // The decoder's own limits and format errors arrive as English assertion texts.
        image.release();
    }
    // A decoder that read another size than the header declares is not trusted either.
    if (image.empty() || qint64(image.cols) * qint64(image.rows) > kMaxPicturePixels)
        throw std::runtime_error("无法读取该图片，请换一张");
    return image;
}

QByteArray encodeImage(const char* extension, const cv::Mat& image,
                       const std::vector<int>& params) {
    std::vector<uchar> buffer;
    if (!cv::imencode(extension, image, buffer, params))
        throw std::runtime_error(std::string("could not encode image as ") + extension);
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size()));
}

QByteArray encodeJpeg95(const cv::Mat& image) {
    return encodeImage(".jpg", image, {cv::IMWRITE_JPEG_QUALITY, 95});
}

QByteArray withJfifDensity(QByteArray jpeg, int dpi) {
    if (!jpeg.startsWith("\xFF\xD8"))
        return jpeg;
    const char density[4] = {char((dpi >> 8) & 0xFF), char(dpi & 0xFF), char((dpi >> 8) & 0xFF),
                             char(dpi & 0xFF)};
    // APP0: marker, length 16, "JFIF\0", version 1.1, units (1: per inch), densities, no thumbnail.
    if (jpeg.size() >= 18 && jpeg.mid(2, 2) == "\xFF\xE0" && jpeg.mid(6, 5) == QByteArray("JFIF", 5)) {
        jpeg[13] = 1;
        jpeg.replace(14, 4, density, 4);
        return jpeg;
    }
    QByteArray app0("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01", 12);
    app0.append(density, 4);
    app0.append("\x00\x00", 2);
    jpeg.insert(2, app0);
    return jpeg;
}

}  // namespace quorvel
