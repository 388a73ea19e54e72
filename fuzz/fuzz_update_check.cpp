// The update check's answer reader on any header and body: it either refuses the answer or
// yields a result that, written again as a UTF-8 answer, reads back the same. The input's
// first line is the Content-Type value, the rest the body.
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "models/update_info.h"

using quorvel::UpdateInfo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype end = input.indexOf('\n');
    const QByteArray contentType = end < 0 ? QByteArray() : input.left(end);
    const QByteArray body = end < 0 ? input : input.mid(end + 1);
    const std::optional<UpdateInfo> info = UpdateInfo::fromCheckAnswer(body, contentType);
    if (!info)
        return 0;
    const QJsonObject again{{QStringLiteral("ok"), true},
                            {QStringLiteral("has_update"), info->hasUpdate},
                            {QStringLiteral("latest"), info->latest},
                            {QStringLiteral("release_notes"), info->releaseNotes},
                            {QStringLiteral("package_sha256"), info->packageSha256}};
    const std::optional<UpdateInfo> reread = UpdateInfo::fromCheckAnswer(
        QJsonDocument(again).toJson(QJsonDocument::Compact), "application/json; charset=utf-8");
    if (!reread || *reread != *info)
        std::abort();
    return 0;
}
