#pragma once
// Text line detection with the PP-OCRv4 detection model: the page is scaled so that its longer
// side is at most 960 px, the model marks the pixels that belong to text, and every connected
// region of that map becomes the smallest rotated rectangle around it, widened to take in the
// whole line (the model marks a shrunken core of each line). Lines of a tilted or turned page
// give rectangles along them.
//
// Not thread-safe: one thread at a time per detector (the session is not shared).
#include <QString>
#include <opencv2/core.hpp>
#include <vector>

#include "inference/onnx_model.h"

namespace quorvel {

class TextDetector {
public:
    // Loads the model file. Throws Ort::Exception when ONNX Runtime rejects it.
    explicit TextDetector(const QString& modelPath);

    // Boxes of the text lines of a BGR page, in the page's pixels, their corners clipped to
    // it, in no particular order.
    std::vector<cv::RotatedRect> detect(const cv::Mat& bgr);

    // The regions of a text probability map (float, one channel) as boxes in the pixels of a
    // page of `pageSize` from which the map was made: pixels above 0.3 form the regions (a
    // pixel covers its whole square), regions whose mean probability is below 0.6 or whose
    // smallest rotated rectangle is narrower than 3 map pixels are dropped, and each rectangle
    // grows by area × 1.5 / perimeter on every side.
    static std::vector<cv::RotatedRect> boxesFromMap(const cv::Mat& probability, cv::Size pageSize);

private:
    OnnxModel m_model;
};

}  // namespace quorvel
