/*
 * Puts a zoomable image under a row of buttons in the modal card; the zoom buttons act on the
 * image directly, and the card is resized along with the overlay.
 */
#include "widgets/page_image_viewer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/dialog_parts.h"
#include "widgets/zoomable_image.h"

namespace quorvel {

PageImageViewer::PageImageViewer(QWidget* anchor, const QImage& image, const QString& title)
    : ModalOverlay(anchor, title, Dismissal{.outsideClick = true, .escape = true}),
      m_image(new ZoomableImage(image)) {
    content()->setContentsMargins(12, 12, 12, 12);
    content()->setSpacing(8);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    const auto tool = [&](const QString& text, auto action) {
        QPushButton* button = textButton(text);
        connect(button, &QPushButton::clicked, m_image, action);
        tools->addWidget(button);
        return button;
    };
    tool(QStringLiteral("放大"), &ZoomableImage::zoomIn);
    tool(QStringLiteral("缩小"), &ZoomableImage::zoomOut);
    tool(QStringLiteral("适应窗口"), &ZoomableImage::fitToView);
    tools->addStretch(1);
    QPushButton* done = textButton(QStringLiteral("关闭"));
    connect(done, &QPushButton::clicked, this, [this] { close(false); });
    tools->addWidget(done);
    content()->addLayout(tools);
    // The stretch gives the image all the height that the button row leaves.
    content()->addWidget(m_image, 1);
    // Lifts the base class's limit of 560 pixels for a centred card, since resizeEvent() sets the
    // size here.
    card()->setMaximumWidth(QWIDGETSIZE_MAX);
}

// With kMargin at 40, an overlay of 1280 × 800 gives a card of 1200 × 720.
void PageImageViewer::resizeEvent(QResizeEvent* event) {
    ModalOverlay::resizeEvent(event);
    // The card takes the whole window but a margin: the page is read as large as it can be.
    card()->setFixedSize(size() - QSize(2 * kMargin, 2 * kMargin));
}

}  // namespace quorvel
