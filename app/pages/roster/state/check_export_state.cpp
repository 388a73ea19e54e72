/*
 * Runs the roster's two file exports on the thread pool and reports progress through one busy
 * flag. Both exports copy the students and fix the date first, then hand run() a closure that
 * works on those copies alone. run() sets the flag, waits for the worker, clears the flag, opens
 * the folder on success and passes the result or the error on to the caller.
 */
#include "pages/roster/state/check_export_state.h"

#include <QDir>
#include <QPointer>
#include <exception>
#include <optional>
#include <stdexcept>

#include "class_sheet/check_files.h"
#include "core/off_thread.h"
#include "pages/roster/state/roster_page_state.h"
#include "platform/open_folder.h"
#include "roster/class_code_text.h"

namespace quorvel {

CheckExportState::CheckExportState(const RosterPageState& roster, QString photoFolder,
                                   FolderOpener openFolder, QObject* parent)
    : QObject(parent),
      m_roster(roster),
      m_folder(checkFolder(photoFolder)),
      m_open(std::move(openFolder)) {
    // The roster state also signals a new search text or filter, on which chosenClass() depends.
    connect(&roster, &RosterPageState::changed, this, &CheckExportState::changed);
}

CheckExportState::FolderOpener CheckExportState::stationOpener() {
    return [](const QString& folder) { openFolder(folder); };
}

QStringList CheckExportState::classCodes() const {
    return classCodesOf(copiesOf(m_roster.students()));
}

QString CheckExportState::chosenClass() const { return m_roster.batchClass(); }

QString CheckExportState::classLabel(const QString& classCode) { return className(classCode); }

void CheckExportState::setBusy(bool busy) {
    m_busy = busy;
    emit changed();
}

template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> CheckExportState::run(Work work) {
    using Result = std::invoke_result_t<Work>;
    // This object can be destroyed while the coroutine is suspended, so after the co_await its
    // members are touched only once this pointer has been checked.
    const QPointer<CheckExportState> self(this);
    setBusy(true);
    std::optional<Result> result;
    QString failure;
    try {
        QCoro::Task<Result> running = runOffThread(std::move(work));
        result = co_await running;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The screen may have closed meanwhile: then nobody waits for the folder.
    if (self) {
        setBusy(false);
        if (result)
            m_open(m_folder);
    }
    // Thrown whether or not the object still exists, and only after the busy flag is cleared, so
    // the controls are enabled again when the caller sees the error.
    if (!result)
        throw std::runtime_error(failure.toStdString());
    co_return std::move(*result);
}

QCoro::Task<QString> CheckExportState::exportClassSheet(QString classCode) {
    const QList<Student> roster = copiesOf(m_roster.students());
    const QDate today = QDate::currentDate();
    const QString path = QDir(m_folder).filePath(classSheetFileName(classCode, today));
    QCoro::Task<QString> writing =
        run([=] { return writeClassSheet(path, roster, classCode, today).path; });
    co_return co_await writing;
}

QCoro::Task<QStringList> CheckExportState::exportStatus() {
    const QList<Student> roster = copiesOf(m_roster.students());
    const QDate today = QDate::currentDate();
    const QDir folder(m_folder);
    QCoro::Task<QStringList> writing = run([=] {
        QStringList files;
        // The paths come back in this order, .xlsx first; if either write throws, no list is
        // returned and run() leaves the folder unopened.
        for (const QString& extension : {QStringLiteral("xlsx"), QStringLiteral("csv")})
            files << writeStatusList(folder.filePath(statusFileName(today, extension)), roster).path;
        return files;
    });
    co_return co_await writing;
}

}  // namespace quorvel
