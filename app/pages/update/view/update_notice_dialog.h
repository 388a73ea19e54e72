#pragma once
// The dialog that tells of a newer version: the automatic check's announcement ("稍后" /
// "一键更新"; a click outside does nothing) and the update flow's consent ("取消" /
// "立即更新"; a click outside says no). Both show the current version and the release notes
// in a scrollable column. UI thread.
#include "models/update_info.h"
#include "widgets/modal_overlay.h"

namespace quorvel {

class UpdateNoticeDialog : public ModalOverlay {
    Q_OBJECT
public:
    enum class Kind { Announcement, Consent };

    // finished(true) for the filled button, finished(false) for everything else.
    UpdateNoticeDialog(QWidget* anchor, Kind kind, const UpdateInfo& info);

private:
    void addBody(Kind kind, const UpdateInfo& info);
    void addActions(Kind kind);
};

}  // namespace quorvel
