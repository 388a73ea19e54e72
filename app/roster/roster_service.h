#pragma once
// The roster store: the student list and the last class code, kept in roster.json and
// settings.json in the application-support directory.
//
// UI thread only. Saves are queued on one writer thread and run in the order they were
// requested; each writes the list as it stood when the save was requested, through a
// temporary file renamed over the target, so the file always holds one complete list.
// `changed` fires on the UI thread after every change of the list in memory (before its save
// is done), so that every screen showing the roster can read it again.
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include "models/student.h"

namespace quorvel {

class RosterService : public QObject {
    Q_OBJECT
public:
    RosterService();

    // Reads both files. A missing or damaged roster gives an empty roster, a damaged
    // settings file leaves lastClassCode as it is. A damaged file is first copied aside
    // beside itself, so the next save cannot lose it. Never fails.
    QCoro::Task<> load();

    // What the operator must be told about the last load: one Chinese line per damaged file
    // with the name of its copy; empty when both files were sound or missing.
    const QStringList& damageNotices() const { return m_damageNotices; }
    // The operator has read them on the roster screen: later roster screens stay quiet.
    void dismissDamageNotices() { m_damageNotices.clear(); }

    // A snapshot of the list in seq order; the records in it are the live ones.
    QList<StudentPtr> students() const { return m_students; }

    // Adds the names (white space removed, empty ones skipped) under the trimmed class code,
    // numbered from nextSeq, then saves both files. Returns how many were added. Throws
    // std::runtime_error with the file system's text when a save fails; then the batch and
    // the class code are taken back out of memory (and out of the roster file when only the
    // settings failed), so that saving again adds the names once. `studentIds`, when given,
    // holds the 学号 of the name at the same position ("" where unknown).
    QCoro::Task<int> addNames(QString classCode, QStringList names, QStringList studentIds = {});

    // Marks this record (the live one a screen holds, not one that only shares its key) as
    // photographed with the label and saves the roster. Nothing happens for a record that is
    // no longer in the roster. Throws std::runtime_error with the file system's text when the
    // save fails; the mark stays in memory.
    QCoro::Task<> markPhotoed(StudentPtr student, QString label);

    // The photo at `path` was taken back: every record whose photoLabel names it (with either
    // kind of separator) counts as not photographed again, and the roster is saved when one
    // did. Returns those records. Throws std::runtime_error with the file system's text when
    // the save fails; the change stays in memory.
    QCoro::Task<QList<StudentPtr>> forgetPhoto(QString path);
    // The first record whose photoLabel names the photo at `path`, or null.
    StudentPtr studentWithPhoto(const QString& path) const;

    // Removes this record (the live one the operator chose, not every one sharing its key) /
    // all records, then saves (throws on failure).
    QCoro::Task<> deleteStudent(StudentPtr student);
    QCoro::Task<> clear();

    QString lastClassCode() const { return m_lastClassCode; }

    // Waits for every queued save (tests, orderly shutdown).
    void waitForSaves() { m_writer.waitForDone(); }

    QString file() const;
    QString settingsFile() const;

signals:
    void changed();

private:
    qint64 nextSeq() const;
    void sortBySeq();
    void undoAdd(const QList<StudentPtr>& added, const QString& previousCode);
    // Each returns the save's error text, "" on success.
    QFuture<QString> persist();
    QFuture<QString> persistSettings();
    QFuture<QString> queueWrite(const QString& path, const QByteArray& bytes);

    QList<StudentPtr> m_students;
    QString m_lastClassCode;
    QStringList m_damageNotices;
    QThreadPool m_writer;
};

}  // namespace quorvel
