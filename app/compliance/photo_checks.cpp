#include "compliance/photo_checks.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "compliance/compliance_limits.h"

namespace quorvel {

namespace {

using namespace limits;

// 255 where the photo's colour is farther than kBackgroundDistance from the background.
cv::Mat notBackground(const cv::Mat& photo, const cv::Scalar& background) {
    cv::Mat diff;
    cv::absdiff(photo, background, diff);
    diff.convertTo(diff, CV_32FC3);
    cv::Mat squared;
    cv::multiply(diff, diff, squared);
    cv::Mat sum;
    cv::transform(squared, sum, cv::Matx13f(1, 1, 1));
    cv::Mat mask;
    cv::compare(sum, kBackgroundDistance * kBackgroundDistance, mask, cv::CMP_GT);
    return mask;
}

// The first row from the top with something other than background across the face's width.
int headTop(const cv::Mat& mask, const DetectedFace& face) {
    const int left = std::clamp(int(face.x), 0, mask.cols - 1);
    const int right = std::clamp(int(face.x + face.w), left + 1, mask.cols);
    const int needed = std::max(2, (right - left) / 20);
    for (int y = 0; y < mask.rows; ++y)
        if (cv::countNonZero(mask(cv::Range(y, y + 1), cv::Range(left, right))) >= needed)
            return y;
    return mask.rows;
}

}  // namespace

QList<ComplianceCheck> idPhotoChecks(const cv::Mat& photo, const DetectedFace& face, const FaceMeasures& m,
                                     const cv::Scalar& background) {
    const cv::Mat mask = notBackground(photo, background);
    const int top = headTop(mask, face);
    const double chin = m.mesh[mesh::kChin].y;

    // Beside the head, from the top down to the eye line, and above it: the face's width and
    // half as much on each side (hair) stay out.
    const double eyeRow = (m.mesh[mesh::kRightEyeOuter].y + m.mesh[mesh::kLeftEyeOuter].y) / 2;
    const int bandBottom = std::clamp(int(eyeRow), 1, photo.rows);
    const int headLeft = std::clamp(int(face.x - 0.45 * face.w), 0, photo.cols);
    const int headRight = std::clamp(int(face.x + 1.45 * face.w), headLeft, photo.cols);
    const int aboveHead = std::clamp(top - 4, 0, bandBottom);
    double outside = 0;
    double area = 0;
    const auto count = [&](cv::Rect r) {
        r &= cv::Rect(0, 0, photo.cols, photo.rows);
        if (r.area() <= 0)
            return;
        outside += cv::countNonZero(mask(r));
        area += r.area();
    };
    count(cv::Rect(0, 0, headLeft, bandBottom));
    count(cv::Rect(headRight, 0, photo.cols - headRight, bandBottom));
    count(cv::Rect(headLeft, 0, headRight - headLeft, aboveHead));
    QList<ComplianceCheck> checks;
    checks << ComplianceCheck{QStringLiteral("background"), area > 0 && outside / area <= kBackgroundAtMost,
                              area > 0 ? outside / area : 1, kBackgroundAtMost};

    // Framing: the head's share of the height first; when that holds, the margin above it.
    const double head = (chin - top) / photo.rows;
    const double margin = double(top) / photo.rows;
    const bool headOk = head >= kHeadAtLeast && head <= kHeadAtMost;
    const bool marginOk = margin >= kTopMarginAtLeast && margin <= kTopMarginAtMost;
    if (!headOk)
        checks << ComplianceCheck{QStringLiteral("framing"), false, head,
                                  head < kHeadAtLeast ? kHeadAtLeast : kHeadAtMost};
    else
        checks << ComplianceCheck{QStringLiteral("framing"), marginOk, margin,
                                  margin < kTopMarginAtLeast ? kTopMarginAtLeast : kTopMarginAtMost};
    return checks;
}

}  // namespace quorvel
