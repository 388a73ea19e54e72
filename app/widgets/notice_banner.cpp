/*
 * Joins the notices into one wrapped label beside a button that hides the strip before it emits
 * dismissed().
 */
#include "widgets/notice_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quorvel {

NoticeBanner::NoticeBanner(const QStringList& notices, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("noticeBanner"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#noticeBanner { background: #FFF4D6; }"
                                 "QLabel { color: #8A5A00; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    auto* text = new QLabel(notices.join(QLatin1Char('\n')));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the copy's path can be copied
    row->addWidget(text, 1);
    auto* close = new QPushButton(QStringLiteral("知道了"));
    close->setAccessibleName(close->text());
    connect(close, &QPushButton::clicked, this, [this] {
        hide();
        emit dismissed();
    });
    row->addWidget(close);
    // Showing a widget that has no parent opens it as a window at once; with a parent it appears
    // together with that parent.
    setVisible(!notices.isEmpty());
}

}  // namespace quorvel
