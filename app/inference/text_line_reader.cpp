/*
 * Turns cut-out line images into text: the lines are sorted by shape, packed into padded batches
 * of up to six, run through the model and decoded step by step. The sort is on indices, and
 * `readBatch` stores each result through them, so results come back in the order of the input. The
 * character list loaded at construction also fixes the number of classes the scores must have,
 * which is checked before a batch is decoded.
 */
#include "inference/text_line_reader.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace quorvel {

namespace {

constexpr int kHeight = 48;
constexpr size_t kBatchSize = 6;

double aspect(const cv::Mat& line) {
    return double(line.cols) / line.rows;
}

QStringList readCharacters(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the character list " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    QStringList characters = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // With CRLF line ends a carriage return would otherwise end up in the recognised text.
    for (QString& character : characters)
        if (character.endsWith(QLatin1Char('\r')))
            character.chop(1);
    // A final newline leaves one empty entry after the split. Only that one is dropped: removing
    // an inner entry would shift the class of each character after it.
    if (!characters.isEmpty() && characters.last().isEmpty())
        characters.removeLast();
    if (characters.isEmpty())
        throw std::runtime_error("the character list " + path.toStdString() + " is empty");
    return characters;
}

}  // namespace

TextLineReader::TextLineReader(const QString& modelPath, const QString& charactersPath)
    : m_model(modelPath), m_characters(readCharacters(charactersPath)) {}

std::vector<ReadText> TextLineReader::read(const std::vector<cv::Mat>& lines) {
    // Lines of similar shape share a batch, so little of a batch is padding.
    std::vector<size_t> order(lines.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return aspect(lines[a]) < aspect(lines[b]); });
    std::vector<ReadText> results(lines.size());
    for (size_t first = 0; first < order.size(); first += kBatchSize)
        readBatch(lines, order, first, std::min(order.size(), first + kBatchSize), results);
    return results;
}

void TextLineReader::readBatch(const std::vector<cv::Mat>& lines, const std::vector<size_t>& order,
                               size_t first, size_t last, std::vector<ReadText>& results) {
    // The widest line of the batch (sorted by aspect ratio, it comes last) sets its width;
    // padding the narrow ones further costs time and reads no better.
    const int width = int(std::ceil(kHeight * aspect(lines[order[last - 1]])));
    const int count = int(last - first);
    const size_t plane = size_t(kHeight) * size_t(width);
    // Padding stays 0, the middle of the model's input range, as in training.
    std::vector<float> input(size_t(count) * 3 * plane, 0.0f);
    for (int n = 0; n < count; ++n) {
        const cv::Mat& source = lines[order[first + size_t(n)]];
        // A 100 × 32 line becomes 150 wide; beside a 200 × 32 line, which makes the batch 300
        // wide, its columns 150 to 299 stay padding.
        const int lineWidth = std::min(width, int(std::ceil(kHeight * aspect(source))));
        cv::Mat line;
        cv::resize(source, line, cv::Size(lineWidth, kHeight), 0, 0, cv::INTER_LINEAR);
        std::vector<cv::Mat> channels;
        cv::split(line, channels);
        for (int c = 0; c < 3; ++c) {
            // A header over `input`, not a copy. `roi` already has the size and type convertTo
            // needs, so the pixels land in the batch itself.
            cv::Mat target(kHeight, width, CV_32F, input.data() + (size_t(n) * 3 + c) * plane);
            cv::Mat roi = target(cv::Rect(0, 0, lineWidth, kHeight));
            // Maps 0 to -1 and 255 to 1.
            channels[size_t(c)].convertTo(roi, CV_32F, 1.0 / 127.5, -1.0);
        }
    }

    const std::array<FloatInput, 1> inputs{FloatInput{input, {count, 3, kHeight, width}}};
    const std::array<std::size_t, 1> scoresOutput{0};
    const FloatTensor output = std::move(m_model.run(inputs, scoresOutput).at(0));

    const std::vector<int64_t>& scoresShape = output.shape();
    // `decode` walks the raw scores by these sizes, so a list that does not fit the model must
    // stop here; the 2 extra classes are the blank and the space.
    if (scoresShape.size() != 3 || scoresShape[0] != count ||
        scoresShape[2] != m_characters.size() + 2)
        throw std::runtime_error("text recognition returned scores of an unexpected shape");
    const int steps = int(scoresShape[1]);
    const float* scores = output.values().data();
    for (int n = 0; n < count; ++n)
        results[order[first + size_t(n)]] = decode(
            scores + size_t(n) * size_t(steps) * size_t(scoresShape[2]), steps, m_characters);
}

ReadText TextLineReader::decode(const float* scores, int steps, const QStringList& characters) {
    const qsizetype classes = characters.size() + 2;
    const qsizetype space = characters.size() + 1;
    ReadText result;
    double sum = 0;
    int kept = 0;
    qsizetype previous = 0;
    for (int t = 0; t < steps; ++t) {
        const float* column = scores + qsizetype(t) * classes;
        const qsizetype best = std::max_element(column, column + classes) - column;
        // Best classes 1 1 0 1 2 give entries 1, 1 and 2 of the list: the repeat is merged, while
        // the blank resets `previous` and lets the same character through again.
        if (best != 0 && best != previous) {
            const QString character = best == space ? QStringLiteral(" ") : characters[best - 1];
            result.text += character;
            // A character of two UTF-16 units gets its score twice here but counts once in the
            // confidence.
            for (qsizetype unit = 0; unit < character.size(); ++unit)
                result.characterScores.append(column[best]);
            sum += column[best];
            ++kept;
        }
        previous = best;
    }
    result.confidence = kept ? sum / kept : 0.0;
    return result;
}

}  // namespace quorvel
