#pragma once
// Reading of text line images with the PP-OCRv4 recognition model: each line, cut upright
// from its page, is scaled to a height of 48 px with its aspect ratio kept, and the model's
// per-column class scores are decoded greedily (CTC: class 0 is the blank, classes 1… are the
// entries of the character list in order, the class after them a space).
//
// Not thread-safe: one thread at a time per reader (the session is not shared).
#include <QList>
#include <QString>
#include <QStringList>
#include <opencv2/core.hpp>
#include <vector>

#include "inference/onnx_model.h"

namespace quorvel {

struct ReadText {
    QString text;
    double confidence = 0;  // mean score of the characters kept, 0 for no character
    // The score of the character each UTF-16 unit of `text` belongs to, as many as text.size().
    QList<float> characterScores;
};

class TextLineReader {
public:
    // Loads the model and the character list (one entry a line, UTF-8). Throws Ort::Exception
    // when ONNX Runtime rejects the model, std::runtime_error when the list cannot be read.
    TextLineReader(const QString& modelPath, const QString& charactersPath);

    // The text of each BGR line image (non-empty, upright), one result per line in order.
    std::vector<ReadText> read(const std::vector<cv::Mat>& lines);

    // Greedy CTC decoding of one line's scores (`steps` rows of `characters.size() + 2`
    // classes): the best class of each column, repeats merged, blanks dropped.
    static ReadText decode(const float* scores, int steps, const QStringList& characters);

private:
    // Runs the model on lines[first, last) of `order`, all scaled into one padded batch.
    void readBatch(const std::vector<cv::Mat>& lines, const std::vector<size_t>& order,
                   size_t first, size_t last, std::vector<ReadText>& results);

    OnnxModel m_model;
    QStringList m_characters;
};

}  // namespace quorvel
