#pragma once
// The roster screen's exports for the school: a class's check sheet and the roster's status
// list, both written into the photo folder's sub-folder "核对" (class_sheet/check_files.h),
// which is then opened. The records are copied on the UI thread; reading the photos and
// reports and writing the files run on the thread pool. UI thread only.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>
#include <qcoro/qcorotask.h>

namespace quorvel {

class RosterPageState;

class CheckExportState : public QObject {
    Q_OBJECT
public:
    // Opens a folder for the operator; the station's shows it in the file manager.
    using FolderOpener = std::function<void(const QString& folder)>;

    // Exports what `roster` last read from the store. `photoFolder` is the storage's.
    CheckExportState(const RosterPageState& roster, QString photoFolder,
                     FolderOpener openFolder = stationOpener(), QObject* parent = nullptr);

    // The roster's class codes, ascending ("" for students without a class last), and the
    // class the roster screen's class filter or search text names ("" for none).
    QStringList classCodes() const;
    QString chosenClass() const;
    // "七年级（2）班", "未分班".
    static QString classLabel(const QString& classCode);

    const QString& folder() const { return m_folder; }
    // Whether an export is running (the screen shows its spinner meanwhile).
    bool busy() const { return m_busy; }

    // Writes the class's check sheet, opens the folder and returns the file written. Throws
    // std::runtime_error with the operator text when nothing could be written.
    QCoro::Task<QString> exportClassSheet(QString classCode);
    // Writes the status list as .xlsx and as .csv, opens the folder and returns both files.
    QCoro::Task<QStringList> exportStatus();

    static FolderOpener stationOpener();

signals:
    // The class list or busy() changed.
    void changed();

private:
    void setBusy(bool busy);
    // `work` on the thread pool with busy() set meanwhile; opens the folder when it succeeded.
    template <typename Work>
    QCoro::Task<std::invoke_result_t<Work>> run(Work work);

    const RosterPageState& m_roster;
    QString m_folder;
    FolderOpener m_open;
    bool m_busy = false;
};

}  // namespace quorvel
