// quorvel faces IMAGE... — the station's face detector on each image as it is, one JSON line
// per image: {"file","width","height","faces":[{"x","y","w","h","score","landmarks",
// "yawRatio"}],"brightness","sharpness","ms"}, or {"file","error"} for an image that cannot be
// read. The exit status is 1 when any image failed, after all of them have been tried.
#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <stdexcept>

#include "command.h"
#include "core/file_bytes.h"
#include "inference/face_detector.h"
#include "imaging/frame_measures.h"
#include "imaging/image_codec.h"
#include "core/operator_error.h"

namespace {

using namespace quorvel;

QJsonObject faceJson(const DetectedFace& face) {
    QJsonArray landmarks;
    for (const QPointF& point : face.landmarks) landmarks.append(QJsonArray{point.x(), point.y()});
    return {{"x", face.x},
            {"y", face.y},
            {"w", face.w},
            {"h", face.h},
            {"score", face.score},
            {"landmarks", landmarks},
            {"yawRatio", face.yawRatio()}};
}

// Decoded from the file's bytes, so any path the file system takes will do.
cv::Mat readImage(const QString& path) {
    return decodePicture(readFileBytes(path).value_or(QByteArray()), cv::IMREAD_COLOR);
}

QJsonObject analyse(FaceDetector& detector, const QString& path) {
    const cv::Mat image = readImage(path);
    const auto started = std::chrono::steady_clock::now();
    const FrameMeasures measures = measureFrame(image);
    const std::vector<DetectedFace> faces = detector.detect(image);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - started;
    QJsonArray faceList;
    for (const DetectedFace& face : faces) faceList.append(faceJson(face));
    return {{"file", path},
            {"width", image.cols},
            {"height", image.rows},
            {"faces", faceList},
            {"brightness", measures.brightness},
            {"sharpness", measures.sharpness},
            {"ms", elapsed.count()}};
}

int runFaces(const QCommandLineParser& parser) {
    const QStringList args = tool::operands(parser);
    if (args.isEmpty())
        return tool::usageError(parser, QStringLiteral("quorvel faces: no image given"));
    std::optional<FaceDetector> detector;
    try {
        detector.emplace(FaceDetector::fromFile(scrfdModelPath()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    int status = 0;
    for (const QString& path : args) {
        try {
            tool::printJsonLine(analyse(*detector, path));
        } catch (const std::exception& e) {
            tool::printJsonLine({{"file", path}, {"error", operatorText(e, QStringLiteral("图片处理出错，请换一张"))}});
            status = 1;
        }
    }
    return status;
}

}  // namespace

static const quorvel::tool::Registration reg{
    "faces", "IMAGE...", "One JSON line per photo: size, faces, brightness, sharpness, milliseconds.",
    nullptr, &runFaces};
