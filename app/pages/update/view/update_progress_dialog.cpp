/*
 * Shows a running download as a bar with a line of text and passes on the wish to stop it. Each
 * changed() signal leads to display(), which reads the state afresh from the progress object, so
 * no copy of it is kept here. The button acts on the cancel object alone and leaves the dialog
 * open.
 */
#include "pages/update/view/update_progress_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "pages/update/state/update_progress.h"
#include "update/download_cancel.h"
#include "widgets/dialog_parts.h"

namespace quorvel {

namespace {
constexpr int kBarSteps = 1000;
}

UpdateProgressDialog::UpdateProgressDialog(QWidget* anchor, const UpdateInfo& info,
                                           const UpdateProgress& progress, DownloadCancel& cancel)
    : ModalOverlay(anchor, QStringLiteral("正在更新到 ") + info.latest, {false, false}),
      m_bar(new QProgressBar),
      m_text(dialogText(QString())) {
    keepTitleBarFree();  // a long download must never lock the window's own buttons
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setAccessibleName(QStringLiteral("下载进度"));
    content()->addWidget(dialogTitle(accessibleName()));
    content()->addSpacing(20);
    content()->addWidget(m_bar);
    content()->addSpacing(12);
    content()->addWidget(m_text);
    content()->addSpacing(16);
    QPushButton* stop = textButton(QStringLiteral("取消"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(stop);
    content()->addLayout(row);
    // The cancel object may be destroyed while the dialog is open; the pointer is then null and a
    // click just disables the button.
    const QPointer<DownloadCancel> pull(&cancel);
    connect(stop, &QPushButton::clicked, this, [pull, stop] {
        stop->setEnabled(false);
        if (pull)
            pull->cancel();
    });
    // Qt drops the connection when either end is destroyed, which is what keeps the captured
    // reference valid.
    connect(&progress, &UpdateProgress::changed, this, [this, &progress] { display(progress); });
    // Shows the current state at once instead of waiting for the next signal.
    display(progress);
}

void UpdateProgressDialog::display(const UpdateProgress& progress) {
    // A verified download counts as full even if its value is unknown.
    const std::optional<double> value = progress.verified() ? std::optional(1.0) : progress.value();
    if (value) {
        m_bar->setRange(0, kBarSteps);
        // The bar takes whole numbers: 0.4567 becomes step 457, and values outside 0 to 1 stop at
        // the ends.
        m_bar->setValue(int(std::lround(std::clamp(*value, 0.0, 1.0) * kBarSteps)));
    } else {
        m_bar->setRange(0, 0);  // indeterminate: runs back and forth
    }
    const QString text = UpdateProgress::text(progress.value(), progress.verified());
    m_text->setText(text);
    m_text->setAccessibleName(text);
}

}  // namespace quorvel
