#include "photo/matte_refine.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace quorvel {

namespace {

// The face's middle: the half of the box around its centre, which is the person's own skin
// wherever the box's corners fall (on hair, on background, on a neighbour's shoulder).
cv::Rect faceMiddle(const FaceBox& face, cv::Size image) {
    const cv::Rect middle(int(std::floor(face.x + 0.25 * face.w)), int(std::floor(face.y + 0.25 * face.h)),
                          int(std::ceil(0.5 * face.w)), int(std::ceil(0.5 * face.h)));
    return middle & cv::Rect(cv::Point(), image);
}

// 255 on the person's region of the mask: every 8-connected region that reaches into the
// middle of the face, when a face is known and some region does; otherwise the largest region
// (lowest label on equal areas), or everything that is label 0 when the mask has no region
// at all. A neighbour larger than the student, standing apart, is not the student.
cv::Mat personRegion(const cv::Mat& mask, const std::optional<FaceBox>& face) {
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    if (face) {
        std::vector<uchar> holds(size_t(count), 0);
        const cv::Rect middle = faceMiddle(*face, mask.size());
        bool any = false;
        for (int r = middle.y; r < middle.y + middle.height; ++r) {
            const int* l = labels.ptr<int>(r);
            for (int c = middle.x; c < middle.x + middle.width; ++c)
                if (l[c] != 0)
                    holds[size_t(l[c])] = 255, any = true;
        }
        if (any) {
            cv::Mat region(mask.size(), CV_8U);
            for (int r = 0; r < mask.rows; ++r) {
                const int* l = labels.ptr<int>(r);
                uchar* out = region.ptr<uchar>(r);
                for (int c = 0; c < mask.cols; ++c) out[c] = holds[size_t(l[c])];
            }
            return region;
        }
    }
    int picked = 0;
    int pickedArea = -1;
    for (int label = 1; label < count; ++label) {
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        if (area > pickedArea) {
            picked = label;
            pickedArea = area;
        }
    }
    return labels == picked;
}

// Person mask with the background pockets it encloses filled: whatever of the background
// cannot be reached from one of the four corners belongs to the person.
cv::Mat filledPersonMask(const cv::Mat& rawMatte) {
    cv::Mat person;
    cv::threshold(rawMatte, person, 128, 255, cv::THRESH_BINARY);
    cv::Mat enclosed = ~person;
    const int right = enclosed.cols - 1, bottom = enclosed.rows - 1;
    for (const cv::Point corner :
         {cv::Point(0, 0), cv::Point(right, 0), cv::Point(0, bottom), cv::Point(right, bottom)})
        cv::floodFill(enclosed, corner, cv::Scalar(0), nullptr, cv::Scalar(), cv::Scalar(), 4);
    return person | enclosed;
}

constexpr int kFilterRadius = 4;  // the guided filter's 9 × 9 box

// Guided filter of p under the guide I with a 9 × 9 box and ε = 1e-4:
// a = cov(I, p) / (var(I) + ε), b = mean(p) − a·mean(I), q = box(a)·I + box(b). The four means
// (I, p, I·I, I·p) are filtered together as one four-channel image and a and b as one
// two-channel image, with the arithmetic in between done in one pass over the pixels: the
// separate full-size temporaries cost more than the filtering.
cv::Mat guidedFilter(const cv::Mat& guide, const cv::Mat& p) {
    const cv::Size box(2 * kFilterRadius + 1, 2 * kFilterRadius + 1);
    cv::Mat stacked(guide.size(), CV_32FC4), means;
    for (int r = 0; r < guide.rows; ++r) {
        const float* i = guide.ptr<float>(r);
        const float* v = p.ptr<float>(r);
        float* s = stacked.ptr<float>(r);
        for (int c = 0; c < guide.cols; ++c) {
            s[4 * c] = i[c];
            s[4 * c + 1] = v[c];
            s[4 * c + 2] = i[c] * i[c];
            s[4 * c + 3] = i[c] * v[c];
        }
    }
    cv::boxFilter(stacked, means, -1, box);
    stacked.release();
    cv::Mat coefficients(guide.size(), CV_32FC2), meanCoefficients;
    for (int r = 0; r < guide.rows; ++r) {
        const float* m = means.ptr<float>(r);
        float* ab = coefficients.ptr<float>(r);
        for (int c = 0; c < guide.cols; ++c) {
            const float meanI = m[4 * c], meanP = m[4 * c + 1];
            const float varI = m[4 * c + 2] - meanI * meanI;
            const float covIp = m[4 * c + 3] - meanI * meanP;
            const float a = covIp / (varI + 1e-4f);
            ab[2 * c] = a;
            ab[2 * c + 1] = meanP - a * meanI;
        }
    }
    means.release();
    cv::boxFilter(coefficients, meanCoefficients, -1, box);
    cv::Mat q(guide.size(), CV_32F);
    for (int r = 0; r < guide.rows; ++r) {
        const float* i = guide.ptr<float>(r);
        const float* ab = meanCoefficients.ptr<float>(r);
        float* out = q.ptr<float>(r);
        for (int c = 0; c < guide.cols; ++c) out[c] = ab[2 * c] * i[c] + ab[2 * c + 1];
    }
    return q;
}

// How much of the matte is kept around the person's region, 255 … 0: all of it within the
// guided filter's radius, then less and less over a margin of 2 % of the region's size (the
// square root of its area: fine hair stands off further from a larger head), nothing beyond.
// The fading keeps the soft edge and the hair next to the person and lets the model's faint
// haze further out go, without a cut at the band's own edge. A region that is the whole image
// keeps everything.
cv::Mat keptBand(const cv::Mat& region) {
    const double margin = std::max(4.0, 0.02 * std::sqrt(double(cv::countNonZero(region))));
    cv::Mat outside, distance, band;
    cv::bitwise_not(region, outside);
    cv::distanceTransform(outside, distance, cv::DIST_L2, cv::DIST_MASK_5);
    // 255 · (radius + margin − d) / margin, saturated to 0 … 255.
    distance.convertTo(band, CV_8U, -255.0 / margin, 255.0 * (kFilterRadius + margin) / margin);
    return band;
}

}  // namespace

cv::Mat refine(const cv::Mat& image, const cv::Mat& rawMatte, const std::optional<FaceBox>& face) {
    // The person's region and the band kept around it are found on a thread of their own
    // while the guided filter runs; the future waits for them also when the filter throws.
    std::future<cv::Mat> band = std::async(std::launch::async, [&rawMatte, &face] {
        return keptBand(personRegion(filledPersonMask(rawMatte), face));
    });

    cv::Mat grey, guide, p;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    grey.convertTo(guide, CV_32F, 1.0 / 255.0);
    grey.release();
    rawMatte.convertTo(p, CV_32F, 1.0 / 255.0);
    cv::Mat filtered;
    guidedFilter(guide, p).convertTo(filtered, CV_8U, 255.0);
    // The soft values beside the region are kept (fine hair, and the edges the colour clean-up
    // needs); blobs away from the person go.
    cv::Mat refined;
    cv::multiply(filtered, band.get(), refined, 1.0 / 255.0);
    return refined;
}

double coverage(const cv::Mat& matte) {
    if (matte.empty())
        return 0;
    return double(cv::countNonZero(matte > 32)) / double(matte.total());
}

}  // namespace quorvel
