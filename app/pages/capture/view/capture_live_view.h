#pragma once
// The capture screen's live view: the largest 7:9 box of its area, centred, showing the preview
// (CoverPainter), the guides (FramePainter) and, along the box's bottom edge, the bottom panel.
#include <QWidget>

namespace quorvel {

class DesktopCapturePageState;
class CaptureBottomPanel;

class CaptureLiveView : public QWidget {
    Q_OBJECT
public:
    CaptureLiveView(DesktopCapturePageState& state, QWidget* parent = nullptr);

    // The 7:9 box inside a w × h area.
    static QRect guideBox(QSize area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePanel();

    DesktopCapturePageState& m_state;
    CaptureBottomPanel* m_panel;
};

}  // namespace quorvel
