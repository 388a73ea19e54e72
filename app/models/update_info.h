#pragma once
// The result of a successful update check: whether a newer version exists, its version text,
// its release notes and the SHA-256 digest announced for its installer package.
#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvel {

struct UpdateInfo {
    bool hasUpdate = false;
    QString latest;
    QString releaseNotes;
    QString packageSha256;  // 64 hexadecimal digits in any case, or empty

    // Reads the update service's check answer: the body as text in the character set that
    // contentType (the Content-Type header's value) names, UTF-8 when it names none, holding a
    // JSON object whose "ok" is the boolean true. "has_update" counts only as the boolean
    // true; "latest", "release_notes" and "package_sha256" must each be a string, null or
    // missing (null and missing give ""). Anything else gives no result. Other members are
    // ignored.
    static std::optional<UpdateInfo> fromCheckAnswer(const QByteArray& body,
                                                     const QByteArray& contentType);

    bool operator==(const UpdateInfo&) const = default;
};

}  // namespace quorvel
