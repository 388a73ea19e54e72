#pragma once
// The operator's side of updating: the automatic check a second after the capture screen has
// started (once per start), the announcement, the consent and the download with its progress,
// and the end of the application once the verified installer runs. It drives UpdateService
// and shows everything through UpdatePrompts.
//
// UI thread. Lives as a child of the screen it serves; when that screen goes, every step that
// was waiting stops without touching anything (an installer already started still ends the
// application).
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "models/update_info.h"

namespace quorvel {

class UpdateFlow;
class UpdatePrompts;
class UpdateService;

// Makes an update flow over the station's service with the given prompts, as a child of
// `parent`; the screen that shows the prompts holds it.
using UpdateFlowMaker = std::function<UpdateFlow*(UpdatePrompts& prompts, QObject* parent)>;

class UpdateFlow : public QObject {
    Q_OBJECT
public:
    // Ends the application with this exit code; the station's own quits the event loop (on
    // Windows the host's too), so the shutdown stays orderly. Tests observe it instead.
    using ExitRequest = std::function<void(int code)>;
    static ExitRequest quitApplication();

    UpdateFlow(UpdateService& service, UpdatePrompts& prompts, ExitRequest requestExit,
               QObject* screen);

    // checkUpdate() one second from now, after removing the download folders of earlier runs.
    void scheduleCheck();

    // The silent automatic check: only a reported newer version shows anything (the
    // announcement; "一键更新" goes on to showAutoUpdateFlow with this result).
    QCoro::Task<> checkUpdate();

    // Asks for consent and, given it, downloads, verifies and starts the installer, then
    // ends the application 500 ms later with exit code 0. Without `info` it checks first and
    // says when that fails or finds nothing newer. Failures are shown until dismissed, with the
    // vendor's site; "取消" on the progress dialog stops the download. The station keeps
    // running. While one flow is under way, another call returns at once.
    QCoro::Task<> showAutoUpdateFlow(std::optional<UpdateInfo> info = std::nullopt);

    // "自动更新失败：<error>\n请到 <site> 手动下载安装"
    static QString failureMessage(const QString& error, const QString& vendorSite);

private:
    UpdateService& m_service;
    UpdatePrompts& m_prompts;
    ExitRequest m_requestExit;
    bool m_running = false;
};

}  // namespace quorvel
