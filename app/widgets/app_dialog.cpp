/*
 * Builds a modal dialog from a title, the caller's widgets and a row of buttons, and turns the
 * button pressed into an awaited result. A click stores its answer and closes the overlay, which
 * lets ask() continue and return what was stored.
 */
#include "widgets/app_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/dialog_parts.h"

namespace quorvel {

AppDialog::AppDialog(QWidget* anchor, const QString& title)
    : ModalOverlay(anchor, title, Dismissal{.outsideClick = true, .escape = true}) {
    content()->setSpacing(14);
    content()->addWidget(dialogTitle(title));
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(8);
    // The leading stretch takes the spare width, so buttons added later line up at the right.
    m_buttons->addStretch(1);
    content()->addLayout(m_buttons);
}

void AppDialog::addContent(QWidget* widget) {
    // Content goes above the row of buttons, which stays last.
    content()->insertWidget(content()->count() - 1, widget);
}

QPushButton* AppDialog::addButton(const QString& text, int answer) {
    QPushButton* button = textButton(text);
    connect(button, &QPushButton::clicked, this, [this, answer] {
        // Stored before close(), so the value is in place when ask() resumes.
        m_answer = answer;
        close(true);
    });
    m_buttons->addWidget(button);
    return button;
}

QCoro::Task<std::optional<int>> AppDialog::ask() {
    QCoro::Task<bool> closing = answer();
    // The bool is ignored: m_answer stays empty unless a button set it.
    co_await closing;
    co_return std::optional<int>(m_answer);  // a copy: QCoro's return_value moves from it
}

QCoro::Task<> AppDialog::inform(QWidget* anchor, const QString& title, QWidget* content) {
    auto* dialog = new AppDialog(anchor, title);
    dialog->addContent(content);
    dialog->addButton(QStringLiteral("确定"), 0);
    QCoro::Task<std::optional<int>> asked = dialog->ask();
    co_await asked;
}

}  // namespace quorvel
