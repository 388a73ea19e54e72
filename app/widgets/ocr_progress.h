#pragma once
// The small modal dialog shown while a roster is being read (an image recognised, a class
// list opened): a spinner and its text, "正在识别名单…" unless told otherwise. The operator
// cannot close it by a click beside it; a cancellable one has a "取消" button (and Escape)
// that closes it with finished(false), while the work it stood for goes on and its result is
// for the owner to drop. Otherwise its owner closes it with finish(). Used by the roster
// screen and the review screen alike. UI thread only.
#include "widgets/modal_overlay.h"

namespace quorvel {

class OcrProgress : public ModalOverlay {
    Q_OBJECT
public:
    enum class Cancel { No, Allowed };
    explicit OcrProgress(QWidget* anchor, const QString& text = QStringLiteral("正在识别名单…"),
                         Cancel cancel = Cancel::No);

    // Opens it; finish() closes and deletes it.
    void start();
    void finish();
};

}  // namespace quorvel
