#pragma once
// The update flow's prompts as dialogs and transient messages over the window of one screen.
// A child of that screen; UI thread.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "pages/update/state/update_prompts.h"

namespace quorvel {

class ModalOverlay;
class UpdateProgressDialog;

class UpdateDialogs : public QObject, public UpdatePrompts {
    Q_OBJECT
public:
    explicit UpdateDialogs(QWidget* screen);
    // Dialogs still open over the window close with the answer no.
    ~UpdateDialogs() override;

    QCoro::Task<bool> announce(UpdateInfo info) override;
    QCoro::Task<bool> askConsent(UpdateInfo info) override;
    void openProgress(const UpdateInfo& info, const UpdateProgress& progress,
                      DownloadCancel& cancel) override;
    void closeProgress() override;
    void showMessage(const QString& text) override;
    // A dialog titled "更新失败" with the text and one "确定" button.
    void showFailure(const QString& text) override;

private:
    QCoro::Task<bool> answerOf(ModalOverlay* dialog);

    QWidget* m_screen;
    QPointer<ModalOverlay> m_question;
    QPointer<UpdateProgressDialog> m_progress;
};

}  // namespace quorvel
