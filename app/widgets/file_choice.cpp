/*
 * Shows a file dialog and suspends the calling coroutine until it closes, then returns the path or
 * nothing.
 */
#include "widgets/file_choice.h"

#include <qcoro/qcorosignal.h>
#include <QFileDialog>

namespace quorvel {

QCoro::Task<std::optional<QString>> chooseExistingFile(QWidget* parent, QString title,
                                                       QString folder, QString filter) {
    auto* dialog = new QFileDialog(parent, title, folder, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Lives in the coroutine frame, so the reference captured below stays valid while the
    // coroutine is suspended.
    QString chosen;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [&chosen](const QString& file) { chosen = file; });
    dialog->open();
    // A named local: GCC 12 mishandles temporaries inside co_await expressions.
    auto closed = qCoro(dialog, &QDialog::finished);
    const int answer = co_await closed;
    // Deletion waits for the event loop, since the coroutine may resume while the dialog is still
    // emitting finished.
    dialog->deleteLater();
    if (answer != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen;
}

}  // namespace quorvel
