// quorvel idphoto [--out DIR] [--sheet OUT.png] IMAGE... — makes each photo into an ID photo
// the way the station does after its trigger and writes DIR/<name without extension>.jpg,
// with its cut-out in DIR/.quorvel/<name>.png as the station keeps it, and/or one contact
// sheet (staged image, matte and ID photo of each photo in a row). One JSON line per photo:
// input, output (null without --out), face (in the 7:9 crop's pixels) or null, milliseconds
// of each step, ok and checks (the finished photo judged as `quorvel check` does), error or
// null. A photo without a usable face, with several people, or whose finished photo no longer
// shows the face is refused: error set, no file written. A photo that fails another check is
// written with its report beside it (.quorvel/<name>.json) and "ok": false. Keeps going after
// a bad photo; exits 1 when any was refused or failed or the sheet could not be written, 2 on
// bad usage.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <cstdio>
#include <deque>
#include <exception>
#include <future>
#include <optional>
#include <vector>

#include "command.h"
#include "contact_sheet.h"
#include "core/file_bytes.h"
#include "core/atomic_file.h"
#include "compliance/compliance_checker.h"
#include "inference/face_detector.h"
#include "storage/compliance_report_file.h"
#include "storage/cutout_files.h"
#include "photo/id_photo_pipeline.h"
#include "imaging/image_codec.h"
#include "photo/matting_service.h"
#include "core/operator_error.h"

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

const QCommandLineOption kSheet(QStringLiteral("sheet"),
                                QStringLiteral("PNG contact sheet: source, matte and ID photo of each photo."),
                                QStringLiteral("OUT.png"));

void setUpIdPhoto(QCommandLineParser& parser) {
    parser.addOption(kOut);
    parser.addOption(kSheet);
}

ContactRow contactRow(const IdPhotoRun& run) {
    return {run.stage.image, run.stage.alpha, decodeImage(run.photo.jpeg, cv::IMREAD_COLOR)};
}

// False, with the reason on stderr, when the sheet could not be written.
bool writeSheet(const QString& path, const std::vector<ContactRow>& rows) {
    if (rows.empty()) {
        std::fprintf(stderr, "quorvel idphoto: no photo for the sheet %s\n", qPrintable(path));
        return false;
    }
    try {
        writeFileAtomically(path, encodeImage(".png", contactSheet(rows)));
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel idphoto: %s\n", e.what());
        return false;
    }
}

// One photo's run, as its JSON line reports it.
struct PhotoOutcome {
    QString input;
    QString output;  // empty without --out
    IdPhotoRun run;
    ComplianceReport report;  // the finished photo's checks; empty when it was not made
    double writeMs = 0;
    QString error;   // empty when the photo was made (and written)
};

constexpr int kPhotosInHand = 2;

PhotoOutcome makePhoto(const QString& input, const QString& output, bool clash,
                       ComplianceChecker& checker, MattingService& matting) {
    PhotoOutcome done{input, output, {}, {}, 0, {}};
    try {
        if (clash)
            throw std::runtime_error(
                (QStringLiteral("输出文件重名：") + QDir::toNativeSeparators(output)).toStdString());
        makeIdPhoto(readPhoto(input), checker.detector(), matting, done.run, People::One);
        done.report = checker.checkIdPhoto(decodeImage(done.run.photo.jpeg, cv::IMREAD_COLOR)).report;
        if (const ComplianceCheck* face = done.report.find(QStringLiteral("face")); !face || !face->ok)
            throw std::runtime_error(face && face->value > 1 ? kSeveralPeopleText : "成片中未见人脸");
        if (!output.isEmpty()) {
            QElapsedTimer clock;
            clock.start();
            writeFileAtomically(output, done.run.photo.jpeg);
            keepCutout(output, done.run.photo.cutoutPng);
            keepComplianceReport(output, done.report);
            done.writeMs = double(clock.nsecsElapsed()) / 1e6;
        }
    } catch (const std::exception& e) {
        done.error = operatorText(e, QStringLiteral("图片处理出错，请换一张"));
    }
    return done;
}

void printOutcome(const PhotoOutcome& done) {
    const IdPhotoTimings& ms = done.run.ms;
    printJsonLine(QJsonObject{
        {"input", done.input},
        {"output", done.error.isEmpty() && !done.output.isEmpty() ? QJsonValue(done.output) : QJsonValue::Null},
        {"face", faceJson(done.run.face)},
        {"ms", QJsonObject{{"decode", ms.decode},
                           {"detect", ms.detect},
                           {"frame", ms.frame},
                           {"stage", ms.stage},
                           {"render", ms.render},
                           {"write", done.writeMs}}},
        {"ok", done.error.isEmpty() && done.report.ok()},
        {"checks", done.report.checksJson()},
        {"error", done.error.isEmpty() ? QJsonValue::Null : QJsonValue(done.error)}});
}

int runIdPhoto(const QCommandLineParser& parser) {
    const QStringList inputs = operands(parser);
    if (!parser.isSet(kOut) && !parser.isSet(kSheet))
        return usageError(parser, QStringLiteral("quorvel idphoto: --out DIR or --sheet OUT.png is missing"));
    if (inputs.isEmpty())
        return usageError(parser, QStringLiteral("quorvel idphoto: no image given"));
    const QString outDir = parser.value(kOut);
    if (!outDir.isEmpty() && !QDir().mkpath(outDir)) {
        std::fprintf(stderr, "quorvel idphoto: cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    // Two photos are in hand at once, each with a detector of its own: one decodes, levels
    // and renders on one core while the other's matting runs, so both cores stay busy. The
    // models load side by side rather than one after another before the first photo: the
    // checkers each on a thread of their own, the matting model beside them and beside the
    // first photos' decoding and detection (a failure there is the first matting's to report).
    MattingService matting;
    const std::future<void> mattingLoad = std::async(std::launch::async, [&matting] {
        try {
            matting.load();
        } catch (const std::exception&) {
        }
    });
    std::vector<std::future<ComplianceChecker>> loading;
    for (int i = 0; i < kPhotosInHand; ++i)
        loading.push_back(std::async(std::launch::async, &ComplianceChecker::fromAssets));
    std::vector<ComplianceChecker> checkers;
    try {
        for (std::future<ComplianceChecker>& checker : loading)
            checkers.push_back(checker.get());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel idphoto: %s\n", e.what());
        return 1;
    }
    const bool keepRows = parser.isSet(kSheet);

    QSet<QString> outputs;
    std::deque<std::future<PhotoOutcome>> inHand;
    std::vector<ContactRow> sheet;
    int failed = 0;
    const auto finishOldest = [&] {
        PhotoOutcome done = inHand.front().get();
        inHand.pop_front();
        if (!done.error.isEmpty() || !done.report.ok())
            ++failed;
        if (done.error.isEmpty() && keepRows)
            sheet.push_back(contactRow(done.run));
        printOutcome(done);
    };
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QString& input = inputs[i];
        const QString output = outDir.isEmpty() ? QString()
                                                : QDir(outDir).filePath(QFileInfo(input).completeBaseName() +
                                                                        QStringLiteral(".jpg"));
        // Two inputs with one base name (a.png, a.jpg) would overwrite each other's photo.
        const bool clash = !output.isEmpty() && outputs.contains(output);
        outputs.insert(output);
        if (inHand.size() == std::size_t(kPhotosInHand))
            finishOldest();  // frees the checker of photo i - kPhotosInHand
        ComplianceChecker& checker = checkers[std::size_t(i % kPhotosInHand)];
        inHand.push_back(std::async(std::launch::async, [input, output, clash, &checker, &matting] {
            return makePhoto(input, output, clash, checker, matting);
        }));
    }
    while (!inHand.empty())
        finishOldest();
    if (parser.isSet(kSheet) && !writeSheet(parser.value(kSheet), sheet))
        return 1;
    return failed ? 1 : 0;
}

const Registration reg{"idphoto", "[--out DIR] [--sheet OUT.png] IMAGE...",
                       "Makes each photo into an ID photo DIR/<name>.jpg as the station does, and/or a contact sheet.",
                       &setUpIdPhoto, &runIdPhoto};

}  // namespace

}  // namespace quorvel::tool
