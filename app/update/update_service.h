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
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/app_version.h"
#include "models/update_info.h"
#include "platform/installer.h"

namespace quorvel {

class DownloadCancel;

// How long and how much the exchanges may take. The defaults are the station's; tests make
// them small so that a limit is reached quickly.
struct UpdateLimits {
    std::chrono::milliseconds check{8000};         // the whole check exchange
    std::chrono::milliseconds packageHead{30000};  // until the package's response head
    std::chrono::milliseconds stall{30000};        // without a byte of the package's body
    qint64 checkAnswerBytes = 64 << 10;            // more than this is no check answer
    qint64 unannouncedPackageBytes = qint64(1) << 30;  // the bound when no length is announced
    qint64 packageSlack = 64 << 10;  // allowed beyond the announced length or the bound
};

class UpdateService {
public:
    explicit UpdateService(UpdateLimits limits = {});

    // Asks whether a newer version exists. Never fails: no network, a time limit (8 s for the
    // whole exchange), a status other than 200, an address that is refused, a redirect to a
    // plain http:// address, an answer longer than 64 KiB (never read further) or one that does
    // not read as a check answer all give no result. An offered version that is not newer than
    // kAppVersion counts as no update.
    QCoro::Task<std::optional<UpdateInfo>> check();

    // Downloads the installer package into a private folder of its own (InstallerFile, named
    // installerFileName of the sanitised version), streamed to the file chunk by chunk and
    // hashed as it is written, and verifies it against info.packageSha256 (any case, nothing
    // trimmed). onProgress gets received ÷ announced length after each chunk, only when the
    // response announces its length. Returns the verified file, to be started as it is.
    // Throws std::runtime_error: "更新包校验信息缺失" before anything is asked,
    // "下载失败（HTTP <code>）" before any file is made, "下载超时" when no byte of the body has
    // come for the stall limit, "安装包大小超出预期" past the announced length (1 GiB when none is
    // announced), "已取消下载" once `cancel` has been pulled, "更新服务器转向了不安全的地址" for a
    // redirect to plain http, "安装包校验失败", or the text of the network or file failure. A file
    // that failed goes with its folder. 30 s limit until the response head.
    QCoro::Task<std::unique_ptr<InstallerFile>> downloadInstaller(
        UpdateInfo info, std::function<void(double)> onProgress,
        const DownloadCancel* cancel = nullptr);

    // The file's SHA-256 as 64 lowercase hexadecimal digits, read chunk by chunk on the thread
    // pool. Throws std::runtime_error when the file cannot be read.
    QCoro::Task<QString> sha256File(QString path);

    // Starts the verified installer with "/SILENT" and "/CLOSEAPPLICATIONS", detached so that
    // it outlives the station; returns once it has started. Throws std::runtime_error when it
    // cannot start.
    QCoro::Task<> launchInstaller(InstallerFile& installer);

    // The installer's file name for this version text: one name, whatever the text holds.
    static QString installerName(const QString& latest);

    // Whether `offered` is a later version than `running`: dot-separated numbers compared
    // one by one ("1.40" < "1.41" < "1.100"); a text that is not such a version is never newer.
    static bool isNewer(const QString& offered, const QString& running);

private:
    UpdateLimits m_limits;
};

}  // namespace quorvel
