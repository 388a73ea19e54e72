/*
 * Builds a modal notice about a newer release in two variants that share one layout: title,
 * scrollable body, button row. The constructor appends the parts to content() from top to bottom,
 * so the order of its calls is the order on screen. The variant picks the wording, an extra hint
 * and the dismissal rules; both buttons end in close(), which carries the answer.
 */
#include "pages/update/view/update_notice_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app_version.h"
#include "widgets/dialog_parts.h"

namespace quorvel {

namespace {

constexpr int kBodyMaxHeight = 320;

// Just the first flag depends on the variant: Consent gives {true, true}, Announcement {false,
// true}, so a click outside can answer the consent but not the announcement.
ModalOverlay::Dismissal dismissalOf(UpdateNoticeDialog::Kind kind) {
    return {kind == UpdateNoticeDialog::Kind::Consent, true};
}

}  // namespace

UpdateNoticeDialog::UpdateNoticeDialog(QWidget* anchor, Kind kind, const UpdateInfo& info)
    : ModalOverlay(anchor, QStringLiteral("发现新版本 ") + info.latest, dismissalOf(kind)) {
    content()->addWidget(dialogTitle(accessibleName()));
    content()->addSpacing(16);
    addBody(kind, info);
    content()->addSpacing(24);
    addActions(kind);
}

void UpdateNoticeDialog::addBody(Kind kind, const UpdateInfo& info) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString version = QString::fromLatin1(kAppVersion);
    column->addWidget(dialogText(kind == Kind::Consent ? QStringLiteral("当前版本：v") + version
                                                       : QStringLiteral("当前版本：") + version));
    // Empty notes drop the heading and its spacing too, so no heading stands over nothing.
    if (!info.releaseNotes.isEmpty()) {
        column->addSpacing(12);
        QLabel* heading = dialogText(QStringLiteral("更新内容："));
        QFont font = heading->font();
        font.setWeight(QFont::DemiBold);
        heading->setFont(font);
        column->addWidget(heading);
        column->addSpacing(6);
        column->addWidget(dialogText(info.releaseNotes));
    }
    if (kind == Kind::Consent) {
        column->addSpacing(12);
        column->addWidget(dialogText(
            QStringLiteral("单击\u201C立即更新\u201D后将自动完成下载与安装，无需其他操作。")));
    }
    // Takes up spare height, so that short text stays at the top instead of spreading out.
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidget(body);
    // Lets the body follow the viewport's width; with the horizontal bar off, a wider body would
    // be cut off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() switches this on for the body, so it has to be cleared after that call.
    body->setAutoFillBackground(false);
    // As tall as the text up to a limit; longer release notes scroll.
    scroll->setMinimumHeight(qMin(body->sizeHint().height(), kBodyMaxHeight));
    // Together with the minimum, a 200-pixel body may take 200 to 320 pixels, while a 500-pixel
    // one is held at 320 and scrolls.
    scroll->setMaximumHeight(kBodyMaxHeight);
    content()->addWidget(scroll, 1);
}

void UpdateNoticeDialog::addActions(Kind kind) {
    const bool consent = kind == Kind::Consent;
    QPushButton* decline = textButton(consent ? QStringLiteral("取消") : QStringLiteral("稍后"));
    QPushButton* accept =
        filledButton(consent ? QStringLiteral("立即更新") : QStringLiteral("一键更新"));
    connect(decline, &QPushButton::clicked, this, [this] { close(false); });
    connect(accept, &QPushButton::clicked, this, [this] { close(true); });
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(decline);
    row->addWidget(accept);
    content()->addLayout(row);
}

}  // namespace quorvel
