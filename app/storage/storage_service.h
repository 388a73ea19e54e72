#pragma once
// Finished ID photos in one folder: the station's is the photo folder (core/paths.h
// photoRoot()). Saving and listing always use the same folder.
#include <QByteArray>
#include <QString>
#include <optional>

#include "models/compliance_report.h"
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "storage/unsaved_photos.h"

namespace quorvel {

class StorageService {
public:
    explicit StorageService(QString folder, QString unsavedFolder = unsavedPhotoFolder())
        : m_folder(std::move(folder)), m_unsavedFolder(std::move(unsavedFolder)) {}

    const QString& folder() const { return m_folder; }

    enum class Existing { Replace, Keep };
    // Writes the JPEG bytes as they are into the folder under sanitize(name), flushed before
    // the task completes. A file of that name is replaced, or with Existing::Keep left alone:
    // the photo then gets the first free name with "_2", "_3", … before its ending. Then keeps
    // the photo's cut-out beside it (storage/cutout_files.h; without one, an older photo's
    // cut-out of that name goes), and its compliance report (storage/compliance_report_file.h;
    // the same). The writes run off the UI thread. Returns the full path.
    // When the folder cannot be made or the file cannot be written, the bytes are kept in the
    // unsaved folder and it throws std::runtime_error with the Chinese cause and where the
    // photo was kept ("照片文件夹不可写：…；照片已暂存到 …"). A cut-out that cannot be kept does
    // not fail the save: the photo is then exported on white only; nor does a report (the
    // photo then shows no mark).
    QCoro::Task<QString> saveImage(QString name, QByteArray bytes, Existing existing = Existing::Replace,
                                   QByteArray cutoutPng = {},
                                   std::optional<ComplianceReport> compliance = std::nullopt);

    // The sub-folder that photos taken back go to; they are never deleted.
    static inline const QString kDeletedFolder = QStringLiteral("已删除");

    // Moves the photo at `path`, one of the folder's files, into the sub-folder "已删除" under
    // its own name, or the first free one with "_2", "_3", … as Existing::Keep does; its
    // cut-out moves along into the sub-folder's own ".quorvel". The move
    // runs off the UI thread. Returns the new full path; throws std::runtime_error with an
    // operator text when the file is not the folder's or cannot be moved.
    QCoro::Task<QString> moveToDeleted(QString path);

    // The folder's ".jpg" files (any case), newest name first, listed off the UI thread. A
    // missing folder has none.
    QCoro::Task<QStringList> listPhotos() const;

    // A name safe for the Windows file system: reserved characters become "_", white space and
    // bidirectional controls go; a name over 80 UTF-16 units keeps its leading sequence number
    // ("007_") and its extension and is cut between them; empty gives "photo_<ms since epoch>".
    static QString sanitize(const QString& name);

private:
    QString m_folder;
    QString m_unsavedFolder;
};

}  // namespace quorvel
