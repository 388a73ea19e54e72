#include "photo/subject_matte.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace quorvel {

namespace {

// The work is done on the part of the photo that the student can occupy, scaled so that the
// face is about this many pixels tall: the seam between two people needs no finer grid, and
// the flooding below costs a few milliseconds at this size.
constexpr double kWorkFaceHeight = 96;

constexpr int kStudent = 1;
constexpr int kOther = 2;

constexpr double kSeamContrast = 12;  // below, the flood split one person, not two

constexpr uchar kCore = 128;  // matte values from here on are a person's body

// Where the student's face and body are, in units of the face box: u across from the box's
// centre (in box widths), v down from its top (in box heights).
struct FaceUnits {
    double cx, top, w, h;
    double u(int column) const { return (column + 0.5 - cx) / w; }
    double v(int row) const { return (row + 0.5 - top) / h; }
};

// Surely the student: the face and the neck and chest below the chin.
bool studentSeed(const FaceUnits& f, int column, int row) {
    const double u = f.u(column), v = f.v(row);
    const double du = u / 0.42, dv = (v - 0.55) / 0.42;
    return du * du + dv * dv <= 1 || (std::abs(u) < 0.2 && v > 1.25 && v < 1.8);
}

// Surely not the student: high above the face (no hair or cap reaches there) and far beside
// the head, from above it down to the mouth (more than a third of a face width beyond the
// box). Nothing is seeded beside the chin and the body: a student's shoulders, collar and
// clothes may be wide and of any colour.
bool otherSeed(const FaceUnits& f, int column, int row) {
    const double u = std::abs(f.u(column)), v = f.v(row);
    return v < -0.9 || (v < 0.75 && u > 0.85);
}

// The mean colour difference across the line where the flood from the student met the flood
// from someone else (0 when they did not meet). Two people differ along that line; one
// person's plain jacket or a matte that covers everything does not.
double seamContrast(const cv::Mat& picture, const cv::Mat& labels) {
    double sum = 0;
    int count = 0;
    for (int r = 1; r + 1 < labels.rows; ++r)
        for (int c = 1; c + 1 < labels.cols; ++c) {
            if (labels.at<int>(r, c) != -1)
                continue;
            const cv::Point around[] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
            const cv::Point* student = nullptr;
            const cv::Point* other = nullptr;
            for (const cv::Point& p : around) {
                const int label = labels.at<int>(p);
                if (label == kStudent)
                    student = &p;
                else if (label == kOther)
                    other = &p;
            }
            if (!student || !other)
                continue;
            sum += cv::norm(cv::Vec3d(picture.at<cv::Vec3b>(*student)) -
                                cv::Vec3d(picture.at<cv::Vec3b>(*other)),
                            cv::NORM_INF);
            ++count;
        }
    return count ? sum / count : 0;
}

}  // namespace

cv::Mat subjectMatte(const cv::Mat& image, const cv::Mat& matte, const FaceBox& face) {
    if (face.w <= 0 || face.h <= 0)
        return matte.clone();
    // The student's reach: 2.6 face widths to each side, from 1.6 face heights above the face
    // to the bottom of the photo. Everything outside it belongs to someone else.
    const cv::Rect bounds(0, 0, matte.cols, matte.rows);
    const double cx = face.x + face.w / 2;
    const int left = int(std::floor(cx - 2.6 * face.w)), right = int(std::ceil(cx + 2.6 * face.w));
    const int top = int(std::floor(face.y - 1.6 * face.h));
    const cv::Rect reach = cv::Rect(left, top, right - left, matte.rows - top) & bounds;
    if (reach.empty())
        return matte.clone();

    const double scale = std::min(1.0, kWorkFaceHeight / face.h);
    const cv::Size work(std::max(1, int(std::lround(reach.width * scale))),
                        std::max(1, int(std::lround(reach.height * scale))));
    cv::Mat picture, values;
    // Sampled, not averaged: seeds and seams need no more, and averaging (INTER_AREA) cost
    // most of the time here.
    cv::resize(image(reach), picture, work, 0, 0, cv::INTER_LINEAR);
    // Hair and cloth texture would stop the flood as much as the seam does.
    cv::GaussianBlur(picture, picture, cv::Size(3, 3), 0);
    cv::resize(matte(reach), values, work, 0, 0, cv::INTER_LINEAR);
    const double sx = double(work.width) / reach.width, sy = double(work.height) / reach.height;
    const FaceUnits units{(cx - reach.x) * sx, (face.y - reach.y) * sy, face.w * sx, face.h * sy};

    // Seeds for the flooding, and the picture it floods: the background painted one flat
    // colour, so that the floods cross it freely and meet at the seam between two people
    // where the photo shows one.
    cv::Mat seeds(work, CV_32S, cv::Scalar(0));
    bool student = false;
    for (int r = 0; r < work.height; ++r) {
        const uchar* m = values.ptr<uchar>(r);
        cv::Vec3b* p = picture.ptr<cv::Vec3b>(r);
        int* s = seeds.ptr<int>(r);
        for (int c = 0; c < work.width; ++c) {
            if (m[c] < kCore / 2)
                p[c] = cv::Vec3b(255, 0, 255);
            if (m[c] >= kCore && studentSeed(units, c, r))
                s[c] = kStudent, student = true;
            else if (m[c] >= kCore && otherSeed(units, c, r))
                s[c] = kOther;
        }
    }
    if (!student)
        return matte.clone();
    cv::watershed(picture, seeds);
    const bool seamSeen = seamContrast(picture, seeds) >= kSeamContrast;
    picture.release();

    // What the flood gave another person goes, where the photo shows a seam between the two,
    // and so do the person regions that hold no part of the student's flood.
    const cv::Mat core = values >= kCore;
    cv::Mat regions;
    const int count = cv::connectedComponents(core, regions, 8, CV_32S);
    std::vector<bool> students(size_t(count), false);
    for (int r = 0; r < work.height; ++r) {
        const int* s = seeds.ptr<int>(r);
        const int* g = regions.ptr<int>(r);
        for (int c = 0; c < work.width; ++c)
            if (s[c] == kStudent)
                students[size_t(g[c])] = true;
    }
    cv::Mat removed(work, CV_8U, cv::Scalar(0));
    for (int r = 0; r < work.height; ++r) {
        const int* s = seeds.ptr<int>(r);
        const int* g = regions.ptr<int>(r);
        const uchar* k = core.ptr<uchar>(r);
        uchar* out = removed.ptr<uchar>(r);
        for (int c = 0; c < work.width; ++c)
            if ((s[c] == kOther && seamSeen) || (k[c] && !students[size_t(g[c])]))
                out[c] = 255;
    }
    // A soft edge no further out than the finest hair stands off the student's body is the
    // student's; haze further out is not.
    cv::Mat toStudent;
    cv::distanceTransform(~(core & (seeds == kStudent)), toStudent, cv::DIST_L2, cv::DIST_MASK_5);
    const float reachOfHair = float(0.3 * units.h);
    for (int r = 0; r < work.height; ++r) {
        const float* d = toStudent.ptr<float>(r);
        const uchar* k = core.ptr<uchar>(r);
        uchar* out = removed.ptr<uchar>(r);
        for (int c = 0; c < work.width; ++c)
            if (!k[c] && d[c] > reachOfHair)
                out[c] = 255;
    }

    // One work pixel more, so that no sliver of what went survives the scaling (at the
    // photo's edges above all), but never into the student's own body.
    cv::dilate(removed, removed, cv::Mat());
    removed.setTo(0, core & (seeds == kStudent));

    // Back at the photo's size; a pixel that is partly someone else's goes whole.
    cv::Mat gone;
    cv::resize(removed, gone, reach.size(), 0, 0, cv::INTER_LINEAR);
    cv::threshold(gone, gone, 0, 255, cv::THRESH_BINARY);
    cv::Mat out(matte.size(), CV_8U, cv::Scalar(0));
    cv::Mat kept = out(reach);
    matte(reach).copyTo(kept);
    kept.setTo(0, gone);
    return out;
}

}  // namespace quorvel
