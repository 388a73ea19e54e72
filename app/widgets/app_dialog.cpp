#include "widgets/app_dialog.h"

#include <qcoro/qcorosignal.h>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

AppDialog::AppDialog(QWidget* parent, const QString& title) : QDialog(parent) {
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    auto* heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    layout->addWidget(heading);
    m_content = new QVBoxLayout;
    m_content->setSpacing(10);
    layout->addLayout(m_content, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    layout->addLayout(m_buttons);
}

void AppDialog::addContent(QWidget* content) {
    m_content->addWidget(content);
}

QPushButton* AppDialog::addButton(const QString& text, int answer) {
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: palette(link); font-size: 14px; padding: 6px 14px; border: none; }"
        "QPushButton:hover { background: rgba(45, 108, 223, 0.08); border-radius: 6px; }"));
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    m_buttons->addWidget(button);
    return button;
}

QCoro::Task<int> AppDialog::ask() {
    open();
    // The awaiter resumes through a queued call on the dialog, so the dialog must outlive its
    // finished signal: it goes afterwards, not on close. A named local: GCC 12 mishandles
    // temporaries inside co_await expressions.
    auto closed = qCoro(this, &QDialog::finished);
    const int answer = co_await closed;
    deleteLater();
    co_return answer;
}

QCoro::Task<> AppDialog::inform(QWidget* parent, const QString& title, QWidget* content) {
    auto* dialog = new AppDialog(parent, title);
    dialog->addContent(content);
    dialog->addButton(QStringLiteral("确定"), QDialog::Accepted);
    QCoro::Task<int> asked = dialog->ask();
    co_await asked;
}

QWidget* AppDialog::textContent(const QString& text, int pixelSize, const QString& colour) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(
        QStringLiteral("font-size: %1px;%2")
            .arg(pixelSize)
            .arg(colour.isEmpty() ? QString() : QStringLiteral(" color: %1;").arg(colour)));
    return label;
}

}  // namespace quorvel
