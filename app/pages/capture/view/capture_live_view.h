#pragma once
// The capture screen's live view: the largest 7:9 box of its area, centred, showing the preview
// (ScaledPreview, placed as CoverPainter places it), the guides (FramePainter, kept as an
// image by GuideLayer) and, along the box's bottom edge, the bottom panel; after a save the
// new photo for a moment in the top-right corner; in roster mode the current student's number
// and name large in the top-left corner, readable from the chair (their size grows with the
// box as the bottom panel's does). With a mirrored preview the picture and the face outline
// are shown as a mirror shows the student.
#include <QWidget>

#include "pages/capture/view/guide_layer.h"
#include "pages/capture/view/scaled_preview.h"

class QLabel;

namespace quorvel {

class DesktopCapturePageState;
class CaptureBottomPanel;
class SavedPhotoOverlay;

class CaptureLiveView : public QWidget {
    Q_OBJECT
public:
    CaptureLiveView(DesktopCapturePageState& state, QWidget* parent = nullptr);

    // The 7:9 box inside a w × h area.
    static QRect guideBox(QSize area);
    // What a repaint of the guides covers: the box and the strokes that reach outside it.
    static QRect paintedArea(QSize area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePanel();
    void showSubject();

    DesktopCapturePageState& m_state;
    CaptureBottomPanel* m_panel;
    SavedPhotoOverlay* m_saved;
    QLabel* m_subject;
    ScaledPreview m_preview;
    GuideLayer m_guides;
};

}  // namespace quorvel
