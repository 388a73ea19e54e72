/*
 * Parses the answer to an update check: bytes to text by the charset of the content type (UTF-8
 * when it names none), text to a JSON object, object to an UpdateInfo. An unknown charset,
 * malformed JSON, an `ok` that is not true or a text member of the wrong type gives nullopt
 * instead of a partly filled record.
 */
#include "models/update_info.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

namespace quorvel {

namespace {

std::optional<QString> decodeBody(const QByteArray& body, const QByteArray& contentType) {
    static const QRegularExpression charsetParameter(
        QStringLiteral(R"re(;\s*charset\s*=\s*"?([^";\s]+)"?)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charsetParameter.match(QString::fromLatin1(contentType));
    const QString charset = match.hasMatch() ? match.captured(1) : QStringLiteral("utf-8");
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid())
        return std::nullopt;
    return QString(decoder.decode(body));
}

// A member that must be a string, null or missing.
std::optional<QString> textMember(const QJsonObject& object, const QString& name) {
    const QJsonValue value = object.value(name);
    if (value.isString())
        return value.toString();
    // An empty string says the member is absent; nullopt below makes the caller reject the whole
    // answer.
    if (value.isNull() || value.isUndefined())
        return QString();
    return std::nullopt;
}

}  // namespace

std::optional<UpdateInfo> UpdateInfo::fromCheckAnswer(const QByteArray& body,
                                                      const QByteArray& contentType) {
    const std::optional<QString> text = decodeBody(body, contentType);
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    // fromJson takes UTF-8, so the text is encoded again whatever charset it came in.
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject answer = document.object();
    // Only the JSON boolean passes: "true" as a string or the number 1 is refused.
    if (answer.value(QStringLiteral("ok")) != QJsonValue(true))
        return std::nullopt;
    const std::optional<QString> latest = textMember(answer, QStringLiteral("latest"));
    const std::optional<QString> notes = textMember(answer, QStringLiteral("release_notes"));
    const std::optional<QString> digest = textMember(answer, QStringLiteral("package_sha256"));
    if (!latest || !notes || !digest)
        return std::nullopt;
    // Unlike `ok`, a missing or non-boolean `has_update` simply counts as no update.
    return UpdateInfo{answer.value(QStringLiteral("has_update")) == QJsonValue(true), *latest,
                      *notes, *digest};
}

}  // namespace quorvel
