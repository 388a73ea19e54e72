#pragma once
// Reading of detected text lines with the PP-OCRv4 recognition model: each line is cut from
// the page, scaled to a height of 48 px with its aspect ratio kept, and the model's per-column
// class scores are decoded greedily (CTC: class 0 is the blank, classes 1… are the entries of
// the character list in order, the class after them a space).
//
// Not thread-safe: one thread at a time per reader (the session is not shared).
#include <QString>
#include <QStringList>
#include <opencv2/core.hpp>
#include <vector>

#include "inference/onnx_model.h"

namespace quorvel {

struct ReadText {
    QString text;
    double confidence = 0;  // mean score of the characters kept, 0 for no character
};

class TextLineReader {
public:
    // Loads the model and the character list (one entry a line, UTF-8). Throws Ort::Exception
    // when ONNX Runtime rejects the model, std::runtime_error when the list cannot be read.
    TextLineReader(const QString& modelPath, const QString& charactersPath, int threads);

    // The text in each box of the BGR page, one result per box in the order of `boxes`.
    // Boxes must lie inside the page and be non-empty.
    std::vector<ReadText> read(const cv::Mat& bgr, const std::vector<cv::Rect>& boxes);

    // Greedy CTC decoding of one line's scores (`steps` rows of `characters.size() + 2`
    // classes): the best class of each column, repeats merged, blanks dropped.
    static ReadText decode(const float* scores, int steps, const QStringList& characters);

private:
    // Runs the model on boxes[first, last) of `order`, all scaled into one padded batch.
    void readBatch(const cv::Mat& bgr, const std::vector<cv::Rect>& boxes,
                   const std::vector<size_t>& order, size_t first, size_t last,
                   std::vector<ReadText>& results);

    OnnxModel m_model;
    QStringList m_characters;
};

}  // namespace quorvel
