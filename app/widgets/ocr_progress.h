#pragma once
// The small modal dialog shown while a roster is being read (an image recognised, a class
// list opened): a spinner and its text, "正在识别名单…" unless told otherwise. The operator cannot close it (no close button, the Escape key does
// nothing); its owner closes it with finish(). Used by the roster screen and the review
// screen alike. UI thread only.
#include <QDialog>

namespace quorvel {

class OcrProgress : public QDialog {
    Q_OBJECT
public:
    explicit OcrProgress(QWidget* parent, const QString& text = QStringLiteral("正在识别名单…"));

    // Opens it; finish() closes and deletes it.
    void start();
    void finish();

public slots:
    void reject() override {}
};

}  // namespace quorvel
