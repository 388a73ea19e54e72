#include "pages/roster_review/view/roster_review_page.h"

#include <QAction>
#include <QHBoxLayout>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <exception>

#include "widgets/navigation_stack.h"
#include "pages/roster_review/view/roster_image_reading.h"
#include "pages/roster_review/view/review_rows.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "widgets/app_dialog.h"
#include "widgets/app_title_bar.h"
#include "widgets/busy_spinner.h"
#include "widgets/cover_painter.h"
#include "widgets/dialog_parts.h"
#include "widgets/flow_layout.h"
#include "widgets/ocr_dialogs.h"
#include "widgets/page_image_viewer.h"
#include "widgets/toast.h"

namespace quorvel {

namespace {

const QString kNoTextAdvice = QStringLiteral(
    "文字识别没识别到任何文字元素。建议：\n让文字占满画面，光线均匀，保持手机平稳对焦清晰后再拍。");

// The photographed page as a strip across the width, scaled to cover it; a click opens the
// page over the whole window to be read closely.
class ImageStrip : public QAbstractButton {
public:
    explicit ImageStrip(const QString& path) : m_image(path) {
        setFixedHeight(96);
        setText(QStringLiteral("名单照片"));
        setToolTip(QStringLiteral("点击查看原图，可放大、拖动"));
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this,
                [this] { (new PageImageViewer(this, m_image, QStringLiteral("名单照片")))->open(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Painted first, so the strip is plain grey wherever no image is drawn over it.
        p.fillRect(rect(), QColor(0xE8, 0xEA, 0xF0));
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        CoverPainter(m_image).paint(p, size());
    }

private:
    QImage m_image;
};

// Lets through only the digits 1–9 of what is typed or pasted, at most two characters. The
// field already holds the edited text when it asks, so the validator keeps what it accepted
// last as the text before the edit.
class ClassCodeValidator : public QValidator {
public:
    // Takes the field's present text as the last accepted one, so the field must be filled before
    // the validator is made. The field is also its parent and deletes it.
    explicit ClassCodeValidator(QLineEdit* field) : QValidator(field), m_accepted(field->text()) {}
    State validate(QString& input, int& pos) const override {
        const QString accepted = RosterReviewState::acceptCodeEdit(m_accepted, input);
        if (accepted != input) {
            // The cursor moves back by the number of characters dropped. Typing "a" into "71"
            // after the 7 gives "7a1" with the cursor at 2; one character goes, so it returns to
            // 1, still after the 7. The clamp covers pastes where more was dropped than stood
            // before the cursor.
            pos = std::clamp(pos - int(input.size() - accepted.size()), 0, int(accepted.size()));
            input = accepted;
        }
        m_accepted = accepted;
        // The edit is corrected in place instead of refused, so the field accepts whatever is
        // left, even a single digit or nothing. Whether the code is complete is judged by
        // validateCode().
        return Acceptable;
    }

private:
    mutable QString m_accepted;
};

QPushButton* textButton(LineIcon icon, const QString& text) {
    auto* button = new QPushButton(lineIcon(icon, 18, primaryColor()), text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(link); font-size: 14px; padding: 6px 10px;"
                       " border: none; } QPushButton:hover { background: rgba(45,108,223,0.08);"
                       " border-radius: 6px; }"));
    return button;
}

}  // namespace

RosterReviewPage::RosterReviewPage(std::unique_ptr<RosterReviewState> state, RosterSources sources,
                                   WindowManager& windows, QWidget* parent)
    : QWidget(parent), m_state(state.release()), m_sources(std::move(sources)) {
    m_state->setParent(this);
    const RosterReviewParams& p = m_state->params();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<QWidget*> actions;
    if (!p.rawText.isEmpty() || p.elementCount > 0) {
        auto* raw = new WindowButton(LineIcon::Diagnostics, 22, [this] {
            startDetached(showRawTextDialog(), "raw text dialog");
        });
        raw->setLabel(QStringLiteral("查看原始识别结果"));
        raw->setObjectName(QStringLiteral("rawText"));
        actions.append(raw);
    }
    m_titleBar = new AppTitleBar(windows, p.title.isEmpty() ? QStringLiteral("校对名单") : p.title,
                                 true, actions);
    m_titleBar->setBackAction([this] { startDetached(leave(), "leave roster review"); });
    layout->addWidget(m_titleBar);

    auto* scroll = new QScrollArea;
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (p.imagePath)
        column->addWidget(new ImageStrip(*p.imagePath));
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(16, 14, 16, 0);
    inner->setSpacing(10);
    inner->addWidget(buildCodeField());
    auto* note = new QLabel(QStringLiteral("按顺序编号，同名靠序号区分；可多次拍照、改错字"));
    note->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B6F7A;"));
    note->setWordWrap(true);
    inner->addWidget(note);

    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(8, 4, Qt::AlignLeft);
    flow->setContentsMargins(0, 0, 0, 0);
    buttons->setLayout(flow);
    QPushButton* camera = textButton(LineIcon::Camera, QStringLiteral("继续拍照"));
    QPushButton* library = textButton(LineIcon::PhotoLibrary, QStringLiteral("相册"));
    QPushButton* manual = textButton(LineIcon::Plus, QStringLiteral("手动添加"));
    connect(camera, &QPushButton::clicked, this,
            [this] { startDetached(appendFromSource(ImageSource::Camera), "append from camera"); });
    connect(library, &QPushButton::clicked, this, [this] {
        startDetached(appendFromSource(ImageSource::PhotoLibrary), "append from library");
    });
    connect(manual, &QPushButton::clicked, this, [this] { m_state->addRow(); });
    flow->addWidget(camera);
    flow->addWidget(library);
    flow->addWidget(manual);
    inner->addWidget(buttons);
    m_doubts = new QPushButton;
    m_doubts->setObjectName(QStringLiteral("nextDoubt"));
    m_doubts->setCursor(Qt::PointingHandCursor);
    m_doubts->setToolTip(QStringLiteral("转到下一个需核对的姓名"));
    m_doubts->setStyleSheet(QStringLiteral(
        "QPushButton { color: #8A5A00; background: #FFF4DC; border: 1px solid #FFB300;"
        " border-radius: 8px; font-size: 14px; padding: 6px 12px; text-align: left; }"));
    connect(m_doubts, &QPushButton::clicked, this, &RosterReviewPage::goToNextDoubt);
    inner->addWidget(m_doubts, 0, Qt::AlignLeft);
    m_rows = new ReviewRows(*m_state);
    inner->addWidget(m_rows);
    inner->addStretch(1);
    column->addWidget(content, 1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    auto* foot = new QWidget;
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 10, 16, 14);
    m_save = new QPushButton;
    m_save->setProperty("filled", true);
    m_save->setCursor(Qt::PointingHandCursor);
    auto* saveRow = new QHBoxLayout(m_save);
    saveRow->setContentsMargins(16, 0, 16, 0);
    m_spinner = new BusySpinner(Qt::white, 18);
    m_spinner->hide();
    saveRow->addStretch(1);
    saveRow->addWidget(m_spinner);
    saveRow->addStretch(1);
    connect(m_save, &QPushButton::clicked, this,
            [this] { startDetached(save(), "save roster batch"); });
    footRow->addWidget(m_save);
    Toast::keepClearOf(this, m_save);
    layout->addWidget(foot);

    // The row the cursor went to (a new or pasted one) is scrolled into view once laid out.
    connect(m_state, &RosterReviewState::rowsInserted, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (QWidget* focused = focusWidget(); focused && m_rows->isAncestorOf(focused))
                m_scroll->ensureWidgetVisible(focused);
        });
    });
    connect(m_state, &RosterReviewState::rowsChanged, this, &RosterReviewPage::showSaving);
    connect(m_state, &RosterReviewState::rowsChanged, this, &RosterReviewPage::showDoubts);
    connect(m_state, &RosterReviewState::doubtCleared, this, &RosterReviewPage::showDoubts);
    showDoubts();
    connect(m_state, &RosterReviewState::savingChanged, this, &RosterReviewPage::showSaving);
    showSaving();
}

QWidget* RosterReviewPage::buildCodeField() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(QStringLiteral("年班级（必填）"));
    label->setStyleSheet(QStringLiteral("font-size: 13px; color: #44474F;"));
    column->addWidget(label);
    // Filled before the validator and the textChanged connection exist: the validator starts from
    // this text, and a prefilled or empty code shows no error when the screen opens.
    m_code = new QLineEdit(m_state->classCode());
    m_code->setObjectName(QStringLiteral("classCode"));
    m_code->setPlaceholderText(QStringLiteral("如 71、93"));
    m_code->setAccessibleName(QStringLiteral("年班级（必填）"));
    m_code->setMinimumHeight(44);
    m_code->setStyleSheet(
        QStringLiteral("QLineEdit { font-size: 16px; padding: 0 8px; border: 1px solid #C4C6D0;"
                       " border-radius: 6px; background: white; }"));
    m_code->addAction(lineIcon(LineIcon::School, 20, QColor(0x44, 0x47, 0x4F)),
                      QLineEdit::LeadingPosition);
    m_code->setValidator(new ClassCodeValidator(m_code));
    label->setBuddy(m_code);
    // By the time this signal comes the validator has already corrected the text, so the state
    // receives the cleaned code and not the raw input.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state->setClassCode(text);
        showCodeMessage();
    });
    column->addWidget(m_code);
    m_codeMessage = new QLabel;
    m_codeMessage->setStyleSheet(QStringLiteral("font-size: 12px; color: #D32F2F;"));
    m_codeMessage->hide();
    column->addWidget(m_codeMessage);
    auto* help = new QLabel(QStringLiteral("71=七年级1班，93=九年级3班；本批共用，自动记忆"));
    help->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B6F7A;"));
    help->setWordWrap(true);
    column->addWidget(help);
    return box;
}

void RosterReviewPage::showCodeMessage() {
    // Shown from the operator's first edit on; saving validates in any case.
    const auto message = RosterReviewState::validateCode(m_code->text());
    // A valid code yields no message, which empties and hides the line.
    m_codeMessage->setText(message.value_or(QString()));
    m_codeMessage->setVisible(message.has_value());
}

void RosterReviewPage::showDoubts() {
    const int count = m_state->doubtfulCount();
    m_doubts->setVisible(count > 0);
    m_doubts->setText(QStringLiteral("%1 个姓名需核对 ›").arg(count));
}

void RosterReviewPage::goToNextDoubt() {
    const QList<QLineEdit*> fields = m_rows->fields();
    // From the row being edited, else from the one this button went to last (pressing it
    // takes the focus away from the row).
    const int focused = int(fields.indexOf(qobject_cast<QLineEdit*>(focusWidget())));
    const std::optional<int> next = m_state->nextDoubtful(focused >= 0 ? focused : m_doubtAt);
    if (!next || *next >= fields.size())
        return;
    m_doubtAt = *next;
    m_scroll->ensureWidgetVisible(fields[*next]);
    fields[*next]->setFocus(Qt::OtherFocusReason);
}

void RosterReviewPage::showSaving() {
    const bool saving = m_state->saving();
    m_spinner->setVisible(saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QString() : m_state->saveLabel());
    m_save->setIcon(saving ? QIcon() : lineIcon(LineIcon::Check, 18, Qt::white));
    m_save->setAccessibleName(m_state->saveLabel());
    // The list is being written: leaving now would show a stale roster and hide a failure.
    m_titleBar->setBackEnabled(!saving);
}

QCoro::Task<> RosterReviewPage::leave() {
    if (m_state->saving())
        co_return;
    const QPointer<RosterReviewPage> self(this);
    if (m_state->edited()) {
        auto* dialog = new AppDialog(this, QStringLiteral("放弃未保存的名单？"));
        dialog->addContent(dialogText(QStringLiteral("校对过的姓名尚未保存，放弃后需要重新录入。")));
        dialog->addButton(QStringLiteral("取消"), 0);
        dialog->addButton(QStringLiteral("放弃"), 1);
        QCoro::Task<std::optional<int>> asked = dialog->ask();
        const std::optional<int> answer = co_await asked;
        if (answer != 1 || !self || m_state->saving())
            co_return;
    }
    if (NavigationStack* stack = NavigationStack::of(this))
        stack->pop(this);
}

QCoro::Task<> RosterReviewPage::save() {
    const QPointer<RosterReviewPage> self(this);
    QCoro::Task<ReviewSaveOutcome> saving = m_state->save(KnownStudents::Ask);
    ReviewSaveOutcome outcome = co_await saving;
    if (!self)
        co_return;
    if (outcome.known > 0) {
        // The class, or part of it, was imported before.
        auto* dialog = new AppDialog(this, QStringLiteral("已有 %1 名学生在名单中").arg(outcome.known));
        dialog->addContent(dialogText(
            QStringLiteral("他们的学号（没有学号时为年班级和姓名）与名单中的相同。跳过只添加其余学生。")));
        dialog->addButton(QStringLiteral("跳过"), 0);
        dialog->addButton(QStringLiteral("仍然添加"), 1);
        QCoro::Task<std::optional<int>> asked = dialog->ask();
        const std::optional<int> answer = co_await asked;
        if (!answer || !self)
            co_return;
        QCoro::Task<ReviewSaveOutcome> again =
            m_state->save(*answer == 1 ? KnownStudents::Add : KnownStudents::Skip);
        outcome = co_await again;
        if (!self)
            co_return;
    }
    if (outcome.added) {
        if (NavigationStack* stack = NavigationStack::of(this))
            stack->pop(this, *outcome.added);
        co_return;
    }
    if (!outcome.message.isEmpty())
        Toast::showMessage(this, outcome.message);
}

QCoro::Task<> RosterReviewPage::showRawTextDialog() {
    const RosterReviewParams& p = m_state->params();
    QCoro::Task<> shown = showDebugDialog(this, QString(), p.rawText, p.elementCount);
    co_await shown;
}

QCoro::Task<> RosterReviewPage::appendFromSource(ImageSource source) {
    const QPointer<RosterReviewPage> self(this);
    try {
        QCoro::Task<std::optional<RosterImageReading>> reading = readRosterImage(m_sources, source, this);
        const std::optional<RosterImageReading> read = co_await reading;
        if (!read || !self)
            co_return;
        const OcrRosterResult& result = read->result;
        if (result.error) {
            QCoro::Task<> shown =
                showDebugDialog(this, *result.error, QString(), result.elementCount);
            co_await shown;
            co_return;
        }
        if (result.elementCount == 0) {
            QCoro::Task<> shown = showNoTextDialog(this, read->path, kNoTextAdvice);
            co_await shown;
            co_return;
        }
        const int count = m_state->appendNames(result.names, doubtfulNames(result));
        if (count > 0) {
            showAppended(count, result.classCode);
        } else if (result.names.isEmpty()) {
            Toast::showMessage(this, QStringLiteral("没有识别到新姓名，可手动添加"),
                        ToastAction{QStringLiteral("查看原始结果"), [self, result] {
                                        if (self)
                                            startDetached(showDebugDialog(self, QString(), result.rawText,
                                                                          result.elementCount),
                                                          "debug dialog");
                                    }});
        } else {
            Toast::showMessage(this, QStringLiteral("没有识别到新姓名，可手动添加"));
        }
    } catch (const std::exception& e) {
        if (self)
            Toast::showMessage(this, QStringLiteral("识别失败：") + QString::fromUtf8(e.what()));
    }
}

void RosterReviewPage::showAppended(int count, const std::optional<QString>& pageCode) {
    const QString appended = QStringLiteral("已追加 %1 个姓名").arg(count);
    const QString current = m_state->classCode().trimmed();
    if (!pageCode || *pageCode == current) {
        Toast::showMessage(this, appended);
    } else if (current.isEmpty()) {
        // The batch had no class yet: the page's heading gives it.
        m_code->setText(*pageCode);
        Toast::showMessage(this, appended + QStringLiteral("，年班级按此页标题填为 ") + *pageCode);
    } else {
        // A page under another class heading: the operator decides which code the batch keeps.
        const QString code = *pageCode;
        Toast::showMessage(this, appended + QStringLiteral("；此页标题为 %1 班，本批为 %2 班").arg(code, current),
                    ToastAction{QStringLiteral("改为 %1 班").arg(code), [field = QPointer<QLineEdit>(m_code), code] {
                                    if (field)
                                        field->setText(code);
                                }});
    }
}

}  // namespace quorvel
