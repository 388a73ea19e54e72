/*
 * Builds the roster screen around RosterPageState and runs the flows that leave it or change the
 * roster. Widgets pass their input to the state, and its changed signal brings control back to
 * showState, which refreshes title bar, body, class filter and floating button together. The
 * longer flows are coroutines started detached from button clicks or list signals; they wait for a
 * dialog, a sheet or a pushed review screen and then ask the state to clear, delete or rebuild.
 * Opening the camera for one student or for a batch ends the screen instead, by popping it from
 * the NavigationStack with a RosterChoice.
 */
#include "pages/roster/view/roster_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "widgets/navigation_stack.h"
#include "pages/roster/state/roster_list_model.h"
#include "pages/roster/state/spreadsheet_import_flow.h"
#include "pages/roster_review/view/roster_image_reading.h"
#include "pages/roster/state/check_export_state.h"
#include "pages/roster/view/check_export_bar.h"
#include "pages/roster/view/roster_list_view.h"
#include "pages/roster_review/view/roster_review_page.h"
#include "core/tasks.h"
#include "widgets/app_dialog.h"
#include "widgets/app_title_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/dialog_parts.h"
#include "widgets/notice_banner.h"
#include "widgets/ocr_dialogs.h"
#include "widgets/ocr_progress.h"
#include "widgets/toast.h"

namespace quorvel {

namespace {

const QString kNoTextAdvice = QStringLiteral(
    "文字识别没识别到任何文字元素。可能原因：\n• 照片太模糊或光线太暗\n• 名单文字太小/太密\n• "
    "拍摄角度太倾斜\n\n"
    "建议：让文字占满画面，光线均匀，保持手机平稳对焦清晰后再拍。");

// The label has no parent yet; the layout it is added to gives it one.
QLabel* greyLine(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 13px; color: #6B6F7A;"));
    return label;
}

// The large grey scanner symbol of the empty state.
class ScannerIcon : public QWidget {
public:
    // The fixed size matches the 72 by 72 box that paintEvent draws into.
    ScannerIcon() { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintLineIcon(p, LineIcon::Scanner, QRectF(0, 0, 72, 72), QColor(0x9A, 0x9D, 0xA8));
    }
};

}  // namespace

// Members are initialized in the order of their declaration, so m_state is already set when the
// list model is built from it. The unique_ptr gives up ownership here and setParent below passes
// it to the page.
RosterPage::RosterPage(RosterSources sources, std::unique_ptr<RosterPageState> state, QString photoFolder,
                       WindowManager& windows, QWidget* parent)
    : QWidget(parent),
      m_windows(windows),
      m_sources(std::move(sources)),
      m_photoFolder(std::move(photoFolder)),
      m_state(state.release()),
      m_model(new RosterListModel(*m_state, this)) {
    m_state->setParent(this);
    setObjectName(QStringLiteral("rosterPage"));
    setAutoFillBackground(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // A roster or settings file found damaged at start-up (kept aside) is said under the title
    // bar until the operator closes it here.
    auto* notices = new NoticeBanner(m_state->damageNotices());
    connect(notices, &NoticeBanner::dismissed, this, [this] { m_state->dismissDamageNotices(); });
    m_layout->addWidget(notices);
    // The order of the two pages is fixed: showState picks index 0 for the empty roster and index
    // 1 for the list.
    m_body = new QStackedWidget;
    m_body->addWidget(buildEmpty());
    m_body->addWidget(buildList());
    m_layout->addWidget(m_body, 1);

    // The button is a child of the page but in no layout, so it floats over the list; placeFab has
    // to position it after each change of size or text.
    m_fab = new QPushButton(this);
    m_fab->setProperty("filled", true);
    m_fab->setObjectName(QStringLiteral("addFab"));
    m_fab->setIcon(lineIcon(LineIcon::Camera, 20, Qt::white));
    m_fab->setCursor(Qt::PointingHandCursor);
    connect(m_fab, &QPushButton::clicked, this,
            [this] { startDetached(showAddSheet(), "roster add sheet"); });
    Toast::keepClearOf(this, m_fab);

    // Comes last because showState uses the labels, the filter and the button made above. The
    // direct call fills the screen once, without waiting for a first change.
    connect(m_state, &RosterPageState::changed, this, &RosterPage::showState);
    showState();
}

QWidget* RosterPage::buildEmpty() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(10);
    // One part of the spare height goes above the content and two below, so it sits above the
    // middle: 300 spare pixels split into 100 and 200.
    column->addStretch(1);
    auto* icon = new ScannerIcon;
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* heading = new QLabel(QStringLiteral("还没有学生名单"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(heading);
    column->addWidget(greyLine(QStringLiteral("名单用于批量拍摄：自动编号命名、语音叫号连拍")));
    column->addWidget(
        greyLine(QStringLiteral("直接拍摄纸质名单（印刷/手写均可），抬头年班级自动转换")));
    column->addWidget(greyLine(QStringLiteral("只想拍单张？返回首页点\"立即拍照\"，无需名单")));
    auto* start =
        new QPushButton(lineIcon(LineIcon::Camera, 20, Qt::white), QStringLiteral("拍照获取名单"));
    start->setProperty("filled", true);
    start->setObjectName(QStringLiteral("emptyAdd"));
    start->setCursor(Qt::PointingHandCursor);
    connect(start, &QPushButton::clicked, this,
            [this] { startDetached(showAddSheet(), "roster add sheet"); });
    column->addSpacing(8);
    column->addWidget(start, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return page;
}

QWidget* RosterPage::buildList() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    m_stats = new QLabel;
    m_stats->setObjectName(QStringLiteral("rosterStats"));
    m_stats->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; padding: 0 16px;"));
    column->addWidget(m_stats);
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(16, 0, 16, 0);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("rosterSearch"));
    m_search->setPlaceholderText(QStringLiteral("搜索序号 / 姓名 / 年班级"));
    m_search->setAccessibleName(QStringLiteral("搜索序号 / 姓名 / 年班级"));
    m_search->addAction(lineIcon(LineIcon::Search, 18, QColor(0x44, 0x47, 0x4F)),
                        QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { font-size: 14px; padding: 0 8px; border: 1px solid #C4C6D0;"
                       " border-radius: 20px; background: white; }"));
    // Each change of the text reaches the state at once; there is no search button or delay.
    connect(m_search, &QLineEdit::textChanged, m_state, &RosterPageState::setQuery);
    filters->addWidget(m_search, 1);
    // Shown once the roster holds two classes or more; the batch then runs through the one picked.
    m_classFilter = new QComboBox;
    m_classFilter->setObjectName(QStringLiteral("classFilter"));
    m_classFilter->setAccessibleName(QStringLiteral("只看班级"));
    m_classFilter->setToolTip(QStringLiteral("只看并连拍所选班级"));
    m_classFilter->setMinimumHeight(36);
    m_classFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_classFilter->setStyleSheet(QStringLiteral("QComboBox { font-size: 14px; padding: 0 10px; }"));
    // The activated signal comes only from a choice by the user. The clear and setCurrentIndex
    // calls in showClassFilter therefore do not come back here as a new filter, as they would with
    // currentIndexChanged.
    connect(m_classFilter, &QComboBox::activated, this,
            [this](int index) { m_state->setClassFilter(m_classFilter->itemData(index).toString()); });
    filters->addWidget(m_classFilter);
    auto* pending = new QPushButton(QStringLiteral("仅未拍"));
    pending->setObjectName(QStringLiteral("onlyPending"));
    pending->setCheckable(true);
    pending->setCursor(Qt::PointingHandCursor);
    pending->setStyleSheet(
        QStringLiteral("QPushButton { font-size: 14px; padding: 6px 14px; border: 1px solid "
                       "#C4C6D0; border-radius: 8px;"
                       " background: white; } QPushButton:checked { background: #DAE2FF; "
                       "border-color: #2D6CDF; }"));
    connect(pending, &QPushButton::toggled, m_state, &RosterPageState::setOnlyPending);
    filters->addWidget(pending);
    column->addLayout(filters);
    // The exports work on the same page state as this list and write below the photo folder given
    // to the page.
    column->addWidget(new CheckExportBar(new CheckExportState(*m_state, m_photoFolder)));
    m_list = new RosterListView;
    m_list->setModel(m_model);
    connect(m_list, &RosterListView::tapped, this, &RosterPage::openCamera);
    connect(m_list, &RosterListView::swiped, this,
            [this](int row) { startDetached(deleteStudent(row), "delete roster student"); });
    column->addWidget(m_list, 1);
    return page;
}

// Brings all the widgets in line with the state. It runs on every changed signal, so the costly
// part, a new title bar, is limited to the first call and to a roster turning empty or ceasing to
// be so.
void RosterPage::showState() {
    const bool empty = m_state->empty();
    if (!m_titleBar || m_titleForEmpty != empty) {
        // The title bar's actions depend on whether there is a roster: a new bar for a change.
        QList<QWidget*> actions;
        if (!empty) {
            QPushButton* batch =
                titleBarButton(m_state->batchLabel(), lineIcon(LineIcon::Sparkle, 18, Qt::white));
            batch->setObjectName(QStringLiteral("batch"));
            connect(batch, &QPushButton::clicked, this, &RosterPage::startBatch);
            m_batch = batch;
            auto* clear = new WindowButton(LineIcon::DeleteOutline, 22, [this] {
                startDetached(confirmClear(), "clear roster");
            });
            clear->setObjectName(QStringLiteral("clear"));
            clear->setLabel(QStringLiteral("清空名单"));
            actions = {batch, clear};
        } else {
            // The old batch button goes away with the old bar, so the pointer must be dropped
            // before the label update further down.
            m_batch = nullptr;
        }
        auto* bar = new AppTitleBar(m_windows, QStringLiteral("Quorvel · 学生名单"), true, actions);
        if (m_titleBar) {
            m_layout->replaceWidget(m_titleBar, bar);
            m_titleBar->deleteLater();
        } else {
            m_layout->insertWidget(0, bar);
        }
        // Remembers which kind of bar is up. Later changes that keep the roster empty, or keep it
        // filled, then leave the bar alone and only renew the batch label.
        m_titleBar = bar;
        m_titleForEmpty = empty;
    }
    m_body->setCurrentIndex(empty ? 0 : 1);
    m_stats->setText(m_state->statsText());
    if (m_batch)
        m_batch->setText(m_state->batchLabel());
    showClassFilter();
    // The two texts differ in width, so the button is placed again after the text is set.
    m_fab->setText(empty ? QStringLiteral("拍照获取名单") : QStringLiteral("继续添加"));
    placeFab();
}

// Refills the picker only when the class codes differ from the ones it lists, so ordinary changes
// such as a new search text leave its entries alone. The codes are compared through the item data,
// since the visible text carries a suffix.
void RosterPage::showClassFilter() {
    QStringList shown;
    // Starts at 1 because entry 0 is the one for all classes and has no code.
    for (int i = 1; i < m_classFilter->count(); ++i)
        shown << m_classFilter->itemData(i).toString();
    const QStringList& codes = m_state->classCodes();
    // The count test covers the first call: with no classes yet both lists are empty and equal,
    // but the entry for all classes still has to be added.
    if (m_classFilter->count() == 0 || shown != codes) {
        m_classFilter->clear();
        m_classFilter->addItem(QStringLiteral("全部班级"), QString());
        for (const QString& code : codes)
            m_classFilter->addItem(QStringLiteral("%1 班").arg(code), code);
    }
    // findData gives -1 for a filter whose class is no longer listed; max turns that into entry 0,
    // all classes.
    m_classFilter->setCurrentIndex(std::max(0, m_classFilter->findData(m_state->classFilter())));
    m_classFilter->setVisible(codes.size() > 1);
}

void RosterPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFab();
}

// Keeps the button 24 pixels from the right and bottom edges. On a page of 400 by 600, a button of
// 140 by 48 goes to x = 236, y = 528. adjustSize must come first, because the position is worked
// out from the new size.
void RosterPage::placeFab() {
    m_fab->adjustSize();
    m_fab->move(width() - m_fab->width() - 24, height() - m_fab->height() - 24);
    m_fab->raise();
}

// Does nothing when the page is on no navigation stack.
void RosterPage::closeWith(RosterChoice choice) {
    if (NavigationStack* stack = NavigationStack::of(this))
        stack->pop(this, std::move(choice));
}

// The row is one of the list model's rows; when the model has no student for it, the screen stays
// open.
void RosterPage::openCamera(int row) {
    if (StudentPtr student = m_model->student(row))
        closeWith({student, false, QString()});
}

// The row is turned into a student before the wait, since row numbers may shift while the deletion
// runs. The awaited value is an error text; nothing in it means success, which is not announced.
QCoro::Task<> RosterPage::deleteStudent(int row) {
    const StudentPtr student = m_model->student(row);
    if (!student)
        co_return;
    const QPointer<QWidget> area = this;
    QCoro::Task<std::optional<QString>> deleting = m_state->deleteStudent(student);
    if (const std::optional<QString> error = co_await deleting)
        Toast::showMessage(area, *error);
}

QCoro::Task<> RosterPage::confirmClear() {
    const QPointer<RosterPage> self(this);
    const QPointer<QWidget> area = this;
    auto* dialog = new AppDialog(this, QStringLiteral("清空名单？"));
    dialog->addContent(dialogText(QStringLiteral("仅清空本机名单记录，不会删除已保存的照片。")));
    dialog->addButton(QStringLiteral("取消"), 0);
    dialog->addButton(QStringLiteral("清空"), 1);
    QCoro::Task<std::optional<int>> asked = dialog->ask();
    const std::optional<int> answer = co_await asked;
    // Only the second button clears. Cancel gives 0 and a dialog closed without an answer gives no
    // value, so both end here. The page is checked before m_state is used, because the state dies
    // with it.
    if (answer != 1 || !self)
        co_return;
    QCoro::Task<std::optional<QString>> clearing = m_state->clear();
    if (const std::optional<QString> error = co_await clearing)
        Toast::showMessage(area, *error);
}

// Without a choice there is nobody left to shoot. The message then names the class when the batch
// is limited to one, and otherwise speaks of the whole roster.
void RosterPage::startBatch() {
    if (const std::optional<RosterChoice> choice = m_state->startBatch())
        closeWith(*choice);
    else if (const QString code = m_state->batchClass(); !code.isEmpty())
        Toast::showMessage(this, QStringLiteral("%1 班学生已拍摄完毕").arg(code));
    else
        Toast::showMessage(this, QStringLiteral("全部学生已拍摄完毕"));
}

QCoro::Task<> RosterPage::showAddSheet() {
    const QPointer<RosterPage> self(this);
    auto* sheet =
        new BottomSheet(this, QStringLiteral("添加名单"),
                        {{LineIcon::Camera, QStringLiteral("拍照识别名单"),
                          QStringLiteral("拍摄纸质名单，印刷体/手写体均可，离线识别")},
                         {LineIcon::PhotoLibrary, QStringLiteral("从相册选图识别"), QString()},
                         {LineIcon::NotePen, QStringLiteral("手动录入"),
                          QStringLiteral("不拍照，直接逐行填写姓名")},
                         {LineIcon::Table, QStringLiteral("从表格导入"),
                          QStringLiteral("Excel 或 CSV，按列读取姓名、年班级、学号")}});
    QCoro::Task<std::optional<int>> choosing = sheet->choose();
    const std::optional<int> entry = co_await choosing;
    if (!entry || !self)
        co_return;
    // The numbers are the positions of the entries in the sheet above, so a new or moved entry has
    // to be matched here. The last branch takes every index other than 0, 1 and 2.
    QCoro::Task<> action = *entry == 0   ? pickRosterImage(ImageSource::Camera)
                           : *entry == 1 ? pickRosterImage(ImageSource::PhotoLibrary)
                           : *entry == 2 ? manualInput()
                                         : importSpreadsheet();
    co_await action;
}

// Opens the review with default parameters: having no names, it starts with one blank row and the
// class code used last. The roster is rebuilt only when the review returns a count.
QCoro::Task<> RosterPage::manualInput() {
    const QPointer<RosterPage> self(this);
    NavigationStack* stack = NavigationStack::of(this);
    if (!stack)
        co_return;
    QCoro::Task<std::optional<int>> reviewing =
        stack->push<int>(new RosterReviewPage(m_state->reviewState(RosterReviewParams{}), m_sources, m_windows));
    const std::optional<int> added = co_await reviewing;
    if (added && self)
        m_state->rebuild();
}

// One picture runs through picking, recognition, a check of the result and the review. Leaving at
// any stage before the review changes nothing. An exception from any of the steps ends up in the
// one message at the bottom.
QCoro::Task<> RosterPage::pickRosterImage(ImageSource source) {
    const QPointer<RosterPage> self(this);
    const QPointer<QWidget> area = this;
    try {
        QCoro::Task<std::optional<RosterImageReading>> reading = readRosterImage(m_sources, source, this);
        const std::optional<RosterImageReading> read = co_await reading;
        if (!read || !self)
            co_return;
        // References into read, which lives in the coroutine's frame and so outlasts the waits
        // below.
        const QString& path = read->path;
        const OcrRosterResult& result = read->result;
        // Checked before the element count, so that a failed recognition is told as an error and
        // not as a page without text.
        if (result.error) {
            QCoro::Task<> shown = showOcrError(this, *result.error);
            co_await shown;
            co_return;
        }
        if (result.elementCount == 0) {
            QCoro::Task<> shown = showNoTextDialog(this, path, kNoTextAdvice);
            co_await shown;
            co_return;
        }
        NavigationStack* stack = NavigationStack::of(this);
        if (!stack)
            co_return;
        // A missing class code is passed as an empty one, and the review state then falls back to
        // the class code used last. The doubt flags follow the order of the names.
        QCoro::Task<std::optional<int>> reviewing = stack->push<int>(new RosterReviewPage(
            m_state->reviewState(RosterReviewParams{result.names, path, result.classCode.value_or(QString()),
                                                    result.rawText, result.elementCount, doubtfulNames(result)}),
            m_sources, m_windows));
        const std::optional<int> added = co_await reviewing;
        if (!self)
            co_return;
        // Runs even when the review was left without a count; the message needs at least one added
        // name.
        m_state->rebuild();
        if (added && *added >= 1)
            Toast::showMessage(area, QStringLiteral("已新增 %1 人，序号自动顺延").arg(*added));
    } catch (const std::exception& e) {
        Toast::showMessage(area, QStringLiteral("操作失败：") + QString::fromUtf8(e.what()));
    }
}

// Reads the file once and then opens one review after another until the flow is finished. With
// classes 71 and 72, saving 30 names for the first and leaving the second calls saved(30) and then
// skipped(): the first class stays saved.
QCoro::Task<> RosterPage::importSpreadsheet() {
    const QPointer<RosterPage> self(this);
    const QPointer<QWidget> area = this;
    // A guarded pointer, because the overlay belongs to the page and can be gone by the time the
    // reading ends.
    QPointer<OcrProgress> busy;
    RosterImport imported;
    QString failure;
    // The reading goes on after a cancel (it is bounded by the file's limits); its result is
    // dropped.
    bool cancelled = false;
    try {
        QCoro::Task<std::optional<QString>> picking = m_sources.pickSpreadsheet(this);
        const std::optional<QString> path = co_await picking;
        if (!path || !self)
            co_return;
        busy = new OcrProgress(this, QStringLiteral("正在读取表格…"), OcrProgress::Cancel::Allowed);
        connect(busy, &ModalOverlay::finished, this,
                [&cancelled](bool accepted) { cancelled = !accepted; });
        busy->start();
        QCoro::Task<RosterImport> reading = SpreadsheetImportFlow::read(*path);
        imported = co_await reading;
    } catch (const std::exception& e) {
        // C++ does not allow co_await inside a catch block, so the text is kept and the dialog is
        // shown further down.
        failure = QString::fromUtf8(e.what());
    }
    // Closed ahead of all the exits below, so the spinner goes away after success, failure and
    // cancel alike.
    if (busy)
        busy->finish();
    // A cancel also drops a failure: a bad file that was cancelled brings up no dialog.
    if (!self || cancelled)
        co_return;
    // Tests for null instead of empty, so an exception with an empty text still counts as a
    // failure.
    if (!failure.isNull()) {
        // A bad file changes nothing: one message, the roster as it was.
        QCoro::Task<> shown =
            AppDialog::inform(this, QStringLiteral("无法导入表格"), dialogText(failure));
        co_await shown;
        co_return;
    }
    SpreadsheetImportFlow flow(std::move(imported));
    while (!flow.finished()) {
        NavigationStack* stack = NavigationStack::of(this);
        if (!stack)
            co_return;
        // No image path, no recognized text and no elements, as this review comes from a table.
        // The student ids go in the same order as the names.
        RosterReviewParams review{flow.names(), std::nullopt, flow.current().classCode, QString(), 0};
        review.studentIds = flow.studentIds();
        review.title = flow.reviewTitle();
        QCoro::Task<std::optional<int>> reviewing =
            stack->push<int>(new RosterReviewPage(m_state->reviewState(std::move(review)), m_sources, m_windows));
        const std::optional<int> added = co_await reviewing;
        if (!self)
            co_return;
        // The roster is brought up to date before the next class is reviewed. Each turn must then
        // report either saved or skipped, which is what moves the flow on and ends the loop.
        m_state->rebuild();
        if (added)
            flow.saved(*added);
        else
            flow.skipped();
    }
    if (const QString summary = flow.summary(); !summary.isEmpty())
        Toast::showMessage(area, summary);
}

}  // namespace quorvel
