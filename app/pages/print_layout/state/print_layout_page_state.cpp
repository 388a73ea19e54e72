/*
 * Turns the ticked photos into composed sheets and hands these to the preview, the printer and the
 * export folder. A change of ticks, size or paper restarts a short timer; when it runs out,
 * compose draws all sheets off the thread, and only the newest request may fill m_sheets, which
 * printing and exporting then copy. The coroutines test an AliveGuard after their work off the
 * thread, before they store or emit a result. Changed choices are saved through a second timer,
 * and dispose saves at once what is still waiting there.
 */
#include "pages/print_layout/state/print_layout_page_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <stdexcept>

#include "pages/print_layout/state/compose_page.h"
#include "pages/print_layout/state/out_name.h"
#include "pages/print_layout/state/photo_listing.h"
#include "pages/print_layout/state/sheet_grid.h"
#include "core/app_config.h"
#include "core/atomic_file.h"
#include "export/export_presets.h"
#include "core/background_pool.h"
#include "core/off_thread.h"
#include "platform/open_folder.h"
#include "platform/own_files.h"
#include "core/paths.h"
#include "core/tasks.h"
#include "roster/roster_service.h"
#include "storage/storage_service.h"

namespace quorvel {

namespace {

// print() builds its temporary names from this prefix, and initState finds leftovers by the
// pattern made from it, so the two must stay in step.
const QString kSheetPrefix = QStringLiteral("Quorvel_排版_");
const QString kSheetPattern = kSheetPrefix + QStringLiteral("*.jpg");

// The messages thrown here are made with toStdString, which gives UTF-8, so they are read back as
// UTF-8.
QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The sheet written whole to path; the file system's own text comes after ours.
void writeSheet(const QString& path, const QByteArray& sheet) {
    try {
        writeFileAtomically(path, sheet);
    } catch (const std::exception& e) {
        // Both values go into one arg call, so a path that itself holds "%2" is not taken for a
        // placeholder.
        throw std::runtime_error(
            QStringLiteral("无法写入 %1（%2）").arg(path, errorText(e)).toStdString());
    }
}

}  // namespace

// The folder is read once, here, while the roster is asked anew on each call. The roster is held
// by reference and must outlive the environment.
PrintLayoutEnvironment PrintLayoutEnvironment::station(const StorageService& storage, const RosterService& roster) {
    PrintLayoutEnvironment env;
    env.photoFolder = storage.folder();
    env.tempFolder = quorvel::tempFolder();
    env.openFolder = [](QString folder) { quorvel::openFolder(folder); };
    env.now = [] { return QDateTime::currentDateTime(); };
    env.roster = [&roster] { return roster.students(); };
    env.recall = [] { return readPrintChoices(AppConfig::filePath()); };
    env.remember = printChoicesWriter(AppConfig::filePath());
    return env;
}

PrintLayoutPageState::PrintLayoutPageState(PrintLayoutEnvironment environment, QObject* parent)
    : QObject(parent),
      m_env(std::move(environment)),
      m_spec(&specs().front()),
      m_paper(&papers().front()) {
    // Single shot, and started again by every change: a quick run of ticks leads to one
    // composition, after the last of them.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this,
            [this] { startDetached(compose(), QStringLiteral("sheet composition")); });
    m_rememberTimer.setSingleShot(true);
    m_rememberTimer.setInterval(kRememberMs);
    connect(&m_rememberTimer, &QTimer::timeout, this, [this] { m_env.remember(choices()); });
    // Both signals lead to saving, so code that emits them without a real change has to stop the
    // timer afterwards, as initState does.
    connect(this, &PrintLayoutPageState::selectionChanged, this, &PrintLayoutPageState::rememberChoices);
    connect(this, &PrintLayoutPageState::sizeChanged, this, &PrintLayoutPageState::rememberChoices);
}

PrintLayoutPageState::~PrintLayoutPageState() { dispose(); }

// The qualified name is needed: inside the class the member of the same name hides the free
// function.
int PrintLayoutPageState::cols() const { return quorvel::cols(*m_paper, *m_spec); }
int PrintLayoutPageState::rows() const { return quorvel::rows(*m_paper, *m_spec); }
int PrintLayoutPageState::perPage() const { return quorvel::perPage(*m_paper, *m_spec); }

QString PrintLayoutPageState::infoLine() const {
    // Also protects the division below from a page that holds nothing.
    if (perPage() < 1)
        return QStringLiteral("当前规格超出相纸尺寸，无法排版");
    QString line = QStringLiteral("每页 %1 列 × %2 行 = %3 张 · 已选 %4 张")
                       .arg(cols())
                       .arg(rows())
                       .arg(perPage())
                       .arg(m_selected.size());
    // Rounds up: 9 photos at 8 per page give (9 + 8 - 1) / 8 = 2 sheets.
    const qsizetype sheets = (m_selected.size() + perPage() - 1) / perPage();
    if (sheets > 1)
        line += QStringLiteral(" · 共 %1 张相纸").arg(sheets);
    return line;
}

std::optional<QByteArray> PrintLayoutPageState::sheet() const {
    if (m_sheets.isEmpty())
        return std::nullopt;
    // The index needs no check here, as showSheet and compose keep it within the list.
    return m_sheets[m_sheetIndex];
}

void PrintLayoutPageState::showSheet(int index) {
    // With no sheets the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; max makes it 0.
    index = std::clamp(index, 0, std::max(0, sheetCount() - 1));
    if (index == m_sheetIndex)
        return;
    m_sheetIndex = index;
    emit previewChanged();
}

QString PrintLayoutPageState::sheetLine() const {
    return QStringLiteral("第 %1/%2 张").arg(m_sheetIndex + 1).arg(sheetCount());
}

QString PrintLayoutPageState::photoDir(const QString& sub) const {
    if (sub.isEmpty())
        return m_env.photoFolder;
    return m_env.photoFolder + QDir::separator() + sub;
}

// Follows the order of the listing, not of ticking. With nothing ticked, all listed photos are
// offered.
QStringList PrintLayoutPageState::standardExportPhotos() const {
    QStringList ticked;
    for (const QString& path : m_files)
        if (m_selected.contains(path))
            ticked << path;
    return ticked.isEmpty() ? m_files : ticked;
}

StandardExportEnvironment PrintLayoutPageState::standardExportEnvironment() {
    // The callback holds this state by pointer, so the environment's user must not call it after
    // the state is gone.
    return {photoDir(QStringLiteral("排版")), m_env.roster, m_env.openFolder, m_env.now, m_presetId,
            [this](QString id) {
                m_presetId = id;
                rememberChoices();
            }};
}

PrintChoices PrintLayoutPageState::choices() const {
    QStringList ticked;
    for (const QString& path : m_selected) ticked << QFileInfo(path).fileName();
    // Until the first listing, m_selected does not yet hold the remembered ticks. Passing on the
    // recalled ones keeps an early change of size from overwriting them with an empty list.
    return {m_spec->shortName(), m_paper->shortName(), m_presetId,
            m_listed ? ticked : m_recalled.ticked};
}

void PrintLayoutPageState::rememberChoices() {
    // After dispose has saved for the last time, no late signal may start the timer again.
    if (!m_disposed)
        m_rememberTimer.start();
}

// Restores the remembered choices before anything is listed. A name that matches no entry leaves
// the first spec or paper in place, and an unknown preset is ignored.
void PrintLayoutPageState::initState() {
    m_recalled = m_env.recall();
    for (const Spec& entry : specs())
        if (entry.shortName() == m_recalled.spec)
            m_spec = &entry;
    for (const Paper& entry : papers())
        if (entry.shortName() == m_recalled.paper)
            m_paper = &entry;
    if (presetById(m_recalled.preset))
        m_presetId = m_recalled.preset;
    emit sizeChanged();
    // The signal just emitted started the timer through the constructor's connection.
    m_rememberTimer.stop();  // nothing has changed yet
    // Sheets are removed once sent; what a crash left behind goes now.
    for (const QFileInfo& sheet : ownEntries(m_env.tempFolder, kSheetPattern, QDir::Files))
        QFile::remove(sheet.absoluteFilePath());
    m_printers = m_env.printers();
    // Falls back from the default printer to the first one, and to an empty name when there is
    // none, which print() reports to the operator.
    m_printer = m_printers.names.contains(m_printers.defaultName) ? m_printers.defaultName
                                                                   : m_printers.names.value(0);
    emit printChanged();
    startDetached(loadFiles(), QStringLiteral("print photo listing"));
}

void PrintLayoutPageState::dispose() {
    if (m_disposed)
        return;
    // Set first, so that nothing below or later can start the timers again. The destructor calls
    // this as well, and a second call does nothing.
    m_disposed = true;
    m_debounce.stop();
    if (m_rememberTimer.isActive()) {
        m_rememberTimer.stop();
        // The delay has not run out, so the latest change would be lost unless it is written now.
        m_env.remember(choices());
    }
}

QCoro::Task<> PrintLayoutPageState::loadFiles() {
    const AliveGuard guard(this);
    const QString folder = photoDir();
    QStringList listed;
    try {
        QCoro::Task<QStringList> listing = runOffThread([folder] { return listPhotos(folder); });
        listed = co_await listing;
    } catch (const std::exception&) {
        // Listing is a convenience: a folder that cannot be read offers no photos.
    }
    if (!guard.alive())
        co_return;
    m_files = std::move(listed);
    // Remembered ticks are applied at the first listing only; later listings keep the ticks the
    // operator has made since.
    if (!m_listed) {
        // The remembered ticks of photos that are gone are dropped, from the file too.
        m_listed = true;
        // Ticks are remembered by file name but selected by full path, so this maps one to the
        // other. A name without a photo yields an empty path and is skipped.
        QHash<QString, QString> byName;
        for (const QString& path : std::as_const(m_files)) byName.insert(QFileInfo(path).fileName(), path);
        for (const QString& name : std::as_const(m_recalled.ticked)) {
            const QString path = byName.value(name);
            if (!path.isEmpty() && !m_selected.contains(path))
                m_selected << path;
        }
    }
    // Must follow the assignment of m_files: on a later listing this drops the ticks of photos
    // that have disappeared.
    m_selected.removeIf([this](const QString& path) { return !m_files.contains(path); });
    emit filesChanged();
    emit selectionChanged();
    scheduleCompose();
}

void PrintLayoutPageState::toggle(const QString& path) {
    // removeOne reports whether the path was ticked. A new tick goes to the end, so the list keeps
    // the order of ticking.
    if (!m_selected.removeOne(path))
        m_selected.append(path);
    emit selectionChanged();
    scheduleCompose();
}

void PrintLayoutPageState::selectAll() {
    // Only missing paths are appended, so photos ticked before keep their place in the order.
    for (const QString& path : std::as_const(m_files))
        if (!m_selected.contains(path))
            m_selected.append(path);
    emit selectionChanged();
    scheduleCompose();
}

void PrintLayoutPageState::selectNone() {
    m_selected.clear();
    emit selectionChanged();
    scheduleCompose();
}

void PrintLayoutPageState::setSpec(const Spec& entry) {
    // Keeps the address, not a copy: the entry must outlive this state, as those of specs() do in
    // the constructor.
    m_spec = &entry;
    emit sizeChanged();
    scheduleCompose();
}

void PrintLayoutPageState::setPaper(const Paper& entry) {
    m_paper = &entry;
    emit sizeChanged();
    scheduleCompose();
}

void PrintLayoutPageState::scheduleCompose() {
    if (!m_disposed)
        m_debounce.start();
}

QCoro::Task<> PrintLayoutPageState::compose() {
    const AliveGuard guard(this);
    // Collected along m_files, so photos land on the sheets in listing order, however they were
    // ticked.
    QStringList work;
    for (const QString& path : std::as_const(m_files))
        if (m_selected.contains(path))
            work << path;
    // Every request is newer than any composition still running: their results are dropped.
    const quint64 generation = ++m_generation;
    // Nothing to draw, so the result is set at once. The generation has already been raised, so a
    // run still under way cannot bring its sheets back.
    if (work.isEmpty()) {
        if (m_disposed)
            co_return;
        m_sheets.clear();
        m_sheetIndex = 0;
        m_error.reset();
        m_busy = false;  // nothing that still counts is running
        emit previewChanged();
        co_return;
    }
    m_busy = true;
    m_error.reset();
    // The former sheets are still in m_sheets here and stay visible until the new ones arrive.
    emit previewChanged();
    // Copies for the worker, as the operator may choose another paper or size while it draws.
    const Paper paper = *m_paper;
    const Spec spec = *m_spec;
    try {
        // The capture screen underneath keeps its frame rate: sheets get the spare CPU.
        QCoro::Task<QList<QByteArray>> drawing = runOffThread(
            [work, paper, spec] { return composeSheets(work, paper, spec); }, &backgroundPool());
        QList<QByteArray> sheets = co_await drawing;
        // The guard has to come first: m_generation is a member and must not be read once the
        // state is gone.
        if (!guard.alive() || generation != m_generation)
            co_return;
        m_sheets = std::move(sheets);
        // The operator stays on the sheet looked at, as far as there still is one.
        m_sheetIndex = std::min(m_sheetIndex, sheetCount() - 1);
        m_busy = false;
    } catch (const std::exception& e) {
        // A failure that is out of date is dropped too, or it would clear the sheets of a newer
        // request.
        if (!guard.alive() || generation != m_generation)
            co_return;
        m_busy = false;
        m_sheets.clear();  // the sheets shown before are not what is ticked now
        m_sheetIndex = 0;
        m_error = QStringLiteral("排版失败：") + errorText(e);
    }
    emit previewChanged();
}

void PrintLayoutPageState::setPrinter(const QString& name) {
    // A name outside the list is ignored, so m_printer is either empty or one of the known
    // printers.
    if (!m_printers.names.contains(name) || name == m_printer)
        return;
    m_printer = name;
    emit printChanged();
}

void PrintLayoutPageState::setCopies(int copies) {
    // Held within 1 to 99: 0 becomes 1 and 150 becomes 99.
    copies = qBound(1, copies, 99);
    if (copies == m_copies)
        return;
    m_copies = copies;
    emit printChanged();
}

QCoro::Task<> PrintLayoutPageState::print() {
    // A second call while a job is running does nothing.
    if (!canOutput() || m_printing)
        co_return;
    if (m_printer.isEmpty()) {
        emit printResult(QStringLiteral("未找到打印机，请先在系统中添加打印机"));
        co_return;
    }
    const AliveGuard guard(this);
    m_printing = true;
    emit printChanged();
    // A copy, so a composition that finishes during the job cannot change what is printed.
    const QList<QByteArray> sheets = m_sheets;
    const QString stem = m_env.tempFolder + QDir::separator() + kSheetPrefix +
                         QString::number(m_env.now().toMSecsSinceEpoch());
    // Printer, paper and copies are fixed here; the closing message names job.printer, even if
    // another one has been chosen meanwhile.
    SheetPrintJob job{{}, QSizeF(m_paper->printWidthMm, m_paper->printHeightMm), m_printer, m_copies};
    for (int i = 0; i < sheets.size(); ++i)
        job.sheetPaths << sheetFileName(stem, i, int(sheets.size()));
    QString failure;
    try {
        // The worker owns its paths and sheets and touches no member of this object.
        QCoro::Task<bool> writing = runOffThread([paths = job.sheetPaths, sheets] {
            for (int i = 0; i < sheets.size(); ++i)
                writeSheet(paths[i], sheets[i]);
            return true;
        });
        co_await writing;
        QCoro::Task<> printing = m_env.printSheet(job);
        co_await printing;
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // The spooler has its own copy by now: the sheets' files are of no use any more.
    for (const QString& path : std::as_const(job.sheetPaths))
        QFile::remove(path);
    if (!guard.alive())
        co_return;
    m_printing = false;
    emit printChanged();
    // Tests for null, not for empty: an exception without text gives an empty string that is not
    // null and still counts as a failure.
    if (!failure.isNull())
        emit printResult(QStringLiteral("打印失败：") + failure);
    else if (sheets.size() > 1)
        emit printResult(QStringLiteral("已发送到打印机：%1（共 %2 张相纸）").arg(job.printer).arg(sheets.size()));
    else
        emit printResult(QStringLiteral("已发送到打印机：") + job.printer);
}

QCoro::Task<> PrintLayoutPageState::exportSheet() {
    if (!canOutput())
        co_return;
    const AliveGuard guard(this);
    const QList<QByteArray> sheets = m_sheets;
    const QString folder = photoDir(QStringLiteral("排版"));
    // Taken once for all sheets, so their names share one time and differ only in the number.
    const QDateTime now = m_env.now();
    QStringList paths;
    for (int i = 0; i < sheets.size(); ++i)
        paths << folder + QDir::separator() + outName(*m_spec, *m_paper, now, i, int(sheets.size()));
    QString failure;
    try {
        QCoro::Task<bool> writing = runOffThread([folder, paths, sheets] {
            // mkpath also succeeds when the folder is already there.
            if (!QDir().mkpath(folder))
                throw std::runtime_error(
                    QStringLiteral("无法创建文件夹 %1").arg(folder).toStdString());
            // All sheets or none: the ones written before a failure are taken back.
            for (int i = 0; i < sheets.size(); ++i) {
                try {
                    writeSheet(paths[i], sheets[i]);
                } catch (const std::exception&) {
                    // If the sheet at index 2 fails, those at 0 and 1 are removed.
                    for (int written = 0; written < i; ++written)
                        QFile::remove(paths[written]);
                    // Passes the original exception on, so the operator sees the path and the
                    // reason of the failed write.
                    throw;
                }
            }
            return true;
        });
        co_await writing;
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!guard.alive())
        co_return;
    if (!failure.isNull()) {
        emit message(QStringLiteral("导出失败：") + failure);
        co_return;
    }
    // Reached only when all sheets are written, so a failed export opens no folder.
    m_env.openFolder(folder);
    emit message(paths.size() > 1
                     ? QStringLiteral("已导出 %1 张相纸到：%2").arg(paths.size()).arg(folder)
                     : QStringLiteral("已导出：") + paths.first());
}

}  // namespace quorvel
