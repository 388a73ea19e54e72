#include "pages/capture/view/capture_bottom_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "pages/capture/state/desktop_capture_page_state.h"
#include "widgets/busy_spinner.h"
#include "widgets/flow_layout.h"

namespace quorvel {

namespace {
const QString kGreen = QStringLiteral("#2ECC71");
const QString kAmber = QStringLiteral("#FFB300");

QLabel* text(const QString& content, const QString& color, int px, bool bold) {
    auto* label = new QLabel(content);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(color)
                             .arg(px)
                             .arg(bold ? 700 : 400));
    return label;
}

QLabel* reasonChip(const QString& reason) {
    auto* chip = new QLabel(reason);
    chip->setStyleSheet(QStringLiteral(
        "color: white; background: #E53935; border-radius: 14px; padding: 5px 14px;"
        " font-size: 17px; font-weight: 600;"));
    return chip;
}
}  // namespace

CaptureBottomPanel::CaptureBottomPanel(DesktopCapturePageState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 40, 16, 18);
    layout->addStretch();
    connect(&state, &DesktopCapturePageState::uiChanged, this, [this] { rebuild(m_state.ui()); });
    rebuild(state.ui());
}

void CaptureBottomPanel::rebuild(const UiState& ui) {
    delete m_content;
    m_content = new QWidget(this);
    m_content->setAttribute(Qt::WA_TranslucentBackground, true);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // A photo that could not be saved is said above everything else until one is saved.
    if (!ui.saveError.isEmpty())
        column->addWidget(text(ui.saveError, kAmber, 15, true));
    if (ui.processing || ui.starting) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        if (ui.processing)
            row->addWidget(new BusySpinner(QColor(kGreen), 20));
        QLabel* progress = text(ui.status.isEmpty() ? QStringLiteral("准备中…") : ui.status, kGreen, 19, false);
        progress->setWordWrap(false);  // one line beside the spinner, as wide as the text needs
        row->addWidget(progress);
        row->addStretch();
        column->addLayout(row);
    } else if (!ui.status.isEmpty()) {
        column->addWidget(text(ui.status, kAmber, 19, false));
    } else if (ui.waitLeave && !ui.saveError.isEmpty()) {
        column->addWidget(text(QStringLiteral("请离开座位，重新入座后再拍"), QStringLiteral("white"), 15, false));
    } else if (ui.waitLeave) {
        column->addWidget(text(QStringLiteral("✓ 已保存：") + ui.savedName.value_or(QString()), kGreen, 20, true));
        column->addWidget(text(QStringLiteral("请下一位坐到镜头前，自动继续拍摄"), QStringLiteral("white"), 15, false));
    } else if (ui.reasons.isEmpty()) {
        column->addWidget(text(QStringLiteral("✓ 符合标准，准备拍摄"), kGreen, 20, true));
    } else {
        auto* chips = new FlowLayout(8, 8, Qt::AlignHCenter);
        for (const QString& reason : ui.reasons)
            chips->addWidget(reasonChip(reason));
        column->addLayout(chips);
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(m_content);
    m_content->show();  // now, not at the next event-loop turn: the capture may keep it busy
}

void CaptureBottomPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 190));
    painter.fillRect(rect(), shade);
}

}  // namespace quorvel
