/*
 * Mirrors an UpdateProgress as a bar and a line of text: the constructor shows the current value,
 * and each changed signal refreshes both through display().
 */
#include "pages/update/view/update_progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "pages/update/state/update_progress.h"
#include "widgets/dialog_parts.h"

namespace quorvel {

namespace {
// Finer than whole percents: 0.1234 puts the bar at step 123 while the text says 12%.
constexpr int kBarSteps = 1000;
}

UpdateProgressDialog::UpdateProgressDialog(QWidget* anchor, const UpdateInfo& info,
                                           const UpdateProgress& progress)
    : ModalOverlay(anchor, QStringLiteral("正在更新到 ") + info.latest, {false, false}),
      m_bar(new QProgressBar),
      m_text(dialogText(QString())) {
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setAccessibleName(QStringLiteral("下载进度"));
    content()->addWidget(dialogTitle(accessibleName()));
    content()->addSpacing(20);
    content()->addWidget(m_bar);
    content()->addSpacing(12);
    content()->addWidget(m_text);
    content()->addSpacing(4);
    // With this as context the connection ends with the dialog, and the captured reference is used
    // only while progress itself is emitting.
    connect(&progress, &UpdateProgress::changed, this,
            [this, &progress] { display(progress.value()); });
    display(progress.value());
}

void UpdateProgressDialog::display(const std::optional<double>& value) {
    if (value) {
        // Also leaves the indeterminate state, which lasts as long as the range is 0 to 0.
        m_bar->setRange(0, kBarSteps);
        m_bar->setValue(int(std::lround(std::clamp(*value, 0.0, 1.0) * kBarSteps)));
    } else {
        m_bar->setRange(0, 0);  // indeterminate: runs back and forth
    }
    const QString text = UpdateProgress::text(value);
    m_text->setText(text);
    m_text->setAccessibleName(text);
}

}  // namespace quorvel
