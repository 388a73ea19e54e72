#pragma once
// The strip along the live view's bottom edge that tells the student and the operator what
// is going on: progress, a status line, the saved photo, "ready", or the framing reasons.
// Rebuilt whenever the capture state's `ui` changes.
//
// Legible from the student's chair: its type, pills and spacing have their base sizes at the
// live view of the smallest window (560 px tall) and grow in proportion with a taller view
// (never below the base): a 1080p screen shows them about 1.4 times as large as a 768 one.
// It is as tall as its content needs (at least kBaseHeight scaled): the live view places it
// from the bottom up over the preview after every rebuild (contentChanged).
#include <QWidget>

namespace quorvel {

class DesktopCapturePageState;
struct UiState;

class CaptureBottomPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBaseHeight = 150;
    static constexpr double kBaseViewHeight = 560;

    CaptureBottomPanel(DesktopCapturePageState& state, QWidget* parent = nullptr);

    // The factor for a live view `viewHeight` pixels tall: 1 up to 720 px, then in proportion.
    static double scaleFor(int viewHeight);
    void setScale(double scale);
    double scale() const { return m_scale; }

    // The height that shows the whole content at `width`, the shaded lead-in above it included.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void contentChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    // The framing passes and the shot is one answer away: "请保持不动".
    bool holdStill() const;
    int px(double base) const;

    DesktopCapturePageState& m_state;
    QWidget* m_content = nullptr;
    double m_scale = 1;
    bool m_holdStillShown = false;
};

}  // namespace quorvel
