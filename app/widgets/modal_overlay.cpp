#include "widgets/modal_overlay.h"

#include <qcoro/qcorosignal.h>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/app_title_bar.h"

namespace quorvel {

namespace {
constexpr int kCardMinWidth = 360;
constexpr int kCardMaxWidth = 560;
}  // namespace

ModalOverlay::ModalOverlay(QWidget* anchor, const QString& title, Dismissal dismissal,
                           Placement placement)
    : QWidget(anchor->window()), m_dismissal(dismissal), m_card(new QFrame(this)) {
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    m_card->setObjectName(QStringLiteral("modalCard"));
    m_card->setAccessibleName(title);
    const bool bottom = placement == Placement::Bottom;
    m_card->setStyleSheet(
        bottom
            ? QStringLiteral("QFrame#modalCard { background: white; border-top-left-radius: 16px;"
                             " border-top-right-radius: 16px; }")
            : QStringLiteral("QFrame#modalCard { background: white; border-radius: 20px; }"));
    if (!bottom) {
        m_card->setMinimumWidth(kCardMinWidth);
        m_card->setMaximumWidth(kCardMaxWidth);
    }
    auto* shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    m_card->setGraphicsEffect(shadow);
    m_content = new QVBoxLayout(m_card);
    m_content->setContentsMargins(24, 24, 24, 20);
    m_content->setSpacing(0);

    if (bottom) {
        // Across the whole width, as tall as its content, on the bottom edge.
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, kMargin, 0, 0);
        column->addStretch(1);
        column->addWidget(m_card);
    } else {
        auto* centre = new QHBoxLayout(this);
        centre->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
        centre->addWidget(m_card, 0, Qt::AlignCenter);
    }
    parentWidget()->installEventFilter(this);
    cover();
}

void ModalOverlay::cover() {
    QRect area = parentWidget()->rect();
    if (m_titleBarFree) {
        for (const AppTitleBar* bar : parentWidget()->findChildren<AppTitleBar*>())
            if (bar->isVisible() && bar->mapTo(parentWidget(), QPoint(0, 0)).y() == 0)
                area.setTop(bar->height());
    }
    setGeometry(area);
}

void ModalOverlay::open() {
    cover();
    show();
    raise();
    // The first control of the card takes the keyboard; without one the overlay does.
    if (!focusNextPrevChild(true))
        setFocus(Qt::PopupFocusReason);
}

void ModalOverlay::close(bool accepted) {
    // The flag is set before the signal goes out, so a slot of finished() that calls close() again
    // returns here.
    if (m_closed)
        return;
    m_closed = true;
    hide();
    emit finished(accepted);
    // Deferred because close() can run inside the overlay's own mouse or key handler, which still
    // uses the object afterwards.
    deleteLater();
}

QCoro::Task<bool> ModalOverlay::answer() {
    open();
    // The awaiter resumes through a queued call on the overlay, which is delivered before the
    // overlay's deferred deletion. A named local: GCC 12 mishandles temporaries inside
    // co_await expressions.
    auto closed = qCoro(this, &ModalOverlay::finished);
    co_return co_await closed;
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        cover();
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 120));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    // Presses on the card's own background end here too; only those outside it dismiss.
    if (m_dismissal.outsideClick && !m_card->geometry().contains(event->position().toPoint()))
        close(false);
    event->accept();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_dismissal.escape)
        close(false);
    // Enter presses the card's default button, as in a dialog of the system's own.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        for (QPushButton* button : m_card->findChildren<QPushButton*>())
            if (button->isDefault() && button->isVisibleTo(this) && button->isEnabled()) {
                button->click();
                break;
            }
    event->accept();  // nothing reaches the page underneath
}

// Replaces Qt's Tab handling, which would walk on into the widgets under the scrim. The order is
// that of the card's object tree, so setTabOrder() has no effect here.
bool ModalOverlay::focusNextPrevChild(bool next) {
    QList<QWidget*> chain;
    for (QWidget* w : m_card->findChildren<QWidget*>())
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
    if (chain.isEmpty())
        return false;
    const qsizetype at = chain.indexOf(focusWidget());
    const qsizetype step = next ? 1 : -1;
    // Adding the size keeps the remainder from going negative: with three controls, Shift+Tab on
    // the first gives (0 - 1 + 3) % 3 = 2, and Tab on the last gives (2 + 1) % 3 = 0. When none of
    // them has the focus, the first is taken in either direction.
    const qsizetype target = at < 0 ? 0 : (at + step + chain.size()) % chain.size();
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace quorvel
