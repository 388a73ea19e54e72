/*
 * Measures a photo's mean grey, turns it into a blend strength and mixes in a contrast-enhanced
 * copy accordingly. enhanceIfDark runs the steps in that order and leaves bright photos untouched;
 * the mid-tone table comes last, on the blended result.
 */
#include "imaging/dark_enhance.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace quorvel {

double photoBrightness(const cv::Mat& image) {
    cv::Mat small, grey;
    // A very wide strip would round to height 0, which resize rejects.
    const int height = std::max(1, int(std::lround(image.rows * 120.0 / image.cols)));
    cv::resize(image, small, cv::Size(120, height), 0, 0, cv::INTER_AREA);
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    return cv::mean(grey)[0];
}

std::optional<DarkCorrection> darkCorrection(double brightness) {
    if (brightness >= 82)
        return std::nullopt;
    // Brightness 50 gives 42 / 92 = 0.46 with the lift; from 69 up to 82 the strength stays at
    // 0.25.
    return DarkCorrection{std::clamp((92 - brightness) / 92, 0.25, 1.0), brightness < 62};
}

cv::Mat claheEnhanced(const cv::Mat& image) {
    cv::Mat smooth, lab;
    cv::bilateralFilter(image, smooth, 5, 35, 35);
    cv::cvtColor(smooth, lab, cv::COLOR_BGR2Lab);
    smooth.release();
    std::vector<cv::Mat> channels;
    cv::split(lab, channels);
    cv::Mat lightness;
    cv::createCLAHE(2.2, cv::Size(8, 8))->apply(channels[0], lightness);
    // The two colour channels go back unchanged, so the equalisation shifts lightness without
    // shifting hue.
    channels[0] = lightness;
    cv::merge(channels, lab);
    cv::Mat enhanced;
    cv::cvtColor(lab, enhanced, cv::COLOR_Lab2BGR);
    return enhanced;
}

const cv::Mat& midToneCurve() {
    // Built once, on first use, and shared by all callers; 64 maps to 79, while 0 and 255 stay
    // put.
    static const cv::Mat table = [] {
        cv::Mat lut(1, 256, CV_8U);
        for (int v = 0; v < 256; ++v)
            lut.at<uchar>(v) =
                cv::saturate_cast<uchar>(std::round(255 * std::pow(v / 255.0, 0.85)));
        return lut;
    }();
    return table;
}

void enhanceIfDark(cv::Mat& image) {
    const std::optional<DarkCorrection> correction = darkCorrection(photoBrightness(image));
    if (!correction)
        return;
    cv::Mat blended;
    cv::addWeighted(claheEnhanced(image), correction->strength, image, 1 - correction->strength, 0,
                    blended);
    if (correction->liftMidTones)
        cv::LUT(blended, midToneCurve(), blended);
    // Size and type match, so this writes into the existing pixels and other views on them see the
    // change.
    blended.copyTo(image);
}

}  // namespace quorvel
