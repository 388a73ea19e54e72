#pragma once
// The "按标准导出…" dialog's behaviour without widgets: the photos it applies to, the chosen
// preset with its background (and, for the custom preset, its size and largest file), how
// many of the photos have no kept cut-out, and the export itself into a new folder below the
// photo folder's 排版, with its progress. UI thread only; the photos are written on the thread
// pool while the state counts the finished ones.
#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

#include "models/student.h"
#include "export/export_batch.h"
#include "export/export_presets.h"

namespace quorvel {

struct StandardExportEnvironment {
    QString exportRoot;                              // the photo folder's 排版
    std::function<QList<StudentPtr>()> roster;       // names and class folders come from it
    std::function<void(QString folder)> openFolder;  // silently does nothing when it cannot
    std::function<QDateTime()> now;                  // local wall clock
    QString presetId;                                // chosen at first; "" or unknown: the first
    std::function<void(QString id)> presetChosen = [](QString) {};
};

// What one export ended with.
struct StandardExportReport {
    QString folder;  // the new folder below 排版
    int written = 0;
    QStringList failures;  // one line per photo not written: "证件照_1.jpg：<reason>"
};

class StandardExportState : public QObject {
    Q_OBJECT
public:
    // The cut-outs of `photos` are looked for at once (one file check each).
    StandardExportState(QStringList photos, StandardExportEnvironment environment,
                        QObject* parent = nullptr);

    const QStringList& photos() const { return m_photos; }
    int withoutCutout() const { return m_withoutCutout; }
    // "其中 3 张照片没有保留抠图，只能导出白色背景", or "" when every photo has one.
    QString cutoutNote() const;

    // Observable values, changed() after each change.
    const ExportPreset& preset() const { return *m_preset; }
    void setPreset(const ExportPreset& preset);  // one of exportPresets(); its first background
    // The custom preset: any size, any colour, an optional largest file.
    bool custom() const { return m_preset->backgrounds.isEmpty(); }
    // The preset's backgrounds, or the named colours for the custom preset.
    QList<Background> backgrounds() const;
    const Background& background() const { return m_background; }
    void setBackground(const Background& background);
    cv::Size size() const { return m_size; }
    void setSize(cv::Size size);  // custom only, each side at least 1
    void setMaxKb(std::optional<int> kb);  // custom only; nothing for no limit
    // "358 × 441 像素 · JPEG ≤ 60 KB", a line break, "文件名：学号，没有学号时用序号_姓名".
    QString summary() const;
    // What the photos are written with.
    ExportSpec spec() const;

    // "学籍_学生卡_20250301_081502": the preset, the local date and time.
    static QString folderName(const ExportPreset& preset, const QDateTime& localTime);

    bool running() const { return m_running; }
    int done() const { return m_done; }
    int total() const { return int(m_photos.size()); }

    // Writes every photo into a new folder below 排版 ("_2" added when one of that name is
    // there already), one sub-folder per class code, and opens it when any photo was written.
    // Throws std::runtime_error with the operator text when the folder cannot be made. Must not
    // be started while it runs.
    QCoro::Task<StandardExportReport> run();

signals:
    void changed();
    void progressChanged();  // running or done

private:
    void setDone(int done);

    QStringList m_photos;
    StandardExportEnvironment m_env;
    int m_withoutCutout = 0;
    const ExportPreset* m_preset;
    Background m_background;
    cv::Size m_size;
    std::optional<int> m_maxKb;
    bool m_running = false;
    int m_done = 0;
    QFutureWatcher<ExportOutcome> m_watcher;
};

}  // namespace quorvel
