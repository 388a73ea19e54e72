#pragma once
// The dialog over the installer download: "正在更新到 <latest>", a linear progress bar
// (indeterminate while nothing is known), the progress text under it and a "取消" button that
// stops the download. Neither a click outside it nor Escape closes it; the update flow does.
// UI thread.
#include "models/update_info.h"
#include "widgets/modal_overlay.h"

class QLabel;
class QProgressBar;

namespace quorvel {

class DownloadCancel;
class UpdateProgress;

class UpdateProgressDialog : public ModalOverlay {
    Q_OBJECT
public:
    // Follows `progress` for as long as both exist; "取消" pulls `cancel` while it exists.
    UpdateProgressDialog(QWidget* anchor, const UpdateInfo& info, const UpdateProgress& progress,
                         DownloadCancel& cancel);

private:
    void display(const UpdateProgress& progress);

    QProgressBar* m_bar;
    QLabel* m_text;
};

}  // namespace quorvel
