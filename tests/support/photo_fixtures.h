#pragma once
// Fixtures for the photo-processing tests: JPEG files with hand-made EXIF segments and a
// matting service whose model answers are scripted.
#include <QByteArray>
#include <QMetaType>
#include <functional>
#include <opencv2/core.hpp>

#include "photo/matting_service.h"

namespace quorvel::test {

// A TIFF block ("II" or "MM" byte order) whose first directory holds one Orientation entry.
QByteArray tiffWithOrientation(int orientation, bool littleEndian);

// An APP1 segment (marker, big-endian length, payload) around `payload`.
QByteArray app1Segment(const QByteArray& payload);

// The JPEG with `segments` inserted right after its start-of-image marker.
QByteArray insertAfterSoi(const QByteArray& jpeg, const QByteArray& segments);

// The JPEG with an Exif APP1 segment carrying the orientation.
QByteArray jpegWithOrientation(const QByteArray& jpeg, int orientation, bool littleEndian = true);

// A matting service that runs no model: each raw matte comes from a script function of the
// image (or the script throws). inferAlpha's own rules and refine run for real.
class ScriptedMatting : public MattingService {
public:
    using Script = std::function<cv::Mat(const cv::Mat&)>;
    ScriptedMatting(Script rvm, Script modnet);
    cv::Mat inferRvm(const cv::Mat& image) override;
    cv::Mat inferModnet(const cv::Mat& image) override;
    int rvmRuns = 0;
    int modnetRuns = 0;

private:
    Script rvm_, modnet_;
};

// A raw matte of the image's size with a filled ellipse of 255 in the middle.
cv::Mat ellipseMatte(const cv::Mat& image);

// `top` laid over `bottom` (both B, G, R of one size) through `alpha` (8-bit), in place.
void layOver(cv::Mat& bottom, const cv::Mat& top, const cv::Mat& alpha);

// Pixels of an ID photo that are nearly white (all channels at least 240) without being
// exactly (255, 255, 255), not counting those within 16 pixels of a pixel with a channel
// below 250 (the person's edge, a white cap's or collar's edge included, and the ringing of
// the JPEG's 16-pixel colour blocks along it): a background that is not exactly white.
int offWhiteBackground(const cv::Mat& photo);

}  // namespace quorvel::test

Q_DECLARE_METATYPE(cv::Mat)
