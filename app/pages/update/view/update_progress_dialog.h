#pragma once
// The dialog over the installer download: "正在更新到 <latest>", a linear progress bar
// (indeterminate while nothing is known) and the progress text under it. Neither a click
// outside it nor Escape closes it; the update flow does. UI thread.
#include "models/update_info.h"
#include "widgets/modal_overlay.h"

class QLabel;
class QProgressBar;

namespace quorvel {

class UpdateProgress;

class UpdateProgressDialog : public ModalOverlay {
    Q_OBJECT
public:
    // Follows `progress` for as long as both exist.
    UpdateProgressDialog(QWidget* anchor, const UpdateInfo& info, const UpdateProgress& progress);

private:
    void display(const std::optional<double>& value);

    QProgressBar* m_bar;
    QLabel* m_text;
};

}  // namespace quorvel
