#pragma once
// What the update flow shows the operator, as the flow needs it; the update dialogs of the
// view answer it. UI thread. A prompt whose screen goes away while it waits never answers.
#include <QString>
#include <qcoro/qcorotask.h>

#include "models/update_info.h"

namespace quorvel {

class DownloadCancel;
class UpdateProgress;

class UpdatePrompts {
public:
    virtual ~UpdatePrompts() = default;

    // The automatic check's announcement of a newer version: true for "一键更新", false for
    // "稍后". A click outside it does nothing.
    virtual QCoro::Task<bool> announce(UpdateInfo info) = 0;
    // The consent dialog: true only for "立即更新"; "取消" and a click outside it say no.
    virtual QCoro::Task<bool> askConsent(UpdateInfo info) = 0;
    // Opens the progress dialog, which follows `progress` until closeProgress(); neither a
    // click outside it nor Escape closes it, its "取消" pulls `cancel`. Returns at once.
    virtual void openProgress(const UpdateInfo& info, const UpdateProgress& progress,
                              DownloadCancel& cancel) = 0;
    virtual void closeProgress() = 0;
    // A transient message at the bottom of the window for 4 seconds.
    virtual void showMessage(const QString& text) = 0;
    // A failure that stays until the operator dismisses it, its text selectable so that the
    // address in it can be copied. Returns at once.
    virtual void showFailure(const QString& text) = 0;
};

}  // namespace quorvel
