/*
 * Builds the row with the class picker and two export buttons, and runs an export from click to
 * message. Each click starts a detached coroutine that hands its work to exporting(), which shows
 * a progress display, awaits the files and ends in an error dialog or a toast. Meanwhile the
 * state's busy flag reaches showState() through changed(), which disables all three controls and
 * so keeps a second export from being clicked.
 */
#include "pages/roster/view/check_export_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <exception>

#include "pages/roster/state/check_export_state.h"
#include "core/tasks.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_parts.h"
#include "widgets/ocr_progress.h"
#include "widgets/toast.h"

namespace quorvel {

namespace {

QPushButton* outlinedButton(const QString& text, const char* name) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { font-size: 14px; padding: 6px 14px; border: 1px solid #C4C6D0;"
        " border-radius: 8px; background: white; } QPushButton:disabled { color: #9A9DA8; }"));
    return button;
}

// Wraps the single path in a list, so that both exports can go through exporting().
QCoro::Task<QStringList> asList(QCoro::Task<QString> single) {
    const QString file = co_await single;
    co_return QStringList{file};
}

}  // namespace

CheckExportBar::CheckExportBar(CheckExportState* state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    // The bar becomes the state's parent, so the state is destroyed with it and needs no separate
    // delete.
    m_state->setParent(this);
    setObjectName(QStringLiteral("checkExportBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    m_classes = new QComboBox;
    m_classes->setObjectName(QStringLiteral("sheetClass"));
    m_classes->setAccessibleName(QStringLiteral("核对表班级"));
    m_classes->setToolTip(QStringLiteral("核对表班级"));
    m_classes->setMinimumHeight(34);
    m_classes->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(m_classes);
    m_sheet = outlinedButton(QStringLiteral("导出核对表"), "exportSheet");
    m_sheet->setToolTip(QStringLiteral("所选班级的照片核对表（PDF），供班主任签字"));
    connect(m_sheet, &QPushButton::clicked, this,
            [this] { startDetached(exportClassSheet(), "export class sheet"); });
    row->addWidget(m_sheet);
    m_status = outlinedButton(QStringLiteral("导出拍摄情况"), "exportStatus");
    m_status->setToolTip(QStringLiteral("全部学生的拍摄情况（Excel 与 CSV）"));
    connect(m_status, &QPushButton::clicked, this,
            [this] { startDetached(exportStatus(), "export photo-day status"); });
    row->addWidget(m_status);
    row->addStretch(1);
    connect(m_state, &CheckExportState::changed, this, &CheckExportBar::showState);
    showState();
}

void CheckExportBar::showState() {
    const QStringList codes = m_state->classCodes();
    QStringList shown;
    for (int i = 0; i < m_classes->count(); ++i)
        shown << m_classes->itemData(i).toString();
    // changed() also arrives when only the busy flag or the search text changes. Refilling moves
    // the pick to the first class, so it happens only when the codes differ.
    if (shown != codes) {
        m_classes->clear();
        for (const QString& code : codes)
            m_classes->addItem(CheckExportState::classLabel(code), code);
    }
    // The class shown on the roster screen (its filter, or a search for a class code such as
    // "72") picks that class; otherwise the operator's pick stays.
    if (const QString chosen = m_state->chosenClass(); !chosen.isEmpty())
        m_classes->setCurrentIndex(m_classes->findData(chosen));
    const bool idle = !m_state->busy() && !codes.isEmpty();
    m_classes->setEnabled(idle);
    m_sheet->setEnabled(idle);
    m_status->setEnabled(idle);
}

QCoro::Task<> CheckExportBar::exportClassSheet() {
    // The item's data holds the class code, its visible text only the label. The code is read at
    // the click, so a later pick does not affect this export.
    QCoro::Task<QStringList> work =
        asList(m_state->exportClassSheet(m_classes->currentData().toString()));
    QCoro::Task<> running = exporting(QStringLiteral("正在导出核对表…"), std::move(work));
    co_await running;
}

QCoro::Task<> CheckExportBar::exportStatus() {
    QCoro::Task<> running = exporting(QStringLiteral("正在导出拍摄情况…"), m_state->exportStatus());
    co_await running;
}

// `progress` refers to the caller's temporary, which is gone after the first suspension, so it
// must be read before the first co_await.
QCoro::Task<> CheckExportBar::exporting(const QString& progress, QCoro::Task<QStringList> work) {
    const QPointer<CheckExportBar> self(this);
    const QPointer<QWidget> area = this;
    QPointer<OcrProgress> busy = new OcrProgress(window(), progress);
    busy->start();
    QStringList files;
    QString failure;
    try {
        files = co_await work;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Comes before the check of the bar, so the progress display is ended even when the bar was
    // destroyed during the export.
    if (busy)
        busy->finish();
    if (!self)
        co_return;
    // Tests for null rather than empty, so an exception with an empty text still counts as a
    // failure.
    if (!failure.isNull()) {
        QCoro::Task<> shown = AppDialog::inform(
            this, QStringLiteral("导出失败"), dialogText(QStringLiteral("导出失败：") + failure));
        co_await shown;
        co_return;
    }
    QStringList names;
    for (const QString& file : files)
        names << QFileInfo(file).fileName();
    Toast::showMessage(area, QStringLiteral("已导出到“核对”文件夹：") + names.join(QStringLiteral("、")));
}

}  // namespace quorvel
