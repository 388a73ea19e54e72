#pragma once
// The roster screen's row of exports for the school: a class picker, "导出核对表" (that
// class's check sheet) and "导出拍摄情况" (the status list). While one runs, a spinner
// covers the screen and the row is disabled; a failure is told in a dialog after
// "导出失败：". The work itself is CheckExportState's. UI thread only.
#include <qcoro/qcorotask.h>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace quorvel {

class CheckExportState;

class CheckExportBar : public QWidget {
    Q_OBJECT
public:
    // The bar takes over `state` as its child.
    explicit CheckExportBar(CheckExportState* state, QWidget* parent = nullptr);

    CheckExportState& state() { return *m_state; }

    QCoro::Task<> exportClassSheet();
    QCoro::Task<> exportStatus();

private:
    void showState();
    // Runs the export behind the spinner, then tells what was written or why nothing was.
    QCoro::Task<> exporting(const QString& progress, QCoro::Task<QStringList> work);

    CheckExportState* m_state;
    QComboBox* m_classes;
    QPushButton* m_sheet;
    QPushButton* m_status;
};

}  // namespace quorvel
