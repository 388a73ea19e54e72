#pragma once
// Fakes at the roster screens' edges: an image picker that hands over a set path (or
// cancels), a recognizer that answers with a set result (when told, only once released), a
// class-list file chooser, and a navigation stack to push the
// screens on; plus helpers to find what the screens show (transient messages, dialogs).
#include <qcoro/qcorofuture.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPromise>
#include <QTest>
#include <memory>
#include <optional>

#include "toast_text.h"
#include "widgets/navigation_stack.h"
#include "pages/roster_review/view/roster_sources.h"
#include "widgets/modal_overlay.h"
#include "widgets/toast.h"

namespace quorvel::test {

struct FakeRosterSources {
    std::optional<QString> picked = QStringLiteral("/tmp/page.jpg");
    OcrRosterResult result;
    QList<ImageSource> asked;
    QStringList recognized;
    std::optional<QString> spreadsheet;  // the class-list file chosen, nothing: cancelled
    // While set, recognition answers only once the promise is finished.
    std::shared_ptr<QPromise<void>> hold;

    RosterSources sources() {
        return {[this](ImageSource source, QWidget*) -> QCoro::Task<std::optional<QString>> {
                    asked << source;
                    // A copy: QCoro's return_value moves from what it is given.
                    co_return std::optional<QString>(picked);
                },
                [this](QString path) -> QCoro::Task<OcrRosterResult> {
                    recognized << path;
                    if (hold) {
                        QFuture<void> released = hold->future();
                        co_await released;
                    }
                    co_return OcrRosterResult(result);
                },
                [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
                    co_return std::optional<QString>(spreadsheet);
                }};
    }
};

// A window with a home screen at the bottom of its stack.
struct StackWindow {
    NavigationStack stack;
    StackWindow() {
        stack.push(new QWidget);
        stack.resize(900, 700);
        stack.show();
    }
};

// The button of a widget tree with that text (or accessible name), or null.
inline QAbstractButton* buttonNamed(QWidget* root, const QString& text) {
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if ((b->text() == text || b->accessibleName() == text) && b->isVisible())
            return b;
    return nullptr;
}

// Types text into the focused-to-be widget one character at a time, as a keyboard or an input
// method would (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget* widget, const QString& text) {
    widget->setFocus();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Whether the busy dialog of recognition over the screen's window is gone (closed, perhaps not
// yet deleted).
inline bool busyDialogGone(QWidget* screen) {
    auto* busy = screen->window()->findChild<ModalOverlay*>(QStringLiteral("ocrProgress"));
    return !busy || !busy->isVisible();
}

// The in-window dialog or sheet showing in any window, the one opened last when several are;
// null when none. Its accessible name is its title.
inline ModalOverlay* openDialog() {
    ModalOverlay* top = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        for (ModalOverlay* overlay : window->findChildren<ModalOverlay*>())
            if (overlay->isVisible())
                top = overlay;
    return top;
}

// The file dialog on top, when there is one.
inline QFileDialog* openFileDialog() {
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

// Every text the dialog's labels show, joined by line breaks.
inline QString dialogText(QWidget* dialog) {
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    return texts.join('\n');
}

}  // namespace quorvel::test
