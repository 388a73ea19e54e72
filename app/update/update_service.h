#pragma once
// The vendor's update service over HTTPS: the update check, the installer download with its
// SHA-256 verification, and the start of the installer. No user interface and no state
// between calls; the update flow (pages/update/) drives it and shows its failure texts.
//
// UI thread. Network reads and file writes are asynchronous and the digest is computed on the
// thread pool, so the UI keeps running. The address is the updateBaseUrl setting; it must be
// https://, except a loopback address (tests serve plain HTTP there too). TLS is verified
// against the system's certificates plus those of the updateCaFile setting; a certificate
// error fails the exchange.
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/app_version.h"
#include "models/update_info.h"

namespace quorvel {

class UpdateService {
public:
    // Asks whether a newer version exists. Never fails: no network, a time limit (8 s for the
    // whole exchange), a status other than 200, an address that is refused or an answer that
    // does not read as a check answer all give no result.
    QCoro::Task<std::optional<UpdateInfo>> check();

    // Downloads the installer package into the temporary folder (installerPath), streamed to
    // the file chunk by chunk, and verifies it against info.packageSha256 (any case, nothing
    // trimmed). onProgress gets received ÷ announced length after each chunk, only when the
    // response announces its length. Returns the verified file's path. Throws
    // std::runtime_error: "下载失败（HTTP <code>）" before any file is made, "更新包校验信息缺失",
    // "安装包校验失败" (the file stays and is never started), or the text of the network or
    // file failure (a half-written file is removed). 30 s limit until the response head.
    QCoro::Task<QString> downloadInstaller(UpdateInfo info, std::function<void(double)> onProgress);

    // The file's SHA-256 as 64 lowercase hexadecimal digits, read chunk by chunk on the thread
    // pool. Throws std::runtime_error when the file cannot be read.
    QCoro::Task<QString> sha256File(QString path);

    // Starts the installer with "/SILENT" and "/CLOSEAPPLICATIONS", detached so that it outlives
    // the station; returns once it has started. Throws std::runtime_error when it cannot start.
    QCoro::Task<> launchInstaller(QString path);

    // Where the installer for this version text goes: always directly inside the temporary
    // folder, whatever the text holds.
    static QString installerPath(const QString& latest);
};

}  // namespace quorvel
