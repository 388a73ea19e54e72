#include "inference/text_recognizer.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <mutex>
#include <numeric>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <tuple>

#include "inference/onnx_env.h"
#include "inference/text_detector.h"
#include "inference/text_line_geometry.h"
#include "inference/text_line_reader.h"
#include "core/paths.h"
#include "imaging/image_codec.h"

namespace quorvel {

namespace {

constexpr double kMinConfidence = 0.5;
// Lines whose tops differ by less than this many pixels start on the same line.
constexpr double kSameLine = 10;
// The longest lines that tell which way round a page lies.
constexpr size_t kOrientationSample = 8;

QString modelFile(const QString& name) {
    const QString path = assetPath(QStringLiteral("ocr/") + name);
    if (!QFileInfo::exists(path))
        throw std::runtime_error(QStringLiteral("找不到文字识别模型：%1").arg(path).toStdString());
    return path;
}

// Runs one step and turns any failure into a TextRecognitionError naming the step.
template <typename Step>
auto inStep(const QString& where, Step&& step) {
    try {
        return step();
    } catch (const std::exception& e) {
        throw TextRecognitionError(e.what(), where);
    }
}

cv::Mat decodeImageFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("无法读取该图片，请换一张（%1）").arg(file.errorString()).toStdString());
    return decodePicture(file.readAll(), cv::IMREAD_COLOR);
}

// Top to bottom; rectangles that start at about the same height left to right.
std::vector<size_t> readingOrder(const std::vector<TextRect>& rects) {
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::tie(rects[a].top, rects[a].left) < std::tie(rects[b].top, rects[b].left);
    });
    for (size_t i = 1; i < order.size(); ++i)
        for (size_t j = i;
             j > 0 && std::abs(rects[order[j]].top - rects[order[j - 1]].top) < kSameLine &&
             rects[order[j]].left < rects[order[j - 1]].left;
             --j)
            std::swap(order[j], order[j - 1]);
    return order;
}

// The lines of a page read along `angle`.
struct PageReading {
    double angle = 0;
    std::vector<LineCorners> corners;
    std::vector<ReadText> texts;
};

PageReading readAlong(TextLineReader& reader, const cv::Mat& page,
                      const std::vector<cv::RotatedRect>& boxes, double angle) {
    PageReading reading{angle, {}, {}};
    std::vector<cv::Mat> lines;
    for (const cv::RotatedRect& box : boxes) {
        reading.corners.push_back(cornersInReadingOrder(box, angle));
        lines.push_back(cutLine(page, reading.corners.back()));
    }
    reading.texts = reader.read(lines);
    return reading;
}

double meanConfidence(const std::vector<ReadText>& texts) {
    double sum = 0;
    for (const ReadText& text : texts) sum += text.confidence;
    return texts.empty() ? 0 : sum / double(texts.size());
}

// Reads the page along its lines; when a few of the longest lines read better turned half
// round, the page lies the other way round and is read again that way.
PageReading readPage(TextLineReader& reader, const cv::Mat& page,
                     const std::vector<cv::RotatedRect>& boxes) {
    PageReading reading = readAlong(reader, page, boxes, readingAngle(boxes));
    std::vector<size_t> longest(boxes.size());
    std::iota(longest.begin(), longest.end(), size_t(0));
    const auto length = [&](size_t i) {
        return std::max(boxes[i].size.width, boxes[i].size.height);
    };
    const size_t sample = std::min(kOrientationSample, longest.size());
    std::partial_sort(longest.begin(), longest.begin() + qsizetype(sample), longest.end(),
                      [&](size_t a, size_t b) { return length(a) > length(b); });
    longest.resize(sample);

    std::vector<cv::RotatedRect> sampled;
    std::vector<ReadText> asRead;
    for (size_t i : longest) {
        sampled.push_back(boxes[i]);
        asRead.push_back(reading.texts[i]);
    }
    const PageReading turned = readAlong(reader, page, sampled, reading.angle + 180);
    if (meanConfidence(turned.texts) > meanConfidence(asRead))
        return readAlong(reader, page, boxes, reading.angle + 180);
    return reading;
}

// The text without white space at its ends, and the scores of what is left.
TextElement trimmed(const ReadText& read, const TextRect& rect) {
    qsizetype from = 0, to = read.text.size();
    while (from < to && read.text.at(from).isSpace()) ++from;
    while (to > from && read.text.at(to - 1).isSpace()) --to;
    return {read.text.mid(from, to - from), rect, read.characterScores.mid(from, to - from)};
}

}  // namespace

// The two sessions and the character list, loaded once per process; `mutex` keeps every
// session to one thread at a time.
class TextRecognizer::Engine {
public:
    Engine()
        : detector(modelFile(QStringLiteral("ch_PP-OCRv4_det_infer.onnx"))),
          reader(modelFile(QStringLiteral("ch_PP-OCRv4_rec_infer.onnx")),
                 modelFile(QStringLiteral("ppocr_keys_v1.txt"))) {}

    static std::shared_ptr<Engine> shared() {
        // The environment is made before `engine`, so it outlives the sessions at exit.
        ortEnv();
        static std::mutex loading;
        static std::shared_ptr<Engine> engine;
        const std::lock_guard lock(loading);
        if (!engine)
            engine = std::make_shared<Engine>();
        return engine;
    }

    std::mutex mutex;
    TextDetector detector;
    TextLineReader reader;
};

TextRecognizer::TextRecognizer()
    : m_engine(inStep(QStringLiteral("加载文字识别模型"), &Engine::shared)) {}

TextRecognizer::~TextRecognizer() = default;

void TextRecognizer::loadModels() {
    inStep(QStringLiteral("加载文字识别模型"), &Engine::shared);
}

QList<TextBlock> TextRecognizer::recognize(const QString& imagePath) {
    cv::Mat image = inStep(QStringLiteral("读取图片"), [&] { return decodeImageFile(imagePath); });

    const std::lock_guard lock(m_engine->mutex);
    const auto detect = [&] { return m_engine->detector.detect(image); };
    std::vector<cv::RotatedRect> boxes = inStep(QStringLiteral("文字检测"), detect);
    // A page turned by a quarter is turned back and detected again: the detector finds
    // standing lines less reliably than lying ones (it splits them between characters).
    if (std::abs(readingAngle(boxes) - 90) < 45) {
        cv::rotate(image, image, cv::ROTATE_90_COUNTERCLOCKWISE);
        boxes = inStep(QStringLiteral("文字检测"), detect);
    }
    const PageReading reading = inStep(QStringLiteral("文字识别"),
                                       [&] { return readPage(m_engine->reader, image, boxes); });

    std::vector<TextRect> rects;
    for (const LineCorners& corners : reading.corners) {
        const cv::Rect2d r = levelledRect(corners, reading.angle, image.size());
        rects.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    }
    QList<TextBlock> blocks;
    for (size_t i : readingOrder(rects)) {
        const TextElement element = trimmed(reading.texts[i], rects[i]);
        if (element.text.isEmpty() || reading.texts[i].confidence < kMinConfidence)
            continue;
        blocks.append(TextBlock{{TextLine{element.text, element.rect, {element}}}});
    }
    return blocks;
}

}  // namespace quorvel
