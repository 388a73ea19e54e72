/*
 * Assembles EXIF data byte by byte, nested from the TIFF block through the APP1 segment into an
 * existing JPEG, and supplies scripted mattes and pixel helpers for image tests. The scripted
 * service counts its model calls, so a test can tell which model was asked and how often.
 */
#include "photo_fixtures.h"

#include <opencv2/imgproc.hpp>
#include <utility>

namespace quorvel::test {

namespace {
// Appends the low `width` bytes of the value: 0x0112 in two bytes becomes 12 01 in little-endian
// order and 01 12 in big-endian order.
void put(QByteArray& out, uint32_t value, int width, bool littleEndian) {
    for (int i = 0; i < width; ++i) {
        const int shift = littleEndian ? 8 * i : 8 * (width - 1 - i);
        out.append(char((value >> shift) & 0xFF));
    }
}
}  // namespace

QByteArray tiffWithOrientation(int orientation, bool littleEndian) {
    QByteArray tiff(littleEndian ? "II" : "MM");
    put(tiff, 42, 2, littleEndian);
    // The offset counts from the start of the TIFF block: 2 bytes of order mark, 2 of magic number
    // and 4 of this offset make 8.
    put(tiff, 8, 4, littleEndian);  // first directory right after the header
    put(tiff, 1, 2, littleEndian);  // one entry
    put(tiff, 0x0112, 2, littleEndian);
    put(tiff, 3, 2, littleEndian);  // SHORT
    put(tiff, 1, 4, littleEndian);  // one value
    // A SHORT sits in the first two bytes of the four-byte value field in either byte order, so
    // writing it as one four-byte number would misplace it in big-endian files.
    put(tiff, uint32_t(orientation), 2, littleEndian);
    put(tiff, 0, 2, littleEndian);  // padding of the value field
    put(tiff, 0, 4, littleEndian);  // no next directory
    return tiff;
}

QByteArray app1Segment(const QByteArray& payload) {
    QByteArray segment("\xFF\xE1", 2);
    // The length includes its own two bytes but not the marker, so a 32-byte payload gives 34. The
    // payload can be at most 65533 bytes.
    put(segment, uint32_t(payload.size() + 2), 2, false);
    return segment + payload;
}

QByteArray insertAfterSoi(const QByteArray& jpeg, const QByteArray& segments) {
    return jpeg.left(2) + segments + jpeg.mid(2);
}

QByteArray jpegWithOrientation(const QByteArray& jpeg, int orientation, bool littleEndian) {
    // The explicit length keeps the two zero bytes that end the Exif identifier.
    return insertAfterSoi(jpeg, app1Segment(QByteArray("Exif\0\0", 6) +
                                            tiffWithOrientation(orientation, littleEndian)));
}

ScriptedMatting::ScriptedMatting(Script rvm, Script modnet)
    : MattingService(QString(), QString()), rvm_(std::move(rvm)), modnet_(std::move(modnet)) {}

cv::Mat ScriptedMatting::inferRvm(const cv::Mat& image) {
    // Counted before the script runs, so a call that throws still shows up.
    ++rvmRuns;
    return rvm_(image);
}

cv::Mat ScriptedMatting::inferModnet(const cv::Mat& image) {
    ++modnetRuns;
    return modnet_(image);
}

cv::Mat ellipseMatte(const cv::Mat& image) {
    cv::Mat matte = cv::Mat::zeros(image.size(), CV_8U);
    cv::ellipse(matte, cv::Point(image.cols / 2, image.rows / 2),
                cv::Size(image.cols / 4, image.rows / 3), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    return matte;
}

void layOver(cv::Mat& bottom, const cv::Mat& top, const cv::Mat& alpha) {
    for (int r = 0; r < bottom.rows; ++r)
        for (int c = 0; c < bottom.cols; ++c) {
            const double a = alpha.at<uchar>(r, c) / 255.0;
            cv::Vec3b& b = bottom.at<cv::Vec3b>(r, c);
            const cv::Vec3b& t = top.at<cv::Vec3b>(r, c);
            for (int k = 0; k < 3; ++k) b[k] = cv::saturate_cast<uchar>(a * t[k] + (1 - a) * b[k]);
        }
}

int offWhiteBackground(const cv::Mat& photo) {
    cv::Mat light, white, edged, nearEdge;
    cv::inRange(photo, cv::Scalar::all(240), cv::Scalar::all(255), light);
    cv::inRange(photo, cv::Scalar::all(255), cv::Scalar::all(255), white);
    cv::inRange(photo, cv::Scalar::all(250), cv::Scalar::all(255), edged);
    // A 33-pixel square reaches 16 pixels to each side. A lone (252, 252, 252) pixel amid pure
    // white is counted, but not when a dark pixel lies 10 columns away.
    cv::dilate(~edged, nearEdge, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(33, 33)));
    return cv::countNonZero(light & ~white & ~nearEdge);
}

}  // namespace quorvel::test
