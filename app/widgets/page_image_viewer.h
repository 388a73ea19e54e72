#pragma once
// A picture looked at closely (a photographed class list, a composed sheet): over the whole
// window, fitted and then zoomed and panned (ZoomableImage), with 放大, 缩小, 适应窗口 and 关闭
// above it. Escape or a click beside the card closes it. UI thread only.
#include "widgets/modal_overlay.h"

class QImage;

namespace quorvel {

class ZoomableImage;

class PageImageViewer : public ModalOverlay {
    Q_OBJECT
public:
    // `title` names the viewer for assistive technology.
    PageImageViewer(QWidget* anchor, const QImage& image, const QString& title);

    ZoomableImage* image() const { return m_image; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZoomableImage* m_image;
};

}  // namespace quorvel
