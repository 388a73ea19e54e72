#include "widgets/ocr_progress.h"

#include <QHBoxLayout>
#include <QLabel>

#include "tarnavo_app.h"
#include "widgets/busy_spinner.h"

namespace quorvel {

OcrProgress::OcrProgress(QWidget* parent, const QString& text)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("ocrProgress"));
    setStyleSheet(
        QStringLiteral("QDialog#ocrProgress { background: white; border-radius: 12px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 20, 28, 20);
    row->setSpacing(16);
    row->addWidget(new BusySpinner(TarnavoApp::primaryColor(), 24));
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-size: 15px;"));
    row->addWidget(label);
}

void OcrProgress::start() {
    open();
}

void OcrProgress::finish() {
    done(QDialog::Accepted);
    deleteLater();
}

}  // namespace quorvel
