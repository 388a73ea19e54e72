#pragma once
// What an encoded image's header says about it, read without decoding any pixel: the
// station refuses enormous or incomplete pictures before the decoder allocates for them.
#include <QByteArray>
#include <opencv2/core/types.hpp>
#include <optional>

namespace quorvel {

// The formats a school photo or a photographed page comes in, the only ones the station
// decodes. TIFF means classic TIFF as libtiff reads it; BigTIFF is none of them.
enum class PictureFormat { Jpeg, Png, Bmp, WebP, Tiff };

// What the header of a picture in one of those formats declares.
struct DeclaredPicture {
    PictureFormat format;
    // Nothing when the header is too short or does not say.
    std::optional<cv::Size> size;
    // With no size: true when the bytes end before the header could tell it (a file cut
    // short), false when the header is malformed.
    bool cutShort = false;
    // The most bytes one pixel takes while the decoder works on it: 3 for the 8-bit colour
    // pictures, more for a TIFF with wide or many samples.
    int bytesPerPixel = 3;
};

// The format the bytes' signature names and what its header declares; nothing for any other
// format, or for bytes that are no picture.
std::optional<DeclaredPicture> declaredPicture(const QByteArray& bytes);

// True for the signature of a picture format the station does not decode: GIF, the PNM
// family (PAM, PFM), Radiance HDR, JPEG 2000, Sun raster, OpenEXR, BigTIFF, DICOM, and the
// HEIF and AVIF files of phones. Such files are told apart from bytes that are no picture.
bool isOtherPictureFormat(const QByteArray& bytes);

// The width and height declaredPicture finds; nothing for other formats or a header too
// short to hold them.
std::optional<cv::Size> declaredImageSize(const QByteArray& bytes);

}  // namespace quorvel
