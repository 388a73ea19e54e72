/*
 * Lays out the print settings and ties them both ways to the page state. The operator's choices go
 * to the state's setters, and the state's signals bring the result back through the four show
 * methods, which read the state afresh. The pickers listen to activated, which fires on a choice
 * by the user and not on setCurrentIndex(), so showing the state does not loop back into it.
 * Export and print are coroutines of the state, started here and not waited for.
 */
#include "pages/print_layout/view/print_settings_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "pages/print_layout/state/print_layout_page_state.h"
#include "pages/print_layout/view/sheet_preview.h"
#include "pages/print_layout/view/standard_export_dialog.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "widgets/dialog_parts.h"
#include "widgets/line_icons.h"

namespace quorvel {

PrintSettingsPanel::PrintSettingsPanel(PrintLayoutPageState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    // The extra pixel on the left makes room for the line that paintEvent() draws at x = 0, so 16
    // remain on every side.
    layout->setContentsMargins(17, 16, 16, 16);
    layout->setSpacing(8);

    m_spec = addCaptionedPicker(layout, QStringLiteral("证件规格"));
    // Rows are added in list order, so a row's index is also the index into specs(), and likewise
    // for papers(). The handlers below and showSizes() rely on this; sorting or filtering the rows
    // would choose the wrong entry.
    for (const Spec& spec : specs()) m_spec->addItem(spec.label);
    layout->addSpacing(4);
    m_paper = addCaptionedPicker(layout, QStringLiteral("相纸"));
    for (const Paper& paper : papers()) m_paper->addItem(paper.label);

    m_info = new QLabel;
    m_info->setWordWrap(true);
    m_info->setStyleSheet(QStringLiteral("color: #1B1C20; font-size: 13px; padding: 4px 0;"));
    layout->addWidget(m_info);

    m_preview = new SheetPreview(state);
    // The stretch of 1 gives the preview the height the other rows leave over.
    layout->addWidget(m_preview, 1);

    // The printer and the number of copies side by side, each under its caption.
    auto* printRow = new QHBoxLayout;
    printRow->setSpacing(8);
    auto* printerColumn = new QVBoxLayout;
    printerColumn->setSpacing(8);
    m_printer = addCaptionedPicker(printerColumn, QStringLiteral("打印机"));
    m_printer->setPlaceholderText(QStringLiteral("未找到打印机"));
    auto* copiesColumn = new QVBoxLayout;
    copiesColumn->setSpacing(8);
    auto* copiesCaption = new QLabel(QStringLiteral("份数"));
    copiesCaption->setStyleSheet(QStringLiteral("color: #44474F; font-size: 13px;"));
    m_copies = new QSpinBox;
    m_copies->setRange(1, 99);
    m_copies->setMinimumSize(72, 36);
    m_copies->setAccessibleName(QStringLiteral("份数"));
    copiesCaption->setBuddy(m_copies);
    copiesColumn->addWidget(copiesCaption);
    copiesColumn->addWidget(m_copies);
    printRow->addLayout(printerColumn, 1);
    printRow->addLayout(copiesColumn);
    layout->addLayout(printRow);

    const QColor primary = primaryColor();
    m_export = new QPushButton(lineIcon(LineIcon::Save, 18, Qt::white), QStringLiteral("导出到文件夹"));
    m_export->setProperty("filled", true);
    m_print = new QPushButton(lineIcon(LineIcon::Printer, 18, primary), QStringLiteral("打印"));
    m_print->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid %1; border-radius: 20px; min-height: 46px; color: %1;"
        " background: transparent; font-size: 15px; }"
        "QPushButton:disabled { border-color: #C5CAD6; color: #9A9EA8; }")
                               .arg(primary.name()));
    m_standard = new QPushButton(lineIcon(LineIcon::IdPhoto, 18, primary), QStringLiteral("按标准导出…"));
    m_standard->setToolTip(QStringLiteral("每张照片按学籍、证件等标准的尺寸、背景和文件大小单独导出"));
    // Copies the sheet of m_print, so it has to come after that one is set.
    m_standard->setStyleSheet(m_print->styleSheet());
    for (QPushButton* button : {m_export, m_print, m_standard}) {
        button->setCursor(Qt::PointingHandCursor);
        layout->addWidget(button);
    }

    connect(m_spec, &QComboBox::activated, this,
            [this](int index) { m_state.setSpec(specs()[index]); });
    connect(m_paper, &QComboBox::activated, this,
            [this](int index) { m_state.setPaper(papers()[index]); });
    connect(m_printer, &QComboBox::activated, this,
            [this](int index) { m_state.setPrinter(m_printer->itemText(index)); });
    // Unlike activated, valueChanged also fires when showPrinters() changes the number, so the
    // state gets its own value back. A number outside 1 to 99 would come back clamped: 120 is
    // shown as 99 and sent to the state as 99.
    connect(m_copies, &QSpinBox::valueChanged, this, [this](int value) { m_state.setCopies(value); });
    connect(m_export, &QPushButton::clicked, this,
            [this] { startDetached(m_state.exportSheet(), QStringLiteral("sheet export")); });
    connect(m_print, &QPushButton::clicked, this,
            [this] { startDetached(m_state.print(), QStringLiteral("sheet print")); });
    // The photos and the environment are read at the moment of the click. The flag says whether
    // any photo is ticked, which the dialog needs for its wording, as the list alone does not tell
    // ticked photos from all of them.
    connect(m_standard, &QPushButton::clicked, this, [this] {
        auto* dialog = new StandardExportDialog(this, m_state.standardExportPhotos(),
                                                !m_state.selected().isEmpty(),
                                                m_state.standardExportEnvironment());
        dialog->open();
    });
    connect(&state, &PrintLayoutPageState::sizeChanged, this, &PrintSettingsPanel::showSizes);
    connect(&state, &PrintLayoutPageState::sizeChanged, this, &PrintSettingsPanel::showInfo);
    connect(&state, &PrintLayoutPageState::selectionChanged, this, &PrintSettingsPanel::showInfo);
    connect(&state, &PrintLayoutPageState::previewChanged, this, &PrintSettingsPanel::showButtons);
    connect(&state, &PrintLayoutPageState::printChanged, this, &PrintSettingsPanel::showButtons);
    connect(&state, &PrintLayoutPageState::printChanged, this, &PrintSettingsPanel::showPrinters);
    // The signals report later changes, so the first display is filled by hand.
    showSizes();
    showInfo();
    showButtons();
    showPrinters();
}

void PrintSettingsPanel::showSizes() {
    // The index is the distance from the list's first element: the third spec lies 2 after front()
    // and gives 2. This holds while spec() and paper() return references into the very lists that
    // specs() and papers() return; the address of a copy would give a meaningless index.
    m_spec->setCurrentIndex(int(&m_state.spec() - &specs().front()));
    m_paper->setCurrentIndex(int(&m_state.paper() - &papers().front()));
}

void PrintSettingsPanel::showInfo() { m_info->setText(m_state.infoLine()); }

void PrintSettingsPanel::showButtons() {
    m_export->setEnabled(m_state.canOutput());
    // A running print job blocks another print but not an export.
    m_print->setEnabled(m_state.canOutput() && !m_state.printing());
}

void PrintSettingsPanel::showPrinters() {
    if (m_printer->count() != m_state.printers().size()) {
        // clear() drops the current row together with the list, so the state's printer is chosen
        // again after the refill.
        m_printer->clear();
        m_printer->addItems(m_state.printers());
    }
    m_printer->setCurrentText(m_state.printer());
    m_copies->setValue(m_state.copies());
}

void PrintSettingsPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF8, 0xF9, 0xFF));
    painter.setPen(QColor(0xC4, 0xC6, 0xD0));
    painter.drawLine(0, 0, 0, height());
}

}  // namespace quorvel
