#include "pages/update/state/update_flow.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <chrono>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

#include "pages/update/state/update_progress.h"
#include "pages/update/state/update_prompts.h"
#include "core/tasks.h"
#include "core/app_config.h"
#include "core/app_version.h"
#include "platform/application_quit.h"
#include "update/download_cancel.h"
#include "update/update_service.h"

namespace quorvel {

namespace {
using namespace std::chrono_literals;
constexpr auto kCheckDelay = 1s;
constexpr auto kExitDelay = 500ms;
}  // namespace

UpdateFlow::ExitRequest UpdateFlow::quitApplication() {
    return [](int code) { quorvel::quitApplication(code); };
}

UpdateFlow::UpdateFlow(UpdateService& service, UpdatePrompts& prompts, ExitRequest requestExit,
                       QObject* screen)
    : QObject(screen), m_service(service), m_prompts(prompts), m_requestExit(std::move(requestExit)) {}

void UpdateFlow::scheduleCheck() {
    QTimer::singleShot(kCheckDelay, this, [this] {
        // Installers of earlier runs are of no use any more.
        InstallerFile::removeLeftovers();
        startDetached(checkUpdate(), QStringLiteral("update check"));
    });
}

QCoro::Task<> UpdateFlow::checkUpdate() {
    const QPointer<UpdateFlow> alive(this);
    QCoro::Task<std::optional<UpdateInfo>> check = m_service.check();
    const std::optional<UpdateInfo> info = co_await check;
    // A failed check and an up-to-date version both end without a word, since the operator did not
    // ask for this check.
    if (!alive || !info || !info->hasUpdate)
        co_return;
    QCoro::Task<bool> announcement = m_prompts.announce(*info);
    const bool update = co_await announcement;
    if (!alive || !update)
        co_return;
    // Passing the result on spares a second check; without one the flow would do its own.
    QCoro::Task<> flow = showAutoUpdateFlow(info);
    co_await flow;
}

QCoro::Task<> UpdateFlow::showAutoUpdateFlow(std::optional<UpdateInfo> info) {
    const QPointer<UpdateFlow> alive(this);
    if (m_running)
        co_return;
    m_running = true;
    // Cleared on every way out, unless the flow itself has gone.
    const auto done = qScopeGuard([alive] {
        if (alive)
            alive->m_running = false;
    });
    if (!info) {
        QCoro::Task<std::optional<UpdateInfo>> check = m_service.check();
        info = co_await check;
        if (!alive)
            co_return;
    }
    if (!info) {
        m_prompts.showMessage(QStringLiteral("检查更新失败，请检查网络后重试"));
        co_return;
    }
    if (!info->hasUpdate) {
        m_prompts.showMessage(QStringLiteral("当前已是最新版本 v") +
                              QString::fromLatin1(kAppVersion));
        co_return;
    }
    QCoro::Task<bool> consent = m_prompts.askConsent(*info);
    const bool agreed = co_await consent;
    if (!alive || !agreed)
        co_return;

    UpdateProgress progress;
    DownloadCancel cancel;
    m_prompts.openProgress(*info, progress, cancel);
    const ExitRequest requestExit = m_requestExit;  // the screen may go while the installer starts
    QString failure;
    std::unique_ptr<InstallerFile> installer;
    try {
        QCoro::Task<std::unique_ptr<InstallerFile>> download = m_service.downloadInstaller(
            *info, [&progress](double value) { progress.setValue(value); }, &cancel);
        installer = co_await download;
        progress.markVerified();
        QCoro::Task<> launch = m_service.launchInstaller(*installer);
        co_await launch;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure.isEmpty()) {
        // The installer's file stays until the end: it is being read while the installer starts.
        QCoro::Task<> pause = QCoro::sleepFor(kExitDelay);
        co_await pause;
        requestExit(0);
        co_return;
    }
    if (!alive)
        co_return;
    m_prompts.closeProgress();
    if (cancel.isCancelled())
        m_prompts.showMessage(QStringLiteral("已取消更新"));
    else
        m_prompts.showFailure(failureMessage(failure, AppConfig::vendorSite()));
}

QString UpdateFlow::failureMessage(const QString& error, const QString& vendorSite) {
    return QStringLiteral("自动更新失败：") + error + QStringLiteral("\n请到 ") + vendorSite +
           QStringLiteral(" 手动下载安装");
}

}  // namespace quorvel
