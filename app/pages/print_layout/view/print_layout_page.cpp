/*
 * Builds the print layout screen around one state object: the photo grid and the settings panel
 * both work on that state, and the page itself only switches between the empty and the working
 * view and shows messages and print results. Signals are connected before the state is
 * initialised, so nothing it emits while starting is missed. On teardown the state is disposed
 * first and deleted later as a child of the page.
 */
#include "pages/print_layout/view/print_layout_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "pages/print_layout/view/print_photo_grid.h"
#include "pages/print_layout/view/print_settings_panel.h"
#include "printing/sheet_printer.h"
#include "widgets/app_title_bar.h"
#include "widgets/notice_banner.h"
#include "widgets/line_icons.h"
#include "widgets/toast.h"

namespace quorvel {

// Replaces only the two printer functions; folders, clock, roster and remembered choices pass
// through as given.
PrintLayoutEnvironment PrintLayoutPage::stationEnvironment(PrintLayoutEnvironment environment) {
    PrintLayoutEnvironment env = std::move(environment);
    env.printers = [] { return systemPrinters(); };
    // Nothing is awaited inside, so the sheet is sent on the calling thread before the task is
    // handed back. An exception from printSheet is kept in the task and reaches whoever awaits it.
    env.printSheet = [](SheetPrintJob job) -> QCoro::Task<> {
        printSheet(job);
        co_return;
    };
    return env;
}

PrintLayoutPage::PrintLayoutPage(PrintLayoutEnvironment environment, WindowManager& windows, QWidget* parent)
    : QWidget(parent), m_state(new PrintLayoutPageState(std::move(environment), this)) {
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppTitleBar(windows, QStringLiteral("排版 · 打印 · 导出"), true));
    // Empty, and so without height, until a print result arrives; the banner then pushes the body
    // down instead of covering it.
    m_printResults = new QVBoxLayout;
    m_printResults->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_printResults);

    m_body = new QStackedWidget;
    m_empty = buildEmpty();
    m_working = new QWidget;
    auto* row = new QHBoxLayout(m_working);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The grid and the panel take the state by reference, so it has to exist before them; the
    // initialiser list creates it.
    m_grid = new PrintPhotoGrid(*m_state);
    m_settings = new PrintSettingsPanel(*m_state);
    auto* photos = new QVBoxLayout;
    photos->setSpacing(0);
    auto* choosing = new QHBoxLayout;
    choosing->setContentsMargins(PrintPhotoGrid::kMargin, 10, PrintPhotoGrid::kMargin, 0);
    choosing->setSpacing(8);
    m_selectAll = new QPushButton(QStringLiteral("全选"));
    m_selectNone = new QPushButton(QStringLiteral("全不选"));
    for (QPushButton* button : {m_selectAll, m_selectNone}) {
        button->setAccessibleName(button->text());
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { font-size: 14px; padding: 6px 16px; }"));
        choosing->addWidget(button);
    }
    choosing->addStretch(1);
    connect(m_selectAll, &QPushButton::clicked, m_state, &PrintLayoutPageState::selectAll);
    connect(m_selectNone, &QPushButton::clicked, m_state, &PrintLayoutPageState::selectNone);
    photos->addLayout(choosing);
    // The stretch gives the photos all the spare width; the panel keeps the fixed width that
    // resizeEvent() sets.
    photos->addWidget(m_grid, 1);
    row->addLayout(photos, 1);
    row->addWidget(m_settings);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_working);
    layout->addWidget(m_body, 1);

    connect(m_state, &PrintLayoutPageState::message, this,
            [this](const QString& text) { Toast::showMessage(this, text); });
    Toast::keepClearOf(this, m_settings->exportButton());
    connect(m_state, &PrintLayoutPageState::printResult, this, &PrintLayoutPage::showPrintResult);
    connect(m_state, &PrintLayoutPageState::filesChanged, this, &PrintLayoutPage::showLayout);
    // Picks a view for the still empty file list; filesChanged switches it once photos are listed.
    showLayout();
    m_state->initState();
}

// Runs before the base class deletes the children, so the state is still alive here and its
// waiting work learns that it must drop its results.
PrintLayoutPage::~PrintLayoutPage() { m_state->dispose(); }

void PrintLayoutPage::showPrintResult(const QString& text) {
    // The newest result replaces the one before; it stays until 知道了.
    delete m_printResult;
    // The guarded pointer goes null when a dismissed banner is deleted, so the delete above is
    // harmless with no banner left. A dismissed one whose deferred deletion is still pending may
    // be deleted there too, as Qt then discards the pending event.
    m_printResult = new NoticeBanner({text});
    m_printResult->setObjectName(QStringLiteral("printResult"));
    connect(m_printResult, &NoticeBanner::dismissed, m_printResult, &QObject::deleteLater);
    m_printResults->addWidget(m_printResult);
}

// The panel has its minimum width until the window's share exceeds it, then grows with the window;
// the fraction of a pixel is cut off.
void PrintLayoutPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The settings and their preview take a share of a larger window: the sheet is judged
    // there.
    m_settings->setFixedWidth(
        std::max(PrintSettingsPanel::kWidth, int(width() * PrintSettingsPanel::kWindowShare)));
}

bool PrintLayoutPage::showsEmpty() const { return m_body->currentWidget() == m_empty; }

// Needs nothing from the page, hence static; the widget has no parent until the stack takes it
// over.
QWidget* PrintLayoutPage::buildEmpty() {
    auto* empty = new QWidget;
    auto* column = new QVBoxLayout(empty);
    column->addStretch();
    auto* icon = new QLabel;
    icon->setPixmap(lineIcon(LineIcon::IdPhoto, 96, QColor(0xC4, 0xC6, 0xD0)).pixmap(96, 96));
    // The label shows only a picture, so screen readers need a name for it.
    icon->setAccessibleName(QStringLiteral("证件照"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* heading = new QLabel(QStringLiteral("还没有可排版的照片"));
    heading->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: #1B1C20;"));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto* hint = new QLabel(QStringLiteral("先在首页拍照，照片会保存在 图片\\Quorvel 文件夹\n"
                                           "然后回到这里选择规格排版打印"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("font-size: 14px; color: #74777F;"));
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch();
    return empty;
}

// Works in both directions: the working view gives way to the empty one again if a later listing
// finds no photos.
void PrintLayoutPage::showLayout() {
    m_body->setCurrentWidget(m_state->files().isEmpty() ? m_empty : m_working);
}

}  // namespace quorvel
