/*
 * Paints the preview, the guides and the face outline in one centred box and places the child
 * widgets over it. guideBox derives that box from the widget's size, and painting, panel, subject
 * label and saved photo take their places from it, so they stay aligned. The state's signals
 * either schedule a repaint of paintedArea or change the label, while a resize or new panel
 * content runs placePanel.
 */
#include "pages/capture/view/capture_live_view.h"

#include <QLabel>
#include <QPainter>
#include <cmath>

#include "pages/capture/state/desktop_capture_page_state.h"
#include "pages/capture/view/capture_bottom_panel.h"
#include "pages/capture/view/saved_photo_overlay.h"
#include "pages/capture/view/frame_painter.h"

namespace quorvel {

namespace {
constexpr double kGuideRatio = 7.0 / 9.0;
constexpr double kSubjectPx = 30;  // at a 720 px box, as the bottom panel's sizes
}

CaptureLiveView::CaptureLiveView(DesktopCapturePageState& state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_panel(new CaptureBottomPanel(state, this)),
      m_saved(new SavedPhotoOverlay(this)),
      m_subject(new QLabel(this)) {
    m_subject->setObjectName(QStringLiteral("liveSubject"));
    m_subject->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    connect(&state, &DesktopCapturePageState::subjectChanged, this, &CaptureLiveView::showSubject);
    showSubject();
    // Qt then leaves out erasing the background, so paintEvent has to fill the whole rect itself.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // The preview repaints at the camera's pace; the guides also follow the face and the state.
    const auto repaint = [this] { update(paintedArea(size())); };
    connect(&state, &DesktopCapturePageState::previewChanged, this, repaint);
    connect(&state, &DesktopCapturePageState::faceChanged, this, repaint);
    connect(&state, &DesktopCapturePageState::uiChanged, this, repaint);
    // The panel's first rebuild ran in its own constructor, before this connection; resizeEvent
    // places it then.
    connect(m_panel, &CaptureBottomPanel::contentChanged, this, &CaptureLiveView::placePanel);
    connect(&state, &DesktopCapturePageState::photoSaved, this, [this](const QString& path) {
        m_saved->setGeometry(SavedPhotoOverlay::placeIn(size(), guideBox(size())));
        m_saved->showPhoto(path);
    });
}

// Starts from the full width and falls back to the full height if that is too tall: in 1000 × 700
// the height would be 1285, so the box becomes 544 × 700 at x = 228.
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

QRect CaptureLiveView::paintedArea(QSize area) {
    const int reach = FramePainter::kStrokeReach;
    return guideBox(area).adjusted(-reach, -reach, reach, reach).intersected(QRect(QPoint(), area));
}

void CaptureLiveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Nothing is painted outside what a repaint covers: a face outline that reaches past the
    // box would otherwise stay behind on the black.
    painter.setClipRect(paintedArea(size()));
    const QRect box = guideBox(size());
    painter.translate(box.topLeft());
    // The frames to come are made at the box's size; until they are, the preview is scaled here.
    m_state.showPreviewIn(box.size(), devicePixelRatioF());
    const QImage& preview = m_state.preview();
    const QSize analysis = preview.isNull() ? QSize() : m_state.analysisSize();
    std::optional<DetectedFace> face = m_state.face();
    const bool mirrored = m_state.previewSide() == PreviewSide::Mirrored;
    m_preview.paint(painter, preview, m_state.previewShape(), box.size(), mirrored, devicePixelRatioF());
    // The picture is painted mirrored, so the face, measured in analysis pixels, is flipped about
    // the analysis width to stay on it. Without a preview the size is empty and nothing is
    // flipped.
    if (mirrored && face && !analysis.isEmpty())
        face = face->mirrored(analysis.width());
    // Made before the guides because it supplies their colour; its outline is painted last, on top
    // of them.
    const FramePainter frame(face, analysis, m_state.ui(), &DesktopCapturePageState::guideColor);
    m_guides.paint(painter, box.size(), frame.guideColor(), devicePixelRatioF());
    frame.paintFace(painter, box.size());
}

void CaptureLiveView::resizeEvent(QResizeEvent*) {
    placePanel();
    if (m_saved->isVisible())
        m_saved->setGeometry(SavedPhotoOverlay::placeIn(size(), guideBox(size())));
}

void CaptureLiveView::showSubject() {
    const StudentPtr& subject = m_state.subject();
    m_subject->setVisible(bool(subject));
    if (!subject)
        return;
    m_subject->setText(subject->seqPadded() + QStringLiteral("  ") + subject->name);
    // A new text needs a new label size, which placePanel works out.
    placePanel();
}

void CaptureLiveView::placePanel() {
    const QRect box = guideBox(size());
    const double scale = CaptureBottomPanel::scaleFor(box.height());
    // A changed scale makes the panel rebuild and emit contentChanged, which enters placePanel
    // again from inside this call. The panel has stored the scale by then, so the inner setScale
    // returns at once and the nesting ends.
    m_panel->setScale(scale);
    const int margin = int(std::lround(12 * scale));
    m_subject->setStyleSheet(
        QStringLiteral("color: white; background: rgba(15, 157, 88, 215); font-weight: 700;"
                       " font-size: %1px; border-radius: %2px; padding: %3px %4px;")
            .arg(std::lround(kSubjectPx * scale))
            .arg(margin)
            .arg(std::lround(4 * scale))
            .arg(margin));
    // Only after the style sheet, since type size and padding decide how large the label is.
    m_subject->adjustSize();
    m_subject->move(box.left() + margin, box.top() + margin);
    // From the bottom up, as high as every reason needs, never above the box.
    const int height = std::min(box.height(), m_panel->heightForWidth(box.width()));
    // QRect::bottom() is the last row inside the box, hence the + 1: a box from 0 with height 700
    // has bottom 699, and a panel 200 tall starts at 500.
    m_panel->setGeometry(box.left(), box.bottom() + 1 - height, box.width(), height);
}

}  // namespace quorvel
