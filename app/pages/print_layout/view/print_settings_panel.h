#pragma once
// The print layout screen's settings panel, 360 pixels wide with a line on its left: the
// "证件规格" and "相纸" pickers, the information line, the preview area, the "打印机" picker
// (the system's default chosen at first) with the "份数" field, the "导出到文件夹" and "打印"
// buttons for every sheet (enabled while sheets exist and none is being composed; 打印 not
// while they are being sent), and "按标准导出…" for the ticked photos, or all of them, one
// file per photo.
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace quorvel {

class PrintLayoutPageState;
class SheetPreview;

class PrintSettingsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;  // at least; a larger window gives it its share
    static constexpr double kWindowShare = 0.36;

    explicit PrintSettingsPanel(PrintLayoutPageState& state, QWidget* parent = nullptr);

    QComboBox* specPicker() const { return m_spec; }
    QComboBox* paperPicker() const { return m_paper; }
    QLabel* infoLine() const { return m_info; }
    QComboBox* printerPicker() const { return m_printer; }
    QSpinBox* copiesField() const { return m_copies; }
    SheetPreview* preview() const { return m_preview; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* standardExportButton() const { return m_standard; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showSizes();
    void showInfo();
    void showButtons();
    void showPrinters();

    PrintLayoutPageState& m_state;
    QComboBox* m_spec;
    QComboBox* m_paper;
    QLabel* m_info;
    SheetPreview* m_preview;
    QComboBox* m_printer;
    QSpinBox* m_copies;
    QPushButton* m_export;
    QPushButton* m_print;
    QPushButton* m_standard;
};

}  // namespace quorvel
