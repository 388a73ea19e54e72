#pragma once
// The "按标准导出" dialog over the print layout screen: the standard (preset), its background,
// for the custom standard the size and the largest file, what the photos become and where
// they go, how many can only be exported on white; then the export with a progress bar.
// Escape and a click beside it close it while nothing runs; during the export only the
// export's end does. When every photo was written it closes and leaves a transient message
// "已导出 N 张照片：<folder>"; otherwise it shows which photos were not written and why.
// UI thread.
#include <QPointer>

#include "pages/print_layout/state/standard_export_state.h"
#include "widgets/modal_overlay.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace quorvel {

class BusySpinner;

class StandardExportDialog : public ModalOverlay {
    Q_OBJECT
public:
    // `ticked`: the photos are the operator's ticked ones (else all the screen offers).
    StandardExportDialog(QWidget* anchor, QStringList photos, bool ticked,
                         StandardExportEnvironment environment);

    StandardExportState& state() { return *m_state; }
    QComboBox* presetPicker() const { return m_preset; }
    QComboBox* backgroundPicker() const { return m_background; }
    QSpinBox* widthBox() const { return m_width; }
    QSpinBox* heightBox() const { return m_height; }
    QSpinBox* maxKbBox() const { return m_maxKb; }
    QLabel* summaryLine() const { return m_summary; }
    QLabel* cutoutNote() const { return m_cutoutNote; }
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* resultText() const { return m_result; }
    QPushButton* exportButton() const { return m_start; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The export button's work; what the operator sees at its end.
    QCoro::Task<> startExport();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* buildCustomRow();
    void choosePreset(int index);
    void showChoice();
    void showProgress();
    void showFailures(const StandardExportReport& report);

    QPointer<QWidget> m_anchor;  // the screen's widget the dialog was opened from
    StandardExportState* m_state;
    QComboBox* m_preset;
    QComboBox* m_background;
    QWidget* m_customRow;
    QSpinBox* m_width;
    QSpinBox* m_height;
    QSpinBox* m_maxKb;
    QLabel* m_summary;
    QLabel* m_cutoutNote;
    QWidget* m_progressRow;
    QProgressBar* m_bar;
    BusySpinner* m_spinner;
    QLabel* m_progressText;
    QLabel* m_result;
    QScrollArea* m_failures;
    QPushButton* m_cancel;
    QPushButton* m_start;
    bool m_finished = false;
};

}  // namespace quorvel
