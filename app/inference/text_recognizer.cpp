#include "inference/text_recognizer.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <tuple>

#include "inference/onnx_env.h"
#include "platform/paths.h"
#include "inference/text_detector.h"
#include "inference/text_line_reader.h"
#include "services/image_codec.h"

namespace quorvel {

namespace {

constexpr double kMinConfidence = 0.5;
// Boxes whose tops differ by less than this many pixels start on the same line.
constexpr int kSameLine = 10;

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

// Top to bottom; boxes that start at about the same height left to right.
void sortInReadingOrder(std::vector<cv::Rect>& boxes) {
    std::sort(boxes.begin(), boxes.end(), [](const cv::Rect& a, const cv::Rect& b) {
        return std::tie(a.y, a.x) < std::tie(b.y, b.x);
    });
    for (size_t i = 1; i < boxes.size(); ++i)
        for (size_t j = i; j > 0 && std::abs(boxes[j].y - boxes[j - 1].y) < kSameLine &&
                           boxes[j].x < boxes[j - 1].x;
             --j)
            std::swap(boxes[j], boxes[j - 1]);
}

TextRect toTextRect(const cv::Rect& box) {
    return {double(box.x), double(box.y), double(box.x + box.width), double(box.y + box.height)};
}

}  // namespace

// The two sessions and the character list, loaded once per process; `mutex` keeps every
// session to one thread at a time.
class TextRecognizer::Engine {
public:
    Engine()
        : detector(modelFile(QStringLiteral("ch_PP-OCRv4_det_infer.onnx")), intraOpThreads(2)),
          reader(modelFile(QStringLiteral("ch_PP-OCRv4_rec_infer.onnx")),
                 modelFile(QStringLiteral("ppocr_keys_v1.txt")), intraOpThreads(2)) {}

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

QList<TextBlock> TextRecognizer::recognize(const QString& imagePath) {
    const cv::Mat image =
        inStep(QStringLiteral("读取图片"), [&] { return decodeImageFile(imagePath); });

    const std::lock_guard lock(m_engine->mutex);
    std::vector<cv::Rect> boxes =
        inStep(QStringLiteral("文字检测"), [&] { return m_engine->detector.detect(image); });
    sortInReadingOrder(boxes);
    const std::vector<ReadText> texts =
        inStep(QStringLiteral("文字识别"), [&] { return m_engine->reader.read(image, boxes); });

    QList<TextBlock> blocks;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const QString text = texts[i].text.trimmed();
        if (text.isEmpty() || texts[i].confidence < kMinConfidence)
            continue;
        const TextRect rect = toTextRect(boxes[i]);
        blocks.append(TextBlock{{TextLine{text, rect, {TextElement{text, rect}}}}});
    }
    return blocks;
}

}  // namespace quorvel
