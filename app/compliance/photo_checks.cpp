#include "compliance/photo_checks.h"

#include <algorithm>
#include <cmath>
#include <vector>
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

    // What is not background and does not belong to the person: anything not joined to the
    // photo's bottom edge (the person always is: the shoulders run out of the photo), and
    // anything in the two top corners, which no head reaches in a framed photo (a wall of
    // another colour is joined to the person everywhere, and shows there).
    cv::Mat labels;
    const int count = cv::connectedComponents(mask, labels, 8, CV_32S);
    std::vector<bool> person(std::size_t(count), false);
    for (int x = 0; x < labels.cols; ++x)
        person[std::size_t(labels.at<int>(labels.rows - 1, x))] = true;
    person[0] = false;  // label 0 is the background itself
    const int corner = int(photo.cols * kBackgroundCorner);
    double leftover = 0;
    for (int y = 0; y < labels.rows; ++y) {
        const int* row = labels.ptr<int>(y);
        for (int x = 0; x < labels.cols; ++x) {
            if (row[x] == 0)
                continue;
            const bool inCorner = y < corner && (x < corner || x >= labels.cols - corner);
            if (!person[std::size_t(row[x])] || inCorner)
                ++leftover;
        }
    }
    const double share = leftover / double(photo.total());
    QList<ComplianceCheck> checks;
    checks << ComplianceCheck{QStringLiteral("background"), share <= kBackgroundAtMost, share, kBackgroundAtMost};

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
