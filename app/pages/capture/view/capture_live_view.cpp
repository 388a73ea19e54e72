#include "pages/capture/view/capture_live_view.h"

#include <QPainter>
#include <cmath>

#include "pages/capture/view/capture_bottom_panel.h"
#include "pages/capture/state/desktop_capture_page_state.h"
#include "widgets/cover_painter.h"
#include "widgets/frame_painter.h"

namespace quorvel {

namespace {
constexpr double kGuideRatio = 7.0 / 9.0;
}

CaptureLiveView::CaptureLiveView(DesktopCapturePageState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_panel(new CaptureBottomPanel(state, this)) {
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // The preview repaints at the camera's pace; the guides also follow the face and the state.
    const auto repaint = [this] { update(guideBox(size())); };
    connect(&state, &DesktopCapturePageState::previewChanged, this, repaint);
    connect(&state, &DesktopCapturePageState::faceChanged, this, repaint);
    connect(&state, &DesktopCapturePageState::uiChanged, this, repaint);
    // The panel has just rebuilt its content (it was connected first): a longer message
    // needs a taller panel.
    connect(&state, &DesktopCapturePageState::uiChanged, this, &CaptureLiveView::placePanel);
}

QRect CaptureLiveView::guideBox(QSize area) {
    double w = area.width();
    double h = w / kGuideRatio;
    if (h > area.height()) {
        h = area.height();
        w = h * kGuideRatio;
    }
    const int bw = int(std::floor(w));
    const int bh = int(std::floor(h));
    return {(area.width() - bw) / 2, (area.height() - bh) / 2, bw, bh};
}

void CaptureLiveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect box = guideBox(size());
    painter.translate(box.topLeft());
    CoverPainter(m_state.preview()).paint(painter, box.size());
    FramePainter(m_state.face(), m_state.preview(), m_state.ui(), &DesktopCapturePageState::guideColor)
        .paint(painter, box.size());
}

void CaptureLiveView::resizeEvent(QResizeEvent*) { placePanel(); }

void CaptureLiveView::placePanel() {
    const QRect box = guideBox(size());
    // Wrapped lines need the height for the box's width.
    const int wanted = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(box.width())
                                                    : m_panel->sizeHint().height();
    const int panelHeight = std::min(box.height(), wanted);
    m_panel->setGeometry(box.left(), box.bottom() + 1 - panelHeight, box.width(), panelHeight);
}

}  // namespace quorvel
