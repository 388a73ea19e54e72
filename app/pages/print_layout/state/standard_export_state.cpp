/*
 * Turns the chosen preset, background, size and file limit into an export specification and runs
 * the export with it. The setters change the choices and signal; spec() derives the specification
 * from them on demand, and both summary() and run() read it there, so the text shown matches what
 * is written. run() makes the folder off the UI thread, plans the targets, starts the batch and
 * gathers its outcomes, while a future watcher feeds the progress count.
 */
#include "pages/print_layout/state/standard_export_state.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <stdexcept>

#include "core/off_thread.h"
#include "storage/cutout_files.h"
#include "export/export_naming.h"
#include "storage/storage_service.h"

namespace quorvel {

namespace {

constexpr qint64 kKb = 1024;

QString kbText(qint64 bytes) {
    return QString::number(bytes / kKb);
}

// A lower bound of 0 counts as none: 0 to 61440 bytes gives "JPEG ≤ 60 KB", 20480 to 61440 gives
// "JPEG 20–60 KB". A minimum quality of 1 or less is not mentioned.
QString windowText(const std::optional<SizeWindow>& window, int minQuality) {
    if (!window)
        return QStringLiteral("JPEG");
    QString text = window->minBytes > 0
                       ? QStringLiteral("JPEG %1–%2 KB")
                             .arg(kbText(window->minBytes), kbText(window->maxBytes))
                       : QStringLiteral("JPEG ≤ %1 KB").arg(kbText(window->maxBytes));
    if (minQuality > 1)
        text += QStringLiteral("（质量不低于 %1）").arg(minQuality);
    return text;
}

QString namingText(ExportNaming naming) {
    switch (naming) {
        case ExportNaming::StudentIdElseSeqName:
            return QStringLiteral("文件名：学号，没有学号时用序号_姓名");
        case ExportNaming::StudentId:
            return QStringLiteral("文件名：学号，没有学号时同原照片");
        case ExportNaming::AsSaved:
            break;
    }
    return QStringLiteral("文件名：同原照片");
}

// A folder of that name below root that did not exist before, made with its parents.
QString makeNewFolder(const QString& root, const QString& name) {
    const QDir dir(root);
    QString folder = dir.filePath(name);
    // Tries name, then name_2, name_3 and so on; a plain file of that name also counts as taken.
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = dir.filePath(name + QStringLiteral("_%1").arg(n));
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("无法创建文件夹 %1")
                                     .arg(QDir::toNativeSeparators(folder))
                                     .toStdString());
    return QDir::toNativeSeparators(folder);
}

}  // namespace

// The initialisers depend on the members' declaration order: m_env is filled before its presetId
// is read, and m_preset is set before backgrounds() and the size use it.
StandardExportState::StandardExportState(QStringList photos, StandardExportEnvironment environment,
                                         QObject* parent)
    : QObject(parent),
      m_photos(std::move(photos)),
      m_env(std::move(environment)),
      m_preset(presetById(m_env.presetId) ? presetById(m_env.presetId) : &exportPresets().front()),
      m_background(backgrounds().front()),
      m_size(m_preset->size) {
    for (const QString& photo : std::as_const(m_photos))
        if (!QFileInfo::exists(cutoutPathFor(photo)))
            ++m_withoutCutout;
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, this,
            &StandardExportState::setDone);
}

QString StandardExportState::cutoutNote() const {
    if (m_withoutCutout == 0)
        return {};
    return QStringLiteral("其中 %1 张照片没有保留抠图，只能导出白色背景").arg(m_withoutCutout);
}

// Keeps a pointer, so the preset must outlive this state, as the entries of exportPresets() do.
// Background, size and limit start afresh, so nothing entered for the custom preset carries over.
void StandardExportState::setPreset(const ExportPreset& preset) {
    m_preset = &preset;
    m_background = backgrounds().front();
    m_size = preset.size;
    m_maxKb.reset();
    m_env.presetChosen(preset.id);
    emit changed();
}

QList<Background> StandardExportState::backgrounds() const {
    return custom() ? namedBackgrounds() : m_preset->backgrounds;
}

void StandardExportState::setBackground(const Background& background) {
    m_background = background;
    emit changed();
}

void StandardExportState::setSize(cv::Size size) {
    if (!custom() || size.width < 1 || size.height < 1)
        return;
    m_size = size;
    emit changed();
}

void StandardExportState::setMaxKb(std::optional<int> kb) {
    if (!custom())
        return;
    // Zero and negative limits mean no limit.
    m_maxKb = kb && *kb > 0 ? kb : std::nullopt;
    emit changed();
}

ExportSpec StandardExportState::spec() const {
    ExportSpec spec{m_size, m_background.bgr, m_preset->window, m_preset->minQuality,
                    m_preset->dpi};
    // A limit of 60 becomes a window of 0 to 60 × 1024 = 61440 bytes; without one the custom
    // preset has no window at all.
    if (custom())
        spec.window = m_maxKb ? std::optional(SizeWindow{0, *m_maxKb * kKb}) : std::nullopt;
    return spec;
}

QString StandardExportState::summary() const {
    const ExportSpec chosen = spec();
    return QStringLiteral("%1 × %2 像素 · %3\n%4")
        .arg(chosen.size.width)
        .arg(chosen.size.height)
        .arg(windowText(chosen.window, chosen.minQuality), namingText(m_preset->naming));
}

// Only the label needs sanitizing, as the time adds just digits and an underscore. Names repeat
// within one second; makeNewFolder() then adds a number.
QString StandardExportState::folderName(const ExportPreset& preset, const QDateTime& localTime) {
    return StorageService::sanitize(preset.label) + QLatin1Char('_') +
           localTime.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

void StandardExportState::setDone(int done) {
    if (done == m_done)
        return;
    m_done = done;
    emit progressChanged();
}

QCoro::Task<StandardExportReport> StandardExportState::run() {
    // The state can be destroyed during either wait, so members are touched after one only once
    // this pointer has been checked. Root, name, folder and report are locals for the same reason.
    const QPointer<StandardExportState> self(this);
    m_running = true;
    m_done = 0;
    emit progressChanged();
    const QString root = m_env.exportRoot;
    const QString name = folderName(*m_preset, m_env.now());
    QString folder;
    try {
        QCoro::Task<QString> making =
            runOffThread([root, name] { return makeNewFolder(root, name); });
        folder = co_await making;
    } catch (const std::exception&) {
        // Running is reset before the error goes on to the caller, so the state can start another
        // export.
        if (self) {
            m_running = false;
            emit progressChanged();
        }
        throw;
    }
    StandardExportReport report{folder, 0, {}};
    if (!self)
        co_return report;

    const QList<ExportTarget> targets = planExport(m_photos, m_preset->naming, m_env.roster());
    QFuture<ExportOutcome> future = startExport(targets, spec(), folder);
    m_watcher.setFuture(future);
    // Awaiting an untyped copy only waits for the end; the outcomes are then read from the typed
    // future, which stays valid even if the state is gone.
    QFuture<void> finished(future);
    co_await finished;
    for (const ExportOutcome& outcome : future.results()) {
        if (outcome.exported)
            ++report.written;
        else
            report.failures << QFileInfo(outcome.target.photo).fileName() + QStringLiteral("：") +
                                   outcome.error;
    }
    if (!self)
        co_return report;
    m_running = false;
    // The watcher reports progress at intervals, so the final count is set here directly.
    m_done = total();
    emit progressChanged();
    if (report.written > 0)
        m_env.openFolder(folder);
    co_return report;
}

}  // namespace quorvel
