// quorvel idphoto --out DIR IMAGE... — makes each photo into an ID photo the way the station
// does after its trigger and writes DIR/<name without extension>.jpg. One JSON line per
// photo: input, output, face (in the 7:9 crop's pixels) or null, milliseconds of each step,
// error or null. Keeps going after a bad photo; exits 1 when any failed, 2 on bad usage.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <cstdio>
#include <exception>
#include <optional>

#include "command.h"
#include "platform/file_bytes.h"
#include "platform/atomic_file.h"
#include "inference/face_detector.h"
#include "services/id_photo_pipeline.h"
#include "services/matting_service.h"
#include "services/operator_error.h"

namespace quorvel::tool {

namespace {

QJsonValue faceJson(const std::optional<FaceBox>& face) {
    if (!face)
        return QJsonValue::Null;
    return QJsonObject{{"x", face->x}, {"y", face->y}, {"w", face->w}, {"h", face->h}};
}

QByteArray readPhoto(const QString& path) {
    std::optional<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        throw std::runtime_error(
            (QStringLiteral("无法打开文件：") + QDir::toNativeSeparators(path)).toStdString());
    return std::move(*bytes);
}

const QCommandLineOption kOut(QStringLiteral("out"), QStringLiteral("Folder for the ID photos."),
                              QStringLiteral("DIR"));

void setUpIdPhoto(QCommandLineParser& parser) {
    parser.addOption(kOut);
}

int runIdPhoto(const QCommandLineParser& parser) {
    const QStringList inputs = operands(parser);
    if (!parser.isSet(kOut))
        return usageError(parser, QStringLiteral("quorvel idphoto: --out DIR is missing"));
    if (inputs.isEmpty())
        return usageError(parser, QStringLiteral("quorvel idphoto: no image given"));
    const QString outDir = parser.value(kOut);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "quorvel idphoto: cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    std::optional<FaceDetector> detector;
    try {
        detector.emplace(FaceDetector::fromFile(scrfdModelPath()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel idphoto: %s\n", e.what());
        return 1;
    }
    MattingService& matting = MattingService::instance();

    QSet<QString> written;
    int failed = 0;
    for (const QString& input : inputs) {
        const QString output =
            QDir(outDir).filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".jpg"));
        IdPhotoRun run;
        double writeMs = 0;
        QString error;
        try {
            // Two inputs with one base name (a.png, a.jpg) would overwrite each other's photo.
            if (written.contains(output))
                throw std::runtime_error(
                    (QStringLiteral("输出文件重名：") + QDir::toNativeSeparators(output))
                        .toStdString());
            makeIdPhoto(readPhoto(input), *detector, matting, run);
            QElapsedTimer clock;
            clock.start();
            writeFileAtomically(output, run.photo.jpeg);
            writeMs = double(clock.nsecsElapsed()) / 1e6;
            written.insert(output);
        } catch (const std::exception& e) {
            error = operatorText(e, QStringLiteral("图片处理出错，请换一张"));
            ++failed;
        }
        printJsonLine(
            QJsonObject{{"input", input},
                        {"output", error.isEmpty() ? QJsonValue(output) : QJsonValue::Null},
                        {"face", faceJson(run.face)},
                        {"ms", QJsonObject{{"decode", run.ms.decode},
                                           {"detect", run.ms.detect},
                                           {"frame", run.ms.frame},
                                           {"stage", run.ms.stage},
                                           {"render", run.ms.render},
                                           {"write", writeMs}}},
                        {"error", error.isEmpty() ? QJsonValue::Null : QJsonValue(error)}});
    }
    return failed ? 1 : 0;
}

const Registration reg{"idphoto", "--out DIR IMAGE...",
                       "Makes each photo into an ID photo DIR/<name>.jpg, as the station does.", &setUpIdPhoto,
                       &runIdPhoto};

}  // namespace

}  // namespace quorvel::tool
