#pragma once
// Text line detection with the PP-OCRv4 detection model: the page is scaled so that its longer
// side is at most 960 px, the model marks the pixels that belong to text, and every connected
// region of that map becomes one axis-parallel box, widened to take in the whole line (the
// model marks a shrunken core of each line).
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
    TextDetector(const QString& modelPath, int threads);

    // Boxes of the text lines of a BGR page, in the page's pixels, clipped to it, in no
    // particular order.
    std::vector<cv::Rect> detect(const cv::Mat& bgr);

    // The regions of a text probability map (float, one channel) as boxes in the pixels of a
    // page of `pageSize` from which the map was made: pixels above 0.3 form the regions,
    // regions whose mean probability is below 0.6 or whose box is narrower than 3 map pixels
    // are dropped, and each box grows by area × 1.5 / perimeter on every side.
    static std::vector<cv::Rect> boxesFromMap(const cv::Mat& probability, cv::Size pageSize);

private:
    OnnxModel m_model;
};

}  // namespace quorvel
