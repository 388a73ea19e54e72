#include "pages/print_layout/state/print_layout_page_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "pages/print_layout/state/compose_page.h"
#include "pages/print_layout/state/out_name.h"
#include "pages/print_layout/state/photo_listing.h"
#include "pages/print_layout/state/sheet_grid.h"
#include "core/atomic_file.h"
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

const QString kSheetPrefix = QStringLiteral("Quorvel_排版_");
const QString kSheetPattern = kSheetPrefix + QStringLiteral("*.jpg");

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The sheet written whole to path; the file system's own text comes after ours.
void writeSheet(const QString& path, const QByteArray& sheet) {
    try {
        writeFileAtomically(path, sheet);
    } catch (const std::exception& e) {
        throw std::runtime_error(
            QStringLiteral("无法写入 %1（%2）").arg(path, errorText(e)).toStdString());
    }
}

}  // namespace

PrintLayoutEnvironment PrintLayoutEnvironment::station(const StorageService& storage, const RosterService& roster) {
    PrintLayoutEnvironment env;
    env.photoFolder = storage.folder();
    env.tempFolder = quorvel::tempFolder();
    env.openFolder = [](QString folder) { quorvel::openFolder(folder); };
    env.now = [] { return QDateTime::currentDateTime(); };
    env.roster = [&roster] { return roster.students(); };
    return env;
}

PrintLayoutPageState::PrintLayoutPageState(PrintLayoutEnvironment environment, QObject* parent)
    : QObject(parent),
      m_env(std::move(environment)),
      m_spec(&specs().front()),
      m_paper(&papers().front()) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this,
            [this] { startDetached(compose(), QStringLiteral("sheet composition")); });
}

PrintLayoutPageState::~PrintLayoutPageState() { dispose(); }

int PrintLayoutPageState::cols() const { return quorvel::cols(*m_paper, *m_spec); }
int PrintLayoutPageState::rows() const { return quorvel::rows(*m_paper, *m_spec); }
int PrintLayoutPageState::perPage() const { return quorvel::perPage(*m_paper, *m_spec); }

QString PrintLayoutPageState::infoLine() const {
    if (perPage() < 1)
        return QStringLiteral("当前规格超出相纸尺寸，无法排版");
    return QStringLiteral("每页 %1 列 × %2 行 = %3 张 · 已选 %4 张")
        .arg(cols())
        .arg(rows())
        .arg(perPage())
        .arg(m_selected.size());
}

QString PrintLayoutPageState::photoDir(const QString& sub) const {
    if (sub.isEmpty())
        return m_env.photoFolder;
    return m_env.photoFolder + QDir::separator() + sub;
}

QStringList PrintLayoutPageState::standardExportPhotos() const {
    QStringList ticked;
    for (const QString& path : m_files)
        if (m_selected.contains(path))
            ticked << path;
    return ticked.isEmpty() ? m_files : ticked;
}

StandardExportEnvironment PrintLayoutPageState::standardExportEnvironment() const {
    return {photoDir(QStringLiteral("排版")), m_env.roster, m_env.openFolder, m_env.now};
}

void PrintLayoutPageState::initState() {
    // Sheets are removed once sent; what a crash left behind goes now.
    for (const QFileInfo& sheet : ownEntries(m_env.tempFolder, kSheetPattern, QDir::Files))
        QFile::remove(sheet.absoluteFilePath());
    m_printers = m_env.printers();
    m_printer = m_printers.names.contains(m_printers.defaultName) ? m_printers.defaultName
                                                                   : m_printers.names.value(0);
    emit printChanged();
    startDetached(loadFiles(), QStringLiteral("print photo listing"));
}

void PrintLayoutPageState::dispose() {
    m_disposed = true;
    m_debounce.stop();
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
    m_selected.removeIf([this](const QString& path) { return !m_files.contains(path); });
    emit filesChanged();
    emit selectionChanged();
    scheduleCompose();
}

void PrintLayoutPageState::toggle(const QString& path) {
    if (m_selected.contains(path)) {
        m_selected.removeOne(path);
    } else if (m_selected.size() < perPage()) {
        m_selected.append(path);
    } else {
        emit message(QStringLiteral("当前一页最多排 %1 张，先取消勾选再换").arg(perPage()));
    }
    emit selectionChanged();
    scheduleCompose();
}

void PrintLayoutPageState::setSpec(const Spec& entry) {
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
    QStringList work;
    for (const QString& path : std::as_const(m_files))
        if (m_selected.contains(path))
            work << path;
    // Every request is newer than any composition still running: their results are dropped.
    const quint64 generation = ++m_generation;
    if (work.isEmpty()) {
        if (m_disposed)
            co_return;
        m_sheet.reset();
        m_error.reset();
        m_busy = false;  // nothing that still counts is running
        emit previewChanged();
        co_return;
    }
    m_busy = true;
    m_error.reset();
    emit previewChanged();
    const Paper paper = *m_paper;
    const Spec spec = *m_spec;
    try {
        // The capture screen underneath keeps its frame rate: sheets get the spare CPU.
        QCoro::Task<QByteArray> drawing = runOffThread([work, paper, spec] { return composePage(work, paper, spec); },
                     &backgroundPool());
        QByteArray sheet = co_await drawing;
        if (!guard.alive() || generation != m_generation)
            co_return;
        m_sheet = std::move(sheet);
        m_busy = false;
    } catch (const std::exception& e) {
        if (!guard.alive() || generation != m_generation)
            co_return;
        m_busy = false;
        m_sheet.reset();  // the sheet shown before is not what is ticked now
        m_error = QStringLiteral("排版失败：") + errorText(e);
    }
    emit previewChanged();
}

void PrintLayoutPageState::setPrinter(const QString& name) {
    if (!m_printers.names.contains(name) || name == m_printer)
        return;
    m_printer = name;
    emit printChanged();
}

void PrintLayoutPageState::setCopies(int copies) {
    copies = qBound(1, copies, 99);
    if (copies == m_copies)
        return;
    m_copies = copies;
    emit printChanged();
}

QCoro::Task<> PrintLayoutPageState::print() {
    if (!canOutput() || m_printing)
        co_return;
    if (m_printer.isEmpty()) {
        emit printResult(QStringLiteral("未找到打印机，请先在系统中添加打印机"));
        co_return;
    }
    const AliveGuard guard(this);
    m_printing = true;
    emit printChanged();
    const QByteArray sheet = *m_sheet;
    SheetPrintJob job{m_env.tempFolder + QDir::separator() + kSheetPrefix +
                          QString::number(m_env.now().toMSecsSinceEpoch()) + QStringLiteral(".jpg"),
                      QSizeF(m_paper->printWidthMm, m_paper->printHeightMm), m_printer,
                      m_copies};
    QString failure;
    try {
        QCoro::Task<bool> writing = runOffThread([path = job.sheetPath, sheet] {
            writeSheet(path, sheet);
            return true;
        });
        co_await writing;
        QCoro::Task<> printing = m_env.printSheet(job);
        co_await printing;
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // The spooler has its own copy by now: the sheet's file is of no use any more.
    QFile::remove(job.sheetPath);
    if (!guard.alive())
        co_return;
    m_printing = false;
    emit printChanged();
    emit printResult(failure.isNull() ? QStringLiteral("已发送到打印机：") + job.printer
                                      : QStringLiteral("打印失败：") + failure);
}

QCoro::Task<> PrintLayoutPageState::exportSheet() {
    if (!m_sheet)
        co_return;
    const AliveGuard guard(this);
    const QByteArray sheet = *m_sheet;
    const QString folder = photoDir(QStringLiteral("排版"));
    const QString path = folder + QDir::separator() + outName(*m_spec, *m_paper, m_env.now());
    QString failure;
    try {
        QCoro::Task<bool> writing = runOffThread([folder, path, sheet] {
            if (!QDir().mkpath(folder))
                throw std::runtime_error(
                    QStringLiteral("无法创建文件夹 %1").arg(folder).toStdString());
            writeSheet(path, sheet);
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
    m_env.openFolder(folder);
    emit message(QStringLiteral("已导出：") + path);
}

}  // namespace quorvel
