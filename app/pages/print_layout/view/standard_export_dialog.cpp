/*
 * Takes an export of single photos from the choice of a standard to its result in one dialog. The
 * controls write to StandardExportState, whose changed and progressChanged signals update the
 * screen through showChoice() and showProgress(). startExport() awaits the run and ends in one of
 * three ways: with no failures it shows a toast and closes, with failures it lists them and sets
 * m_finished, which rules out a second run, and on an exception it shows the message and leaves
 * m_finished unset. During a run, key and mouse presses are kept from the overlay.
 */
#include "pages/print_layout/view/standard_export_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <exception>

#include "core/tasks.h"
#include "widgets/theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/dialog_parts.h"
#include "widgets/toast.h"

namespace quorvel {

namespace {

constexpr int kMaxSide = 4000;
constexpr int kMaxKb = 10000;
constexpr int kFailureListHeight = 160;

QIcon swatch(const cv::Vec3b& bgr) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xC4, 0xC6, 0xD0));
    // The colour is stored blue first, while QColor takes red first: (0, 0, 255) has to become
    // QColor(255, 0, 0), which is red.
    painter.setBrush(QColor(bgr[2], bgr[1], bgr[0]));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    return QIcon(pixmap);
}

// The box has no parent yet; it gets one when buildCustomRow() puts it into the row's layout.
QSpinBox* spinBox(const QString& name, int minimum, int maximum) {
    auto* box = new QSpinBox;
    box->setRange(minimum, maximum);
    box->setAccessibleName(name);
    box->setToolTip(name);
    box->setMinimumHeight(36);
    return box;
}

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: #44474F; font-size: 13px;"));
    return label;
}

}  // namespace

// photos is moved into the state, so the body takes the count from m_state->total() and not from
// the parameter.
StandardExportDialog::StandardExportDialog(QWidget* anchor, QStringList photos, bool ticked,
                                           StandardExportEnvironment environment)
    : ModalOverlay(anchor, QStringLiteral("按标准导出"), {true, true}),
      m_anchor(anchor),
      m_state(new StandardExportState(std::move(photos), std::move(environment), this)) {
    content()->addWidget(dialogTitle(accessibleName()));
    content()->addSpacing(8);
    content()->addWidget(dialogText((ticked ? QStringLiteral("将导出已勾选的 %1 张照片")
                                            : QStringLiteral("将导出全部 %1 张照片"))
                                        .arg(m_state->total())));
    content()->addSpacing(14);

    m_preset = addCaptionedPicker(content(), QStringLiteral("标准"));
    for (const ExportPreset& preset : exportPresets()) m_preset->addItem(preset.label);
    content()->addSpacing(8);
    m_background = addCaptionedPicker(content(), QStringLiteral("背景"));
    content()->addSpacing(8);
    // Creates m_width, m_height and m_maxKb, so it must run before the connections and
    // choosePreset() below use them.
    m_customRow = buildCustomRow();
    content()->addWidget(m_customRow);
    content()->addSpacing(10);

    m_summary = dialogText(QString());
    content()->addWidget(m_summary);
    content()->addSpacing(4);
    content()->addWidget(
        dialogText(QStringLiteral("保存到“排版”文件夹下的新文件夹，每个年班级一个子文件夹")));
    m_cutoutNote = dialogText(m_state->cutoutNote());
    m_cutoutNote->setStyleSheet(QStringLiteral("font-size: 14px; color: #8C5000;"));
    m_cutoutNote->setVisible(m_state->withoutCutout() > 0);
    content()->addSpacing(4);
    content()->addWidget(m_cutoutNote);

    m_progressRow = new QWidget;
    auto* progress = new QVBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 14, 0, 0);
    progress->setSpacing(8);
    m_bar = new QProgressBar;
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setAccessibleName(QStringLiteral("导出进度"));
    progress->addWidget(m_bar);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_spinner = new BusySpinner(primaryColor(), 18);
    m_progressText = dialogText(QString());
    line->addWidget(m_spinner);
    line->addWidget(m_progressText, 1);
    progress->addLayout(line);
    m_progressRow->hide();
    content()->addWidget(m_progressRow);

    m_result = dialogText(QString());
    // There can be many failures, one line each, so the text scrolls within 160 pixels and does
    // not stretch the dialog.
    m_failures = new QScrollArea;
    m_failures->setWidget(m_result);
    m_failures->setWidgetResizable(true);
    m_failures->setFrameShape(QFrame::NoFrame);
    m_failures->setMaximumHeight(kFailureListHeight);
    m_failures->hide();
    content()->addSpacing(10);
    content()->addWidget(m_failures);

    content()->addSpacing(20);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = textButton(QStringLiteral("取消"));
    m_start = filledButton(QStringLiteral("导出"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_start);
    content()->addLayout(buttons);

    connect(m_preset, &QComboBox::activated, this, &StandardExportDialog::choosePreset);
    // The rows are the offered backgrounds, then the operator's own colours, then "其他颜色…" for a
    // custom preset. With 3 offered and one own colour there are 5 rows: 0 to 2 are offered, 3 is
    // below 5 - 1 and so an own colour, and 4 opens the colour dialog.
    connect(m_background, &QComboBox::activated, this, [this](int index) {
        const QList<Background> offered = m_state->backgrounds();
        if (index < offered.size()) {
            m_state->setBackground(offered[index]);
            return;
        }
        if (index < m_background->count() - 1) {  // a colour the operator picked earlier
            m_state->setBackground(*backgroundByName(m_background->itemText(index)));
            return;
        }
        const Background current = m_state->background();
        const QColor chosen =
            QColorDialog::getColor(QColor(current.bgr[2], current.bgr[1], current.bgr[0]), this,
                                   QStringLiteral("背景颜色"));
        if (chosen.isValid())
            m_state->setBackground(*backgroundByName(chosen.name()));
    });
    // Each box knows one side, so the other is taken from the state and goes back unchanged.
    connect(m_width, &QSpinBox::valueChanged, this, [this](int width) {
        m_state->setSize({width, m_state->size().height});
    });
    connect(m_height, &QSpinBox::valueChanged, this, [this](int height) {
        m_state->setSize({m_state->size().width, height});
    });
    // 0 is the box's "不限" and becomes an empty optional; 200 is passed on as 200.
    connect(m_maxKb, &QSpinBox::valueChanged, this,
            [this](int kb) { m_state->setMaxKb(kb > 0 ? std::optional(kb) : std::nullopt); });
    // Closes with false before a run has finished, and with true after one that left failures, the
    // same value as after a full success.
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(m_finished); });
    connect(m_start, &QPushButton::clicked, this,
            [this] { startDetached(startExport(), QStringLiteral("standard export")); });
    connect(m_state, &StandardExportState::changed, this, &StandardExportDialog::showChoice);
    connect(m_state, &StandardExportState::progressChanged, this,
            &StandardExportDialog::showProgress);
    // The preset chosen last time.
    const int remembered = int(&m_state->preset() - &exportPresets().front());
    // setCurrentIndex() does not fire activated, so choosePreset() is called by hand to fill the
    // backgrounds and the boxes. The index is a distance between addresses, so preset() must
    // return a reference into exportPresets().
    m_preset->setCurrentIndex(remembered);
    choosePreset(remembered);
}

void StandardExportDialog::choosePreset(int index) {
    // The state has to change first: the backgrounds, custom() and the size read below are those
    // of the new preset.
    m_state->setPreset(exportPresets()[index]);
    // This also drops the own colours added under the earlier preset.
    m_background->clear();
    for (const Background& background : m_state->backgrounds())
        m_background->addItem(swatch(background.bgr), background.label);
    if (m_state->custom())
        m_background->addItem(QStringLiteral("其他颜色…"));
    // The boxes report their new values back, which the state takes as they are.
    m_width->setValue(m_state->size().width);
    m_height->setValue(m_state->size().height);
    m_maxKb->setValue(0);
    // A box that already holds its value emits nothing, so the display is refreshed here without
    // waiting for the state's signal.
    showChoice();
}

QWidget* StandardExportDialog::buildCustomRow() {
    auto* row = new QWidget;
    auto* grid = new QHBoxLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    m_width = spinBox(QStringLiteral("宽（像素）"), 1, kMaxSide);
    m_height = spinBox(QStringLiteral("高（像素）"), 1, kMaxSide);
    m_maxKb = spinBox(QStringLiteral("文件大小上限"), 0, kMaxKb);
    m_maxKb->setSuffix(QStringLiteral(" KB"));
    // QSpinBox shows this text at its minimum, so the minimum has to stay 0, the value the handler
    // turns into no limit.
    m_maxKb->setSpecialValueText(QStringLiteral("不限"));
    grid->addWidget(caption(QStringLiteral("尺寸")));
    grid->addWidget(m_width, 1);
    grid->addWidget(caption(QStringLiteral("×")));
    grid->addWidget(m_height, 1);
    grid->addSpacing(8);
    grid->addWidget(caption(QStringLiteral("上限")));
    grid->addWidget(m_maxKb, 1);
    return row;
}

void StandardExportDialog::showChoice() {
    m_customRow->setVisible(m_state->custom());
    const Background& chosen = m_state->background();
    const QList<Background> offered = m_state->backgrounds();
    // Looks for the chosen background among the offered ones by id; -1 remains for a colour of the
    // operator's own.
    int index = -1;
    for (int i = 0; i < offered.size(); ++i)
        if (offered[i].id == chosen.id)
            index = i;
    if (index < 0) {
        // A colour of the operator's own: listed before "其他颜色…" while it is the choice.
        index = m_background->count() - 1;
        // With 3 offered backgrounds and "其他颜色…" at row 3, a new colour goes in at row 3 and moves
        // that entry to 4. On the next call with the same colour the count is 5, row 3 already
        // bears its label, and the index steps back to it without a second row.
        if (m_background->itemText(index - 1) == chosen.label)
            --index;
        else
            m_background->insertItem(index, swatch(chosen.bgr), chosen.label);
    }
    m_background->setCurrentIndex(index);
    m_summary->setText(m_state->summary());
}

void StandardExportDialog::showProgress() {
    const bool running = m_state->running();
    // The choices stay locked after a run with failures too, since startExport() refuses another
    // one.
    for (QWidget* control :
         {static_cast<QWidget*>(m_preset), static_cast<QWidget*>(m_background), m_customRow,
          static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_cancel)})
        control->setEnabled(!running && !m_finished);
    // The loop has just disabled this button as well; once finished it is the way to close the
    // dialog.
    if (m_finished)
        m_cancel->setEnabled(true);
    m_progressRow->setVisible(running || m_finished);
    m_spinner->setVisible(running);
    m_bar->setRange(0, m_state->total());
    m_bar->setValue(m_state->done());
    const QString text =
        running ? QStringLiteral("正在导出 %1 / %2 张…").arg(m_state->done()).arg(m_state->total())
                : QString();
    m_progressText->setText(text);
    // The text is set as the accessible name too, so a screen reader gets the same count.
    m_progressText->setAccessibleName(text);
}

QCoro::Task<> StandardExportDialog::startExport() {
    // Holds for any caller, whatever the state of the button, so two runs never overlap.
    if (m_state->running() || m_finished)
        co_return;
    // The dialog may be deleted while the coroutine is suspended. self then turns null, and no
    // member may be touched after the await until it has been checked.
    const QPointer<StandardExportDialog> self(this);
    const QPointer<QWidget> area = m_anchor;
    // Hides the message of an earlier attempt that ended in an exception.
    m_failures->hide();
    try {
        QCoro::Task<StandardExportReport> exporting = m_state->run();
        const StandardExportReport report = co_await exporting;
        if (!self)
            co_return;
        if (report.failures.isEmpty()) {
            // Shown on the anchor, as the dialog itself closes right after.
            Toast::showMessage(
                area,
                QStringLiteral("已导出 %1 张照片：%2").arg(report.written).arg(report.folder));
            close(true);
            co_return;
        }
        showFailures(report);
    } catch (const std::exception& e) {
        // The exception can also arrive once the dialog is gone, so the check is needed on this
        // path as well.
        if (!self)
            co_return;
        m_result->setText(QStringLiteral("导出失败：") + QString::fromUtf8(e.what()));
        m_result->setStyleSheet(QStringLiteral("font-size: 14px; color: #BA1A1A;"));
        m_failures->show();
    }
}

void StandardExportDialog::showFailures(const StandardExportReport& report) {
    // Set before showProgress() at the end, which reads it to lock the choices and enable the
    // close button.
    m_finished = true;
    // With 28 written and 2 failed the heading reads "已导出 28 张，2 张未导出："; with none written it
    // gives the number of failures alone.
    const QString heading = report.written > 0
                                ? QStringLiteral("已导出 %1 张，%2 张未导出：")
                                      .arg(report.written)
                                      .arg(report.failures.size())
                                : QStringLiteral("%1 张照片都未导出：").arg(report.failures.size());
    m_result->setText(heading + QLatin1Char('\n') + report.failures.join(QLatin1Char('\n')));
    m_result->setStyleSheet(QStringLiteral("font-size: 14px; color: #BA1A1A;"));
    m_failures->show();
    m_start->hide();
    m_cancel->setText(QStringLiteral("关闭"));
    // Changed along with the text, so a screen reader does not go on reading the button as "取消".
    m_cancel->setAccessibleName(QStringLiteral("关闭"));
    showProgress();
}

void StandardExportDialog::keyPressEvent(QKeyEvent* event) {
    // During a run no key reaches ModalOverlay's own handling, and accepting the event keeps it
    // from going on to the parent widget.
    if (m_state->running()) {
        event->accept();
        return;
    }
    ModalOverlay::keyPressEvent(event);
}

void StandardExportDialog::mousePressEvent(QMouseEvent* event) {
    // The same hold for the mouse: a press during a run ends here and does not reach the overlay.
    if (m_state->running()) {
        event->accept();
        return;
    }
    ModalOverlay::mousePressEvent(event);
}

}  // namespace quorvel
