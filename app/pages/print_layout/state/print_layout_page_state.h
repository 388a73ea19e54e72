#pragma once
// The print layout screen's behaviour, without any widget: the photos offered and ticked, the
// chosen paper and ID size, the debounced composition of as many sheets as the ticked photos
// need with their busy and error states, the sheet shown, printing and exporting them all. UI thread only; composing runs on the thread pool and file
// work off the UI thread, and every step that waits checks afterwards that the state has not
// been disposed. A later composition always wins: the result of an older one that finishes
// late is dropped.
//
// Observable values are plain getters with a change signal; each view piece listens only to
// the ones it shows.
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "models/sheet_print_job.h"
#include "models/student.h"
#include "pages/print_layout/state/print_choices.h"
#include "pages/print_layout/state/sheet_sizes.h"
#include "pages/print_layout/state/standard_export_state.h"

namespace quorvel {

class RosterService;
class StorageService;

// What the state talks to; station() gives the station's own.
struct PrintLayoutEnvironment {
    QString photoFolder;  // where photo storage saves the ID photos
    QString tempFolder;   // where print files go while they are sent
    // The system's printers; and sending a sheet to one of them at its true size, which throws
    // std::runtime_error with the operator-facing reason. The station's own are set by the
    // print layout screen (printing builds on widgets).
    std::function<PrinterChoice()> printers = [] { return PrinterChoice(); };
    std::function<QCoro::Task<>(SheetPrintJob job)> printSheet;
    // Shows a folder in the file manager, silently doing nothing when it cannot.
    std::function<void(QString folder)> openFolder;
    std::function<QDateTime()> now;  // local wall clock
    // The roster, for the names and class folders of photos exported to a standard.
    std::function<QList<StudentPtr>()> roster = [] { return QList<StudentPtr>(); };
    // The choices of the last time the screen was used, and keeping the current ones for the
    // next time (the station's settings file).
    std::function<PrintChoices()> recall = [] { return PrintChoices(); };
    std::function<void(PrintChoices)> remember = [](PrintChoices) {};

    // Over the station's photo storage and roster, which outlive the screen.
    static PrintLayoutEnvironment station(const StorageService& storage, const RosterService& roster);
};

class PrintLayoutPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 350;
    // Choices are kept this long after the last change, and when the screen is torn down.
    static constexpr int kRememberMs = 500;

    explicit PrintLayoutPageState(PrintLayoutEnvironment environment, QObject* parent = nullptr);
    ~PrintLayoutPageState() override;

    // Observable values.
    const QStringList& files() const { return m_files; }
    const QStringList& selected() const { return m_selected; }  // in the order of ticking
    bool isSelected(const QString& path) const { return m_selected.contains(path); }
    const Spec& spec() const { return *m_spec; }
    const Paper& paper() const { return *m_paper; }
    // Every sheet of the ticked photos, each perPage of them in display order; empty while
    // none is composed.
    const QList<QByteArray>& sheets() const { return m_sheets; }
    int sheetCount() const { return int(m_sheets.size()); }
    // The sheet the preview shows (from 0), and its bytes; nothing while there is none.
    int sheetIndex() const { return m_sheetIndex; }
    std::optional<QByteArray> sheet() const;
    // Another sheet to show, kept within the sheets (previewChanged).
    void showSheet(int index);
    // "第 1/5 张".
    QString sheetLine() const;
    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }
    // Export and print act on all sheets; not while a composition runs or after one failed.
    bool canOutput() const { return !m_sheets.isEmpty() && !m_busy && !m_error; }
    // The printers offered, the one chosen (the system's default at first, "" when there is
    // none) and the number of copies.
    const QStringList& printers() const { return m_printers.names; }
    const QString& printer() const { return m_printer; }
    int copies() const { return m_copies; }
    void setPrinter(const QString& name);
    void setCopies(int copies);
    // A sheet is being sent: another 打印 is ignored meanwhile.
    bool printing() const { return m_printing; }

    int cols() const;
    int rows() const;
    int perPage() const;
    // "每页 5 列 × 2 行 = 10 张 · 已选 3 张", with " · 共 5 张相纸" when the ticked photos need
    // more than one sheet, or the notice that the size does not fit.
    QString infoLine() const;

    // The photo folder, or its sub-folder `sub`.
    QString photoDir(const QString& sub = {}) const;

    // What "按标准导出…" applies to: the ticked photos in display order, or all when none is
    // ticked; and where and with what it writes them, starting with the remembered preset
    // and remembering the one chosen. The state must outlive the dialog.
    QStringList standardExportPhotos() const;
    StandardExportEnvironment standardExportEnvironment();

    // What the screen would remember now.
    PrintChoices choices() const;

    // Screen created: takes the remembered size, paper and preset, and lists the photo folder,
    // ticking the remembered photos that are still there.
    void initState();
    // Screen torn down: the pending composition is cancelled, running work drops its result.
    void dispose();
    bool disposed() const { return m_disposed; }

    QCoro::Task<> loadFiles();
    void toggle(const QString& path);
    // 全选 ticks every photo offered (those not ticked yet after the others, in display
    // order); 全不选 unticks them all.
    void selectAll();
    void selectNone();
    // entry must be one of specs() / papers().
    void setSpec(const Spec& entry);
    void setPaper(const Paper& entry);

    void scheduleCompose();
    QCoro::Task<> compose();
    QCoro::Task<> print();
    // Every sheet, as one print job with a page per sheet, or one file per sheet.
    QCoro::Task<> exportSheet();  // `export` is a C++ keyword

signals:
    void filesChanged();
    void selectionChanged();
    void sizeChanged();     // spec or paper
    void previewChanged();  // sheets, the sheet shown, busy or error
    void printChanged();    // printer, copies or printing
    // A transient message for the bottom of the screen.
    void message(const QString& text);
    // How a print went ("已发送到打印机：…", "打印失败：…", no printer): shown until the
    // operator closes it, since the sheet may take a while to come out.
    void printResult(const QString& text);

private:
    PrintLayoutEnvironment m_env;
    QStringList m_files;
    QStringList m_selected;
    const Spec* m_spec;
    const Paper* m_paper;
    QList<QByteArray> m_sheets;
    int m_sheetIndex = 0;
    bool m_busy = false;
    std::optional<QString> m_error;
    PrinterChoice m_printers;
    QString m_printer;
    int m_copies = 1;
    bool m_printing = false;
    QTimer m_debounce;
    quint64 m_generation = 0;  // of the newest composition request
    bool m_disposed = false;
    PrintChoices m_recalled;  // the ticks count from the first listing on
    bool m_listed = false;
    QString m_presetId;
    QTimer m_rememberTimer;

    void rememberChoices();
};

}  // namespace quorvel
