#pragma once
// The small modal dialog shown while a roster is being read (an image recognised, a class
// list opened): a spinner and its text, "正在识别名单…" unless told otherwise. The operator
// cannot close it (neither a click beside it nor Escape does); its owner closes it with
// finish(). Used by the roster screen and the review screen alike. UI thread only.
#include "widgets/modal_overlay.h"

namespace quorvel {

class OcrProgress : public ModalOverlay {
    Q_OBJECT
public:
    explicit OcrProgress(QWidget* anchor, const QString& text = QStringLiteral("正在识别名单…"));

    // Opens it; finish() closes and deletes it.
    void start();
    void finish();
};

}  // namespace quorvel
