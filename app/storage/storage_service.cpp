#include "storage/storage_service.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "core/atomic_file.h"
#include "core/off_thread.h"
#include "core/paths.h"
#include "core/white_space.h"
#include "storage/compliance_report_file.h"
#include "storage/cutout_files.h"
#include "storage/unsaved_photos.h"

namespace quorvel {

namespace {

// `name` in `folder`, or the first name with "_2", "_3", … before its ending that is free there.
QString freeName(const QString& folder, const QString& name) {
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString ending = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString file = name;
    for (int n = 2; QFileInfo::exists(folder + QLatin1Char('/') + file); ++n)
        file = base + QLatin1Char('_') + QString::number(n) + ending;
    return file;
}

}  // namespace

namespace {

// Bidirectional embedding, override and isolate controls: in a file name they make the file
// explorer show the characters in another order (a right-to-left override before "gpj.exe"
// shows it as "exe.jpg").
bool isBidiControl(QChar c) {
    return (c.unicode() >= 0x202A && c.unicode() <= 0x202E) ||
           (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
}

// Reserved characters, control characters (a NUL would cut the name) and code units that are
// no text (a lone surrogate, which no regular expression matches) each become "_"; bidirectional
// controls go.
QString withSafeCharacters(const QString& name) {
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    QString safe;
    safe.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            safe += c;
            safe += name[++i];
        } else if (isBidiControl(c)) {
            continue;
        } else if (c.isSurrogate() || c.unicode() < 0x20 || reserved.contains(c)) {
            safe += QLatin1Char('_');
        } else {
            safe += c;
        }
    }
    return safe;
}

// Windows refuses device names (CON, NUL, COM1 …) with any extension, and drops trailing
// dots; the photo folder is a Windows folder, so the names are made safe everywhere.
QString withoutWindowsRefusals(QString safe) {
    while (safe.endsWith(QLatin1Char('.')))
        safe.chop(1);
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(safe).hasMatch())
        safe.prepend(QLatin1Char('_'));
    return safe;
}

}  // namespace

QString StorageService::sanitize(const QString& name) {
    QString safe = withoutWhiteSpace(withSafeCharacters(name)).trimmed();
    if (safe.size() > 80) {
        // The sequence number in front ("007_") and the extension stay; the name between them
        // is cut, never inside a surrogate pair.
        static const QRegularExpression numbered(QStringLiteral("^\\d+_"));
        const qsizetype head = std::min<qsizetype>(numbered.match(safe).capturedLength(), 40);
        const qsizetype dot = safe.lastIndexOf(QLatin1Char('.'));
        const qsizetype tail = dot > head && safe.size() - dot <= 10 ? safe.size() - dot : 0;
        qsizetype keep = 80 - head - tail;
        if (safe[head + keep - 1].isHighSurrogate())
            --keep;
        safe = safe.left(head + keep) + safe.right(tail);
    }
    safe = withoutWindowsRefusals(safe);
    if (safe.isEmpty())
        return QStringLiteral("photo_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    return safe;
}

namespace {

// The operator's text for a photo the folder refused: what is wrong, and where the photo is.
QString unsavedMessage(const FileWriteError& error, const QString& folder, const QString& kept) {
    using Cause = FileWriteError::Cause;
    const QString native = QDir::toNativeSeparators(folder);
    QString reason = QString::fromUtf8(error.what());
    if (error.cause() == Cause::FolderNotWritable)
        reason = QStringLiteral("照片文件夹不可写：") + native;
    else if (error.cause() == Cause::DiskFull)
        reason = QStringLiteral("磁盘空间不足：") + native;
    return reason + (kept.isEmpty() ? QStringLiteral("；照片也无法暂存")
                                    : QStringLiteral("；照片已暂存到 ") + kept);
}

}  // namespace

QCoro::Task<QString> StorageService::saveImage(QString name, QByteArray bytes, Existing existing,
                                               QByteArray cutoutPng, std::optional<ComplianceReport> compliance) {
    const QString folder = m_folder;
    const QString unsaved = m_unsavedFolder;
    const QString safe = sanitize(name);
    QCoro::Task<QString> write = runOffThread([folder, unsaved, safe, bytes, existing, cutoutPng, compliance] {
        try {
            if (!QDir().mkpath(folder))
                throw FileWriteError(FileWriteError::Cause::FolderNotWritable, folder);
            const QString file = existing == Existing::Keep ? freeName(folder, safe) : safe;
            // The full path as the operator's file explorer shows it: it is what the roster stores.
            const QString path = QDir::toNativeSeparators(folder + QLatin1Char('/') + file);
            writeFileAtomically(path, bytes);
            try {
                keepCutout(path, cutoutPng);
            } catch (const std::exception&) {
                // No stale cut-out may stay beside the new photo.
                QFile::remove(cutoutPathFor(path));
            }
            try {
                keepComplianceReport(path, compliance);
            } catch (const std::exception&) {
                QFile::remove(complianceReportPathFor(path));
            }
            return path;
        } catch (const FileWriteError& error) {
            // The capture cannot be repeated exactly: its bytes are kept where the station
            // can always write, and the operator is told where.
            throw std::runtime_error(
                unsavedMessage(error, folder, keepUnsavedPhoto(unsaved, safe, bytes)).toStdString());
        }
    });
    co_return co_await write;
}

QCoro::Task<QString> StorageService::moveToDeleted(QString path) {
    const QString folder = m_folder;
    QCoro::Task<QString> move = runOffThread([folder, path] {
        const QFileInfo photo(QDir::fromNativeSeparators(path));
        const QString shown = QDir::toNativeSeparators(photo.filePath());
        // Only the folder's own photos: a path from elsewhere is never moved in.
        if (!photo.isFile() || QDir(photo.absolutePath()) != QDir(folder))
            throw std::runtime_error(
                (QStringLiteral("照片不在照片文件夹中：") + shown).toStdString());
        const QString bin = folder + QLatin1Char('/') + kDeletedFolder;
        if (!QDir().mkpath(bin))
            throw std::runtime_error(
                (QStringLiteral("无法创建文件夹：") + QDir::toNativeSeparators(bin)).toStdString());
        const QString target = bin + QLatin1Char('/') + freeName(bin, photo.fileName());
        if (!QFile::rename(photo.filePath(), target))
            throw std::runtime_error((QStringLiteral("无法移动照片：") + shown).toStdString());
        // Its cut-out and report go along, so that a photo put back by hand finds them again; one that
        // cannot follow stays behind and goes with the next photo of that name.
        for (const auto sideFile : {&cutoutPathFor, &complianceReportPathFor}) {
            const QString side = sideFile(photo.filePath());
            if (QFileInfo::exists(side) && QDir().mkpath(QFileInfo(sideFile(target)).path()))
                QFile::rename(side, sideFile(target));
        }
        return QDir::toNativeSeparators(target);
    });
    co_return co_await move;
}

QCoro::Task<QStringList> StorageService::listPhotos() const {
    const QString dir = m_folder;
    // Listing a large folder is file-system work.
    QCoro::Task<QStringList> listing = runOffThread([dir] {
        QStringList found;
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.toLower().endsWith(QStringLiteral(".jpg")))
                found << path;
        }
        std::sort(found.begin(), found.end(), std::greater<>());
        return found;
    });
    co_return co_await listing;
}

}  // namespace quorvel
