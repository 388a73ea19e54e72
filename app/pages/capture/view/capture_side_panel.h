#pragma once
// The capture screen's right-hand column, 280 pixels wide in the smallest window and, like the
// live view's reasons, growing with a taller window (its type, pieces and width together): the two mode cards, the current
// roster student, the print layout and the photo folder, the camera switch, the frame loop's
// figures and a short guide, with a foot line, and "语音不可用" while the voice calls cannot be
// heard. Follows the state's stats (the roster figures are read again on every change),
// subject, devices, speech and ui. UI thread only.
#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class DesktopCapturePageState;
class ModeCard;
class PanelButton;
class SideInfoRow;
class WindowManager;

class CaptureSidePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    // The panel's height in the smallest window, where its sizes are the base ones.
    static constexpr int kBaseHeight = 580;

    // The factor for a panel `panelHeight` pixels tall: 1 up to kBaseHeight, then in
    // proportion.
    static double scaleFor(int panelHeight);
    double scale() const { return m_scale; }

    // The screens it opens have their title bars over `windows`, which outlives the panel.
    CaptureSidePanel(DesktopCapturePageState& state, WindowManager& windows, QWidget* parent = nullptr);

    // Opens the roster screen (not while a capture runs) and applies its choice.
    QCoro::Task<> openRosterPicker();
    // Pushes the print layout screen.
    void openPrintLayout();
    void openSaveFolder();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildStats();
    void buildSubjectCard();
    void buildGuideText();
    void showDevices();
    void showSpeech();

    DesktopCapturePageState& m_state;
    WindowManager& m_windows;
    ModeCard* m_freeCard;
    ModeCard* m_rosterCard;
    QWidget* m_subjectCard;
    QLabel* m_subjectSeq;
    QLabel* m_subjectName;
    QLabel* m_speechUnavailable;  // shown while speech does not work
    PanelButton* m_switchCamera;
    QList<SideInfoRow*> m_stats;
    QLabel* m_lastGuideLine;
    double m_scale = 1;
};

}  // namespace quorvel
