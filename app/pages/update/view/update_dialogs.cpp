#include "pages/update/view/update_dialogs.h"

#include <QLabel>

#include "core/tasks.h"
#include "pages/update/view/update_notice_dialog.h"
#include "pages/update/view/update_progress_dialog.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_parts.h"
#include "widgets/toast.h"

namespace quorvel {

UpdateDialogs::UpdateDialogs(QWidget* screen) : QObject(screen), m_screen(screen) {}

UpdateDialogs::~UpdateDialogs() {
    if (m_question)
        m_question->close(false);
    closeProgress();
}

QCoro::Task<bool> UpdateDialogs::answerOf(ModalOverlay* dialog) {
    // Remembered before the wait begins, so that the destructor can still close a dialog nobody
    // has answered.
    m_question = dialog;
    QCoro::Task<bool> answer = dialog->answer();  // named: GCC 12 and co_await temporaries
    co_return co_await answer;
}

QCoro::Task<bool> UpdateDialogs::announce(UpdateInfo info) {
    return answerOf(new UpdateNoticeDialog(m_screen, UpdateNoticeDialog::Kind::Announcement, info));
}

QCoro::Task<bool> UpdateDialogs::askConsent(UpdateInfo info) {
    return answerOf(new UpdateNoticeDialog(m_screen, UpdateNoticeDialog::Kind::Consent, info));
}

void UpdateDialogs::openProgress(const UpdateInfo& info, const UpdateProgress& progress,
                                 DownloadCancel& cancel) {
    closeProgress();
    m_progress = new UpdateProgressDialog(m_screen, info, progress, cancel);
    m_progress->open();
}

void UpdateDialogs::closeProgress() {
    if (m_progress)
        m_progress->close(false);
}

void UpdateDialogs::showMessage(const QString& text) { Toast::showMessage(m_screen, text); }

void UpdateDialogs::showFailure(const QString& text) {
    QCoro::Task<> shown = AppDialog::inform(m_screen, QStringLiteral("更新失败"), dialogText(text));
    startDetached(std::move(shown), QStringLiteral("update failure dialog"));
}

}  // namespace quorvel
