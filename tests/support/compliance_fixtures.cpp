/*
 * Turns a good portrait into variants that each carry one fault, such as closed eyes, an open
 * mouth, a side glance, uneven light or a second person. The face edits find their place through
 * the mesh points in FaceMeasures, which are used as pixel positions, so the measures must come
 * from the very picture passed in. Sizes are mostly fractions of the eye or mouth width, so an
 * edit scales with the face. The eye and mouth replacements share a soft-edged blend. Each
 * function returns a new image and leaves its input untouched, so variants can be built from one
 * portrait in any order.
 */
#include "compliance_fixtures.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "inference/face_mesh.h"

namespace quorvel::test {

namespace {

// The mesh's ring around each eye, outer corner first.
constexpr int kRightEyeRing[] = {33, 7, 163, 144, 145, 153, 154, 155, 133, 173, 157, 158, 159, 160, 161, 246};
// Both rings run in the same order: entry 0 is the outer corner, 1 to 7 the lower lid, 8 the inner
// corner and 9 to 15 the way back along the upper lid. withEyesClosed and withGazeAside rely on
// these positions.
constexpr int kLeftEyeRing[] = {263, 249, 390, 373, 374, 380, 381, 382, 362, 398, 384, 385, 386, 387, 388, 466};

// Taking the array by reference fixes its length at 16, so a ring of another length does not
// compile. Points are rounded to whole pixels for the polygon calls.
std::vector<cv::Point> ring(const FaceMeasures& m, const int (&indices)[16]) {
    std::vector<cv::Point> points;
    for (int i : indices) points.emplace_back(int(std::lround(m.mesh[i].x)), int(std::lround(m.mesh[i].y)));
    return points;
}

cv::Point2d at(const FaceMeasures& m, int i) {
    return {m.mesh[i].x, m.mesh[i].y};
}

// The right eye alone serves as the face's yardstick, also for edits to the left eye.
double eyeWidth(const FaceMeasures& m) {
    return cv::norm(at(m, mesh::kRightEyeOuter) - at(m, mesh::kRightEyeInner));
}

// Pixels of `source` under the mask, blended in with a soft edge.
void blendIn(cv::Mat& target, const cv::Mat& source, cv::Mat mask, double soften) {
    cv::Mat soft;
    mask.convertTo(soft, CV_32F, 1.0 / 255);
    // A Gaussian kernel must be odd, and setting the lowest bit ensures it: soften 12.6 gives 12,
    // then 13. The floor of 3 keeps a slight softening on tiny faces.
    const int k = std::max(3, int(soften) | 1);
    cv::GaussianBlur(soft, soft, cv::Size(k, k), 0);
    cv::Mat a, b;
    target.convertTo(a, CV_32FC3);
    source.convertTo(b, CV_32FC3);
    cv::Mat weight;
    // The weight is repeated for three channels because mul() works element by element on matching
    // types.
    cv::merge(std::vector<cv::Mat>{soft, soft, soft}, weight);
    // At weight 0.25, a source of 200 over a target of 100 gives 125. Scalar::all is needed since
    // a plain 1 would fill the first channel only.
    cv::Mat out = b.mul(weight) + a.mul(cv::Scalar::all(1) - weight);
    out.convertTo(target, CV_8UC3);
}

}  // namespace

// imread gives an empty Mat when the file cannot be read, so callers should check for that.
cv::Mat testPortrait(const QString& name) {
    return cv::imread((QStringLiteral(QUORVEL_TESTDATA "/") + name).toStdString(), cv::IMREAD_COLOR);
}

cv::Mat withEyesClosed(const cv::Mat& portrait, const FaceMeasures& m) {
    cv::Mat out = portrait.clone();
    const double w = eyeWidth(m);
    for (const auto* indices : {&kRightEyeRing, &kLeftEyeRing}) {
        const std::vector<cv::Point> eye = ring(m, *indices);
        const cv::Rect box = cv::boundingRect(eye);
        // The skin a little below the eye, moved up over it.
        const int shift = int(std::lround(box.height + 0.35 * w));
        cv::Mat shifted;
        // With WARP_INVERSE_MAP the matrix leads from target to source: pixel (x, y) is read from
        // (x, y + shift), which moves the picture up. Without the flag it would move down.
        const cv::Matx23d up(1, 0, 0, 0, 1, shift);
        cv::warpAffine(portrait, shifted, cv::Mat(up), portrait.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_REPLICATE);
        cv::Mat mask = cv::Mat::zeros(portrait.size(), CV_8U);
        cv::fillConvexPoly(mask, eye, cv::Scalar(255));
        // Widens the mask past the lid edges so that no rim of the open eye remains. For width 40
        // the kernel is 11, which adds 5 pixels on each side.
        cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(int(0.25 * w) | 1, int(0.25 * w) | 1)));
        blendIn(out, shifted, mask, 0.15 * w);
        // The closed lid's lash line, along the lower lid, corner to corner.
        std::vector<cv::Point> lash(eye.begin(), eye.begin() + 9);
        // Drawn after the blend, which would otherwise cover it. The line stays open, and its
        // thickness is at least 1 on small faces.
        cv::polylines(out, lash, false, cv::Scalar(40, 35, 35), std::max(1, int(0.06 * w)), cv::LINE_AA);
    }
    return out;
}

// `opening` is the height of the gap as a share of the mouth's width. With width 100 and opening
// 0.4 the dark ellipse has half-axes 36 and 20, so it is 40 pixels high; the teeth sit 12 above
// its centre with half-height 4 and stay inside it.
cv::Mat withMouthOpen(const cv::Mat& portrait, const FaceMeasures& m, double opening) {
    cv::Mat out = portrait.clone();
    const cv::Point2d right = at(m, mesh::kMouthRight);
    const cv::Point2d left = at(m, mesh::kMouthLeft);
    const cv::Point2d centre = (at(m, mesh::kUpperInnerLip) + at(m, mesh::kLowerInnerLip)) * 0.5;
    const double width = cv::norm(left - right);
    const double angle = std::atan2(left.y - right.y, left.x - right.x) * 180 / CV_PI;
    cv::ellipse(out, cv::Point(centre), cv::Size(int(0.36 * width), int(opening * width / 2)), angle, 0, 360,
                cv::Scalar(35, 30, 45), cv::FILLED, cv::LINE_AA);
    // A row of upper teeth inside.
    cv::ellipse(out, cv::Point(centre - cv::Point2d(0, opening * width * 0.3)),
                cv::Size(int(0.26 * width), int(opening * width * 0.12)), angle, 0, 360, cv::Scalar(215, 220, 225),
                cv::FILLED, cv::LINE_AA);
    return out;
}

cv::Mat withMouthFrom(const cv::Mat& portrait, const FaceMeasures& m, const cv::Mat& donor,
                      const FaceMeasures& d) {
    // The donor's mouth placed on this one: centre on centre, corner to corner.
    const auto centreOf = [](const FaceMeasures& f) {
        return (at(f, mesh::kUpperInnerLip) + at(f, mesh::kLowerInnerLip)) * 0.5;
    };
    const auto lineOf = [](const FaceMeasures& f) { return at(f, mesh::kMouthLeft) - at(f, mesh::kMouthRight); };
    const cv::Point2d to = centreOf(m), from = centreOf(d);
    const cv::Point2d line = lineOf(m), donorLine = lineOf(d);
    // The donor's mouth corners must not coincide, or this divides by zero.
    const double scale = cv::norm(line) / cv::norm(donorLine);
    const double turn = std::atan2(line.y, line.x) - std::atan2(donorLine.y, donorLine.x);
    const double c = scale * std::cos(turn), s = scale * std::sin(turn);
    // Scales and turns about the donor's mouth centre, then moves that centre onto this one. With
    // from (50, 80), to (100, 120), scale 2 and no turn, the offsets are 0 and -40, and 2 * 80 -
    // 40 gives 120.
    const cv::Matx23d place(c, -s, to.x - (c * from.x - s * from.y), s, c, to.y - (s * from.x + c * from.y));
    cv::Mat placed;
    cv::warpAffine(donor, placed, cv::Mat(place), portrait.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);

    const double width = cv::norm(line);
    const double angle = std::atan2(line.y, line.x) * 180 / CV_PI;
    const auto ellipse = [&](double grow) {
        cv::Mat mask = cv::Mat::zeros(portrait.size(), CV_8U);
        cv::ellipse(mask, cv::Point(to), cv::Size(int(0.75 * width * grow), int(0.42 * width * grow)), angle, 0, 360,
                    cv::Scalar(255), cv::FILLED);
        return mask;
    };
    const cv::Mat mouth = ellipse(1.0);
    // The donor's skin brought to this face's: each channel scaled so that the skin around
    // the mouth has this face's mean.
    cv::Mat around = ellipse(1.4);
    // Leaves a ring between the two ellipses, so that lips and teeth do not sway the skin means.
    around.setTo(0, mouth);
    // One mask serves both pictures because the donor has already been warped into this portrait's
    // coordinates.
    const cv::Scalar own = cv::mean(portrait, around), theirs = cv::mean(placed, around);
    cv::Mat tinted;
    placed.convertTo(tinted, CV_32FC3);
    // A channel with mean 150 here and 120 in the donor is multiplied by 1.25. The floor of 1
    // avoids dividing by zero on a black ring, and floats hold values above 255 until the
    // conversion back clips them.
    tinted = tinted.mul(cv::Scalar(own[0] / std::max(1.0, theirs[0]), own[1] / std::max(1.0, theirs[1]),
                                   own[2] / std::max(1.0, theirs[2])));
    tinted.convertTo(placed, CV_8UC3);
    cv::Mat out = portrait.clone();
    blendIn(out, placed, mouth, 0.3 * width);
    return out;
}

cv::Mat withGazeAside(const cv::Mat& portrait, const FaceMeasures& m) {
    cv::Mat out = portrait.clone();
    for (const auto* indices : {&kRightEyeRing, &kLeftEyeRing}) {
        const std::vector<cv::Point> eye = ring(m, *indices);
        const cv::Point2d a = eye[0];
        const cv::Point2d b = eye[8];
        // The outer corner lies on opposite sides in the two eyes, so the corners are sorted by x.
        // Both irises then move towards the same side of the picture.
        const cv::Point2d leftCorner = a.x < b.x ? a : b;
        const cv::Point2d rightCorner = a.x < b.x ? b : a;
        const double w = cv::norm(rightCorner - leftCorner);
        cv::Mat inside = cv::Mat::zeros(portrait.size(), CV_8U);
        cv::fillConvexPoly(inside, eye, cv::Scalar(255));
        cv::Mat painted = portrait.clone();
        painted.setTo(cv::Scalar(205, 210, 215), inside);
        // Corners at x 100 and 140 put the iris at 132, well off the middle at 120.
        const cv::Point2d iris = leftCorner + (rightCorner - leftCorner) * 0.80;
        cv::circle(painted, cv::Point(iris), int(0.22 * w), cv::Scalar(45, 55, 70), cv::FILLED, cv::LINE_AA);
        cv::circle(painted, cv::Point(iris), int(0.09 * w), cv::Scalar(15, 15, 15), cv::FILLED, cv::LINE_AA);
        // Only the pixels inside the lids are taken over, which cuts off whatever part of the iris
        // circle reaches past them.
        painted.copyTo(out, inside);
    }
    return out;
}

// Positive degrees turn counter-clockwise. The nose tip stays where it was and the picture keeps
// its size, so corners may be cut off, and bared areas repeat the edge pixels.
cv::Mat turnedInPicture(const cv::Mat& portrait, const FaceMeasures& m, double degrees) {
    const cv::Point2f centre(float(m.mesh[mesh::kNoseTip].x), float(m.mesh[mesh::kNoseTip].y));
    cv::Mat out;
    cv::warpAffine(portrait, out, cv::getRotationMatrix2D(centre, degrees, 1.0), portrait.size(), cv::INTER_LINEAR,
                   cv::BORDER_REPLICATE);
    return out;
}

cv::Mat withHalfShaded(const cv::Mat& portrait, const FaceMeasures& m, double factor) {
    cv::Mat out = portrait.clone();
    const double nose = m.mesh[mesh::kNoseTip].x;
    const double ramp = std::max(4.0, 0.3 * eyeWidth(m));
    for (int x = 0; x < out.cols; ++x) {
        // The light falls off to the right over `ramp` pixels centred on the nose. With ramp 20
        // and factor 0.5, the gain is 1 up to 10 pixels left of the nose, 0.75 at the nose and 0.5
        // from 10 pixels right of it.
        const double t = std::clamp((x - nose) / ramp + 0.5, 0.0, 1.0);
        const double f = 1 - t * (1 - factor);
        // Size and type stay the same, so the result is written straight into the column of `out`.
        out.col(x).convertTo(out.col(x), -1, f);
    }
    return out;
}

cv::Mat withSecondPerson(const cv::Mat& portrait, const cv::Mat& other, double share) {
    // Side by side, as in a snapshot of two: the other one's picture to the right, its
    // height `share` of the portrait's, standing on the same floor.
    const double scale = share * portrait.rows / other.rows;
    cv::Mat small;
    cv::resize(other, small, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    cv::Mat out(portrait.rows, portrait.cols + small.cols, CV_8UC3, cv::Scalar(128, 128, 128));
    portrait.copyTo(out(cv::Rect(0, 0, portrait.cols, portrait.rows)));
    // The offset from the top, 200 in that example, lines up the lower edges and leaves grey
    // above. A share over 1 would make it negative, and the cut would throw.
    small.copyTo(out(cv::Rect(portrait.cols, portrait.rows - small.rows, small.cols, small.rows)));
    return out;
}

cv::Mat blurred(const cv::Mat& portrait, double sigma) {
    cv::Mat out;
    // The empty size lets OpenCV derive the kernel from sigma, which must therefore be positive.
    cv::GaussianBlur(portrait, out, cv::Size(), sigma);
    return out;
}

cv::Mat scaledLight(const cv::Mat& portrait, double factor) {
    cv::Mat out;
    // Results are clipped to the 8-bit range: factor 1.5 turns 100 into 150 but 200 into 255, so
    // strong light loses detail in the highlights.
    portrait.convertTo(out, -1, factor);
    return out;
}

}  // namespace quorvel::test
