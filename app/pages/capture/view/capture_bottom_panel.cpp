#include "pages/capture/view/capture_bottom_panel.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "pages/capture/state/desktop_capture_page_state.h"
#include "widgets/busy_spinner.h"
#include "widgets/flow_layout.h"

namespace quorvel {

namespace {
const QString kGreen = QStringLiteral("#2ECC71");
const QString kAmber = QStringLiteral("#FFB300");
const QString kHoldStill = QStringLiteral("请保持不动");

// Base sizes, at a 720 px view.
constexpr double kProgressPx = 19;
constexpr double kStatusPx = 19;
constexpr double kHeadlinePx = 20;
constexpr double kHintPx = 15;
constexpr double kReasonPx = 17;
}  // namespace

CaptureBottomPanel::CaptureBottomPanel(DesktopCapturePageState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    connect(&state, &DesktopCapturePageState::uiChanged, this, &CaptureBottomPanel::rebuild);
    // A passing answer after an unchanged empty reason list (the idle state of a newly chosen
    // student) changes no `ui`, only the pass count; every judged answer ends with new stats.
    connect(&state, &DesktopCapturePageState::statsChanged, this, [this] {
        if (holdStill() != m_holdStillShown)
            rebuild();
    });
    rebuild();
}

bool CaptureBottomPanel::holdStill() const {
    const UiState& ui = m_state.ui();
    return !ui.processing && !ui.starting && ui.status.isEmpty() && !ui.waitLeave &&
           ui.reasons.isEmpty() && m_state.passCount() > 0;
}

double CaptureBottomPanel::scaleFor(int viewHeight) {
    return std::max(1.0, viewHeight / kBaseViewHeight);
}

void CaptureBottomPanel::setScale(double scale) {
    scale = std::max(1.0, scale);
    if (std::abs(scale - m_scale) < 1e-3)
        return;
    m_scale = scale;
    rebuild();
}

void CaptureBottomPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The saved line fits its type to the width it has.
    if (event->size().width() != event->oldSize().width() && m_state.ui().waitLeave)
        rebuild();
}

int CaptureBottomPanel::px(double base) const {
    return int(std::lround(base * m_scale));
}

int CaptureBottomPanel::heightForWidth(int width) const {
    return std::max(px(kBaseHeight), layout()->totalHeightForWidth(width));
}

QSize CaptureBottomPanel::sizeHint() const {
    return {400, heightForWidth(400)};
}

void CaptureBottomPanel::rebuild() {
    const UiState& ui = m_state.ui();
    m_holdStillShown = holdStill();
    const auto text = [this](const QString& content, const QString& color, double base, bool bold) {
        auto* label = new QLabel(content);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(
            QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                .arg(color)
                .arg(px(base))
                .arg(bold ? 700 : 400));
        return label;
    };

    layout()->setContentsMargins(px(16), px(40), px(16), px(18));
    delete m_content;
    m_content = new QWidget(this);
    m_content->setAttribute(Qt::WA_TranslucentBackground, true);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    // Roster mode's news for the operator ("名单全部拍摄完成", a choice waiting for the photo
    // being made) heads the panel until the next capture or choice.
    if (!ui.notice.isEmpty()) {
        QLabel* notice = text(ui.notice, QStringLiteral("white"), kHeadlinePx, true);
        notice->setObjectName(QStringLiteral("noticeLine"));
        notice->setStyleSheet(notice->styleSheet().replace(
            QStringLiteral("background: transparent;"),
            QStringLiteral("background: rgba(15, 157, 88, 220); border-radius: %1px; padding: %2px %3px;")
                .arg(px(8))
                .arg(px(4))
                .arg(px(14))));
        column->addWidget(notice);
    }
    // A photo that could not be saved is said above everything else until one is saved.
    if (!ui.saveError.isEmpty())
        column->addWidget(text(ui.saveError, kAmber, kHintPx, true));
    if (ui.processing || ui.starting) {
        auto* row = new QHBoxLayout;
        row->setSpacing(px(6));
        row->addStretch();
        if (ui.processing)
            row->addWidget(new BusySpinner(QColor(kGreen), px(20)));
        QLabel* progress = text(ui.status.isEmpty() ? QStringLiteral("准备中…") : ui.status, kGreen,
                                kProgressPx, false);
        progress->setWordWrap(false);  // one line beside the spinner, as wide as the text needs
        row->addWidget(progress);
        row->addStretch();
        column->addLayout(row);
    } else if (!ui.status.isEmpty()) {
        column->addWidget(text(ui.status, kAmber, kStatusPx, false));
    } else if (ui.waitLeave && !ui.saveError.isEmpty()) {
        column->addWidget(text(QStringLiteral("请离开座位，重新入座后再拍"), QStringLiteral("white"), kHintPx, false));
    } else if (ui.waitLeave) {
        // On a dark backing: the line sits over the student's collar, often white.
        QLabel* saved = text(QStringLiteral("✓ 已保存：") + ui.savedName.value_or(QString()),
                             kGreen, kHeadlinePx, true);
        saved->setObjectName(QStringLiteral("savedLine"));
        // One line as wide as its text on its backing; in a narrow view the type shrinks to
        // the hint's size, and a name still too long takes a second line.
        const int room = width() - 2 * px(16) - 2 * px(14);
        int typePx = px(kHeadlinePx);
        QFont font = saved->font();
        font.setBold(true);
        const auto lineWidth = [&](int size) {
            font.setPixelSize(size);
            return QFontMetrics(font).horizontalAdvance(saved->text());
        };
        while (typePx > px(kHintPx) && lineWidth(typePx) > room) --typePx;
        saved->setWordWrap(lineWidth(typePx) > room);
        saved->setStyleSheet(
            saved->styleSheet()
                .replace(QStringLiteral("font-size: %1px;").arg(px(kHeadlinePx)),
                         QStringLiteral("font-size: %1px;").arg(typePx))
                .replace(QStringLiteral("background: transparent;"),
                         QStringLiteral("background: rgba(0, 0, 0, 170); border-radius: %1px; "
                                        "padding: %2px %3px;")
                             .arg(px(8))
                             .arg(px(4))
                             .arg(px(14))));
        column->addWidget(saved, 0, Qt::AlignHCenter);
        column->addWidget(text(QStringLiteral("请下一位坐到镜头前，自动继续拍摄"),
                               QStringLiteral("white"), kHintPx, false));
    } else if (ui.reasons.isEmpty()) {
        column->addWidget(text(QStringLiteral("✓ 符合标准，准备拍摄"), kGreen, kHeadlinePx, true));
        // The last answer passed: one more and the shot is taken.
        if (holdStill())
            column->addWidget(text(kHoldStill, kGreen, kStatusPx, false));
    } else {
        auto* chips = new FlowLayout(px(8), px(8), Qt::AlignHCenter);
        for (const QString& reason : ui.reasons) {
            auto* chip = new QLabel(reason);
            chip->setStyleSheet(
                QStringLiteral("color: white; background: #E53935; border-radius: %1px;"
                               " padding: %2px %3px; font-size: %4px; font-weight: 600;")
                    .arg(px(14))
                    .arg(px(5))
                    .arg(px(14))
                    .arg(px(kReasonPx)));
            chips->addWidget(chip);
        }
        column->addLayout(chips);
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(m_content);
    m_content->show();  // now, not at the next event-loop turn: the capture may keep it busy
    emit contentChanged();
}

void CaptureBottomPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(std::min(1.0, px(40) / std::max(1.0, double(height()))), QColor(0, 0, 0, 90));
    shade.setColorAt(1, QColor(0, 0, 0, 190));
    painter.fillRect(rect(), shade);
}

}  // namespace quorvel
