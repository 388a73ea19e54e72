#pragma once
// The strip along the live view's bottom edge that tells the student and the operator what
// is going on: progress, a status line, the saved photo, "ready", or the framing reasons.
// Rebuilt whenever the capture state's `ui` changes.
#include <QWidget>

namespace quorvel {

class DesktopCapturePageState;
struct UiState;

class CaptureBottomPanel : public QWidget {
    Q_OBJECT
public:
    CaptureBottomPanel(DesktopCapturePageState& state, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {400, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild(const UiState& ui);

    DesktopCapturePageState& m_state;
    QWidget* m_content = nullptr;
};

}  // namespace quorvel
