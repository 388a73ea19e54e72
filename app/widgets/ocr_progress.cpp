/*
 * Fills the modal card with a spinner beside its text and, where cancelling is allowed, a button
 * below them, leaving showing and closing to the base class.
 */
#include "widgets/ocr_progress.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/dialog_parts.h"

namespace quorvel {

// Escape follows `cancel`, so the key works exactly when the button is there.
OcrProgress::OcrProgress(QWidget* anchor, const QString& text, Cancel cancel)
    : ModalOverlay(anchor, text, Dismissal{false, cancel == Cancel::Allowed}) {
    setObjectName(QStringLiteral("ocrProgress"));
    card()->setMinimumWidth(0);  // as small as its one line
    content()->setContentsMargins(24, 20, 28, 20);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(new BusySpinner(primaryColor(), 24));
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-size: 15px;"));
    row->addWidget(label);
    content()->addLayout(row);
    if (cancel == Cancel::Allowed) {
        QPushButton* stop = textButton(QStringLiteral("取消"));
        connect(stop, &QPushButton::clicked, this, [this] { close(false); });
        content()->addWidget(stop, 0, Qt::AlignRight);
    }
}

void OcrProgress::start() {
    open();
}

void OcrProgress::finish() {
    // After a cancel this changes nothing, because close() acts only once, but the overlay soon
    // deletes itself, so the owner must not keep a plain pointer to it.
    close(true);
}

}  // namespace quorvel
