/*
 * Each dialog assembles its widgets, hands them to AppDialog::inform() and awaits the task that
 * returns. The strings are taken by value, so the coroutine's frame holds its own copies while it
 * is suspended and the caller's may go. The task is put in a named local before co_await for the
 * reason given in ModalOverlay::answer().
 */
#include "widgets/ocr_dialogs.h"

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/app_dialog.h"
#include "widgets/dialog_parts.h"

namespace quorvel {

namespace {
// Puts content in a frameless scroll area that grows to at most maxHeight pixels. The area becomes
// the owner of content.
QScrollArea* scrolling(QWidget* content, int maxHeight) {
    auto* area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setMaximumHeight(maxHeight);
    // The card's white shows through.
    area->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which switches the widget's background filling on.
    content->setAutoFillBackground(false);
    return area;
}
}  // namespace

QCoro::Task<> showNoTextDialog(QWidget* parent, QString imagePath, QString advice) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* image = new QLabel;
    image->setAlignment(Qt::AlignCenter);
    // A file that cannot be loaded gives a null pixmap and leaves the box empty. Small pictures
    // are enlarged too: 4000 × 1000 becomes 400 × 100, and 80 × 80 becomes 160 × 160.
    const QPixmap picture(imagePath);
    if (!picture.isNull())
        image->setPixmap(
            picture.scaled(QSize(400, 160), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    image->setFixedHeight(160);
    layout->addWidget(image);
    layout->addWidget(dialogText(advice, 13));
    QCoro::Task<> shown = AppDialog::inform(parent, QStringLiteral("没识别到任何文字"), content);
    co_await shown;
}

QCoro::Task<> showOcrError(QWidget* parent, QString error) {
    QCoro::Task<> shown = AppDialog::inform(parent, QStringLiteral("识别失败"),
                                            scrolling(dialogText(error, 12), 320));
    co_await shown;
}

QCoro::Task<> showDebugDialog(QWidget* parent, QString error, QString rawText, int elementCount) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!error.isEmpty())
        layout->addWidget(
            dialogText(QStringLiteral("错误：") + error, 12, QStringLiteral("#D32F2F")));
    layout->addWidget(dialogText(QStringLiteral("识别到文字元素数：%1").arg(elementCount), 13));
    layout->addWidget(dialogText(QStringLiteral("文字识别原始文本："), 13));
    auto* raw = new QPlainTextEdit(rawText.isEmpty() ? QStringLiteral("(空)") : rawText);
    raw->setReadOnly(true);
    raw->setAccessibleName(QStringLiteral("文字识别原始文本"));
    raw->setFixedHeight(200);
    raw->setMinimumWidth(420);
    raw->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { font-size: 13px; border: 1px solid #C4C6D0; border-radius: 6px; }"));
    layout->addWidget(raw);
    // The raw text scrolls within its own box; the outer area is for a long error, which would
    // otherwise stretch the card.
    QCoro::Task<> shown =
        AppDialog::inform(parent, QStringLiteral("识别诊断"), scrolling(content, 480));
    co_await shown;
}

}  // namespace quorvel
