#pragma once
// Brightening of dark photos: how dark a photo is and what is done about it. Pure functions,
// safe on any thread.
#include <opencv2/core.hpp>
#include <optional>

namespace quorvel {

// Brightens a dark B, G, R image in place (mean grey below 82): CLAHE on the lightness,
// blended by darkness, plus a mid-tone lift below 62.
void enhanceIfDark(cv::Mat& image);

// Mean grey level (0–255) of a copy 120 pixels wide (INTER_AREA).
double photoBrightness(const cv::Mat& image);

struct DarkCorrection {
    double strength = 0;        // share of the CLAHE-enhanced copy, 0.25–1
    bool liftMidTones = false;  // apply midToneCurve() after blending
};

// None from brightness 82 up; otherwise strength (92 − b) / 92 kept within 0.25–1 and the
// mid-tone lift below 62.
std::optional<DarkCorrection> darkCorrection(double brightness);

// The enhanced copy before blending: bilateral filter, then CLAHE on the Lab lightness.
cv::Mat claheEnhanced(const cv::Mat& image);

// 256-entry table v → round(255 · (v / 255)^0.85).
const cv::Mat& midToneCurve();

}  // namespace quorvel
