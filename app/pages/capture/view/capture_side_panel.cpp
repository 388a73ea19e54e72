/*
 * Builds the capture screen's side column once, in the constructor, and afterwards only refills,
 * shows or hides its widgets. Signals of the state lead to the build and show methods, which read
 * the state afresh instead of keeping copies. Clicks go the other way, into the state or to a page
 * pushed on the navigation stack. Whether a subject is set decides which mode card is selected,
 * whether the subject card shows and how the last guide line reads. A height change rescales the
 * whole panel.
 */
#include "pages/capture/view/capture_side_panel.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "widgets/folder_opening.h"
#include "widgets/navigation_stack.h"
#include "pages/capture/state/desktop_capture_page_state.h"
#include "pages/capture/view/side_panel_pieces.h"
#include "pages/print_layout/view/print_layout_page.h"
#include "pages/roster/view/roster_page.h"
#include "core/tasks.h"

namespace quorvel {

namespace {
constexpr QRgb kFreeAccent = 0xFF2D6CDF;
constexpr QRgb kRosterAccent = 0xFF0F9D58;

// Only the width is tested: 0 stands for no size yet and shows as "-".
QString sizeText(int width, int height) {
    return width == 0 ? QStringLiteral("-") : QStringLiteral("%1×%2").arg(width).arg(height);
}
// Exactly 0 shows as "-", while other values are rounded to whole numbers: 29.97 with " FPS" gives
// "30 FPS", but 0.4 gives "0 FPS". The unit brings its own leading space.
QString figure(double value, const char* unit) {
    return value == 0 ? QStringLiteral("-")
                      : QString::number(std::round(value), 'f', 0) + QLatin1String(unit);
}
QLabel* guideLine(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // The braces hold sizes for setScaledStyle; a plain setStyleSheet could not read them.
    setScaledStyle(label, QStringLiteral("font-size: {12}; color: #44474F;"));
    return label;
}
}  // namespace

CaptureSidePanel::CaptureSidePanel(DesktopCapturePageState& state, WindowManager& windows, QWidget* parent)
    : QWidget(parent), m_state(state), m_windows(windows) {
    setObjectName(QStringLiteral("sidePanel"));
    setFixedWidth(kWidth);
    // A QWidget subclass paints a style sheet background only with this attribute. The selector by
    // object name keeps the colour off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#sidePanel { background: #F4F6FB; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea;
    // The content follows the viewport's width, so long labels wrap and no horizontal bar is
    // needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sideContent"));
    content->setStyleSheet(QStringLiteral("QWidget#sideContent { background: #F4F6FB; }"));
    auto* column = new QVBoxLayout(content);
    setScaledSpacing(column, QMargins(14, 6, 14, 12), 8);

    column->addWidget(new SectionTitle(QStringLiteral("拍照模式")));
    m_freeCard =
        new ModeCard(LineIcon::Camera, QStringLiteral("立即拍照"), QColor::fromRgba(kFreeAccent));
    m_freeCard->setSubtitle(QStringLiteral("无需名单，合格后自动拍摄"));
    // The card is not marked as selected here; buildSubjectCard does that from the state's
    // subject.
    connect(m_freeCard, &ModeCard::clicked, this, [this] { m_state.switchToFree(); });
    column->addWidget(m_freeCard);
    m_rosterCard = new ModeCard(LineIcon::CameraGroup, QStringLiteral("名单拍照"),
                                QColor::fromRgba(kRosterAccent));
    // The click handler cannot wait for the picker, so the coroutine is started and left to run by
    // itself.
    connect(m_rosterCard, &ModeCard::clicked, this,
            [this] { startDetached(openRosterPicker(), QStringLiteral("roster picker")); });
    column->addWidget(m_rosterCard);

    m_subjectCard = new QWidget;
    m_subjectCard->setObjectName(QStringLiteral("subjectCard"));
    m_subjectCard->setAttribute(Qt::WA_StyledBackground);
    m_subjectCard->setStyleSheet(
        QStringLiteral("QWidget#subjectCard { background: white; border: 1px solid #0F9D58;"
                       " border-radius: 10px; }"));
    auto* subject = new QVBoxLayout(m_subjectCard);
    setScaledSpacing(subject, QMargins(14, 10, 14, 10), 2);
    m_subjectSeq = new QLabel;
    setScaledStyle(m_subjectSeq,
        QStringLiteral("font-size: {12}; font-weight: bold; color: #0F9D58; border: none;"));
    m_subjectName = new QLabel;
    setScaledStyle(m_subjectName,
        QStringLiteral("font-size: {22}; font-weight: bold; color: #1B1B1F; border: none;"));
    subject->addWidget(m_subjectSeq);
    subject->addWidget(m_subjectName);
    column->addWidget(m_subjectCard);
    m_speechUnavailable = new QLabel(QStringLiteral("语音不可用"));
    m_speechUnavailable->setObjectName(QStringLiteral("speechUnavailable"));
    m_speechUnavailable->setToolTip(QStringLiteral("语音叫号听不到：照常拍照，请口头叫号"));
    setScaledStyle(m_speechUnavailable,
        QStringLiteral("font-size: {13}; font-weight: bold; color: #B26A00; background: #FFF4E0;"
                       " border-radius: {8}; padding: {6} {10};"));
    column->addWidget(m_speechUnavailable);

    column->addWidget(new SectionTitle(QStringLiteral("排版 · 打印 · 导出")));
    column->addWidget(new PanelButton(LineIcon::Grid, QStringLiteral("排版打印证件照"),
                                      [this] { openPrintLayout(); }));
    column->addWidget(new PanelButton(LineIcon::OpenFolder, QStringLiteral("打开保存文件夹"),
                                      [this] { openSaveFolder(); }));

    column->addWidget(new SectionTitle(QStringLiteral("拍照设置")));
    m_switchCamera = new PanelButton(LineIcon::CameraSwitch, QStringLiteral("切换摄像头"),
                                     [this] { m_state.switchDevice(); });
    column->addWidget(m_switchCamera);
    // buildStats addresses these rows by position, 0 to 5. A row added, removed or moved here
    // needs the same change there.
    const QList<QPair<LineIcon, QString>> rows{
        {LineIcon::VideoCamera, QStringLiteral("采集分辨率")},
        {LineIcon::Monitor, QStringLiteral("预览分辨率")},
        {LineIcon::Speedometer, QStringLiteral("实时帧率")},
        {LineIcon::Bolt, QStringLiteral("审查耗时")},
        {LineIcon::Camera, QStringLiteral("本次拍摄")},
        {LineIcon::Box, QStringLiteral("文件夹累计")}};
    for (const auto& [icon, label] : rows) {
        auto* row = new SideInfoRow(icon, label);
        m_stats.append(row);
        column->addWidget(row);
    }

    column->addWidget(new SectionTitle(QStringLiteral("说明")));
    auto* guide = new QWidget;
    guide->setObjectName(QStringLiteral("guideBox"));
    guide->setAttribute(Qt::WA_StyledBackground);
    guide->setStyleSheet(
        QStringLiteral("QWidget#guideBox { background: white; border-radius: 8px; }"));
    auto* lines = new QVBoxLayout(guide);
    setScaledSpacing(lines, QMargins(12, 10, 12, 10), 4);
    lines->addWidget(guideLine(QStringLiteral("1. 坐到镜头前，面部居中入镜")));
    lines->addWidget(guideLine(QStringLiteral("2. 头部端正、双眼水平、光线均匀")));
    lines->addWidget(guideLine(QStringLiteral("3. 连续合格约 0.4 秒自动拍摄，无需点击")));
    // Left empty here; buildGuideText fills it according to the mode, first through
    // buildSubjectCard below.
    m_lastGuideLine = guideLine(QString());
    lines->addWidget(m_lastGuideLine);
    // The folder is read once, while the panel is built; this label is not refreshed later.
    auto* folder = new QLabel(QStringLiteral("照片保存：") +
                              QDir::toNativeSeparators(m_state.photoFolder()));
    folder->setObjectName(QStringLiteral("saveFolder"));
    folder->setWordWrap(true);
    setScaledStyle(folder, QStringLiteral("font-size: {11}; color: #9A9DA8;"));
    lines->addWidget(folder);
    column->addWidget(guide);
    // Takes up the spare height, so the sections stay packed at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* foot = new QLabel(QStringLiteral("遇到问题请及时反馈，我们将尽快恢复及更新！"));
    foot->setAlignment(Qt::AlignCenter);
    foot->setWordWrap(true);
    setScaledStyle(foot, QStringLiteral("font-size: {11}; color: #9A9DA8; padding: {6} {10};"));
    // Outside the scroll area, so the line stays in view however far the content is scrolled.
    outer->addWidget(foot);

    connect(&m_state, &DesktopCapturePageState::statsChanged, this, &CaptureSidePanel::buildStats);
    connect(&m_state, &DesktopCapturePageState::subjectChanged, this,
            &CaptureSidePanel::buildSubjectCard);
    connect(&m_state, &DesktopCapturePageState::devicesChanged, this,
            &CaptureSidePanel::showDevices);
    connect(&m_state, &DesktopCapturePageState::speechChanged, this, &CaptureSidePanel::showSpeech);
    // The signals tell only of later changes, so the present state is shown once by hand. The
    // stats rows must exist by now, as buildStats indexes them.
    showSpeech();
    buildStats();
    buildSubjectCard();
    showDevices();
}

// A panel up to kBaseHeight tall keeps scale 1, and one half as tall again gets 1.5.
double CaptureSidePanel::scaleFor(int panelHeight) {
    return std::max(1.0, panelHeight / double(kBaseHeight));
}

void CaptureSidePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double scale = scaleFor(height());
    // Differences under a thousandth are ignored, which spares restyling the panel for nothing.
    if (std::abs(scale - m_scale) < 1e-3)
        return;
    // Its width follows its height only, never the other way: no layout loop.
    m_scale = scale;
    // Computed from kWidth, not from the current width, so rounding does not add up over many
    // resizes. The new width can bring another resizeEvent; m_scale is already stored, so that one
    // returns early.
    setFixedWidth(int(std::lround(kWidth * scale)));
    applyPanelScale(this, scale);
}

// Also writes the roster card's subtitle, so it runs on a subject change as well as on new stats.
void CaptureSidePanel::buildStats() {
    const Stats& s = m_state.stats();
    m_stats[0]->setValue(sizeText(s.frameWidth, s.frameHeight));
    m_stats[1]->setValue(sizeText(s.previewWidth, s.previewHeight));
    m_stats[2]->setValue(figure(s.fps, " FPS"));
    m_stats[3]->setValue(figure(s.reviewMs, " ms"));
    m_stats[4]->setValue(QStringLiteral("%1 张").arg(s.shotCount));
    m_stats[5]->setValue(QStringLiteral("%1 张").arg(s.folderCount));
    // The roster's figures change with every save, which changes the stats too.
    const QList<StudentPtr> students = m_state.rosterStudents();
    if (students.isEmpty()) {
        m_rosterCard->setSubtitle(QStringLiteral("导入名单，自动编号、语音叫号"));
    } else {
        // Counted anew from the students on each call: 12 photographed of 40 reads "已拍 12 / 共 40
        // 人".
        const auto done = std::count_if(students.begin(), students.end(),
                                        [](const StudentPtr& st) { return st->photographed(); });
        m_rosterCard->setSubtitle(
            QStringLiteral("已拍 %1 / 共 %2 人").arg(done).arg(students.size()));
    }
}

void CaptureSidePanel::buildSubjectCard() {
    const StudentPtr& subject = m_state.subject();
    // No subject means free mode, so exactly one of the two cards is selected.
    m_freeCard->setSelected(!subject);
    m_rosterCard->setSelected(bool(subject));
    m_subjectCard->setVisible(bool(subject));
    // Without a subject the labels keep their old text, which the hidden card does not show.
    if (subject) {
        m_subjectSeq->setText(subject->seqPadded());
        m_subjectName->setText(subject->name);
    }
    buildGuideText();
    buildStats();
}

void CaptureSidePanel::buildGuideText() {
    m_lastGuideLine->setText(m_state.subject()
                                 ? QStringLiteral("4. 语音叫号，拍完自动切换下一位学生")
                                 : QStringLiteral("4. 拍完离开画面，自动准备下一位"));
}

void CaptureSidePanel::showSpeech() {
    m_speechUnavailable->setVisible(!m_state.speechAvailable());
}

void CaptureSidePanel::showDevices() {
    // With one camera or none there is nothing to switch to.
    m_switchCamera->setVisible(m_state.devices().size() > 1);
}

// Suspends while the roster page is open and resumes with the choice made there. The panel may be
// destroyed in the meantime, so what follows the wait has to check before touching members.
QCoro::Task<> CaptureSidePanel::openRosterPicker() {
    // No picker opens while a photo is being processed.
    if (m_state.ui().processing)
        co_return;
    NavigationStack* stack = NavigationStack::of(this);
    if (!stack)
        co_return;
    // Becomes null when the panel is destroyed. It lives in the coroutine's frame, so it can still
    // be read when `this` no longer can.
    const QPointer<CaptureSidePanel> self(this);
    const NextScreens& next = m_state.nextScreens();
    RosterSources sources = RosterSources::station(&m_state.camera(), next.rosterRecognizer());
    QCoro::Task<std::optional<RosterChoice>> picking = stack->push<RosterChoice>(
        new RosterPage(std::move(sources), next.rosterState(), m_state.photoFolder(), m_windows));
    const std::optional<RosterChoice> choice = co_await picking;
    // The order matters: m_state is reached through `this`, so `self` has to be tested before
    // disposed() is asked. Without a choice the current mode stays as it is.
    if (!choice || !self || m_state.disposed())
        co_return;
    m_state.chooseFromRoster(choice->student, choice->batch, choice->batchClass);
}

void CaptureSidePanel::openPrintLayout() {
    // Nothing is awaited here, since no result of the page is used; without a navigation stack the
    // click does nothing.
    if (NavigationStack* stack = NavigationStack::of(this))
        stack->push(new PrintLayoutPage(
            PrintLayoutPage::stationEnvironment(m_state.nextScreens().printLayout()), m_windows));
}

void CaptureSidePanel::openSaveFolder() {
    showFolder(this, m_state.photoFolder());
}

}  // namespace quorvel
