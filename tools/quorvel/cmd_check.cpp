// quorvel check IMAGE... — judges each picture against the registration rules, one JSON line
// per picture: {"file", "ok", "error", "checks": {"eyesOpen": {"ok", "value", "limit"}, …}}.
// A finished ID photo (413 × 531) also gets the background and framing checks; checks that do
// not apply are left out (without a usable face only "face" is there). "error" is the text of
// a picture that could not be read (then "ok" is false and "checks" empty). The exit status
// is 1 when any picture failed a check or could not be read, after all of them were tried.
#include <QJsonObject>
#include <cstdio>
#include <optional>

#include "command.h"
#include "compliance/compliance_checker.h"
#include "core/file_bytes.h"
#include "core/operator_error.h"
#include "imaging/image_codec.h"
#include "photo/id_photo_frame.h"

namespace {

using namespace quorvel;

QJsonObject judge(ComplianceChecker& checker, const QString& path) {
    const cv::Mat image = decodePicture(readFileBytes(path).value_or(QByteArray()), cv::IMREAD_COLOR);
    const bool idPhoto = image.cols == kIdPhotoWidth && image.rows == kIdPhotoHeight;
    const ComplianceReport report = (idPhoto ? checker.checkIdPhoto(image) : checker.checkPicture(image)).report;
    return {{"file", path}, {"ok", report.ok()}, {"error", QJsonValue::Null}, {"checks", report.checksJson()}};
}

int runCheck(const QCommandLineParser& parser) {
    const QStringList args = tool::operands(parser);
    if (args.isEmpty())
        return tool::usageError(parser, QStringLiteral("quorvel check: no image given"));
    std::optional<ComplianceChecker> checker;
    try {
        checker.emplace(ComplianceChecker::fromAssets());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel check: %s\n", e.what());
        return 1;
    }
    int status = 0;
    for (const QString& path : args) {
        QJsonObject line;
        try {
            line = judge(*checker, path);
        } catch (const std::exception& e) {
            line = {{"file", path},
                    {"ok", false},
                    {"error", operatorText(e, QStringLiteral("图片处理出错，请换一张"))},
                    {"checks", QJsonObject()}};
        }
        if (!line.value("ok").toBool())
            status = 1;
        tool::printJsonLine(line);
    }
    return status;
}

}  // namespace

static const quorvel::tool::Registration reg{
    "check", "IMAGE...", "One JSON line per picture: the registration checks, their values and limits.",
    nullptr, &runCheck};
