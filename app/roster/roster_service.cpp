#include "roster/roster_service.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtConcurrent>
#include <algorithm>
#include <qcoro/qcorofuture.h>
#include <stdexcept>
#include <vector>

#include "core/atomic_file.h"
#include "core/damaged_copy.h"
#include "core/paths.h"
#include "core/white_space.h"
#include "roster/roster_file.h"

namespace quorvel {

namespace {

// A stored file as read: absent, or its decoded JSON (null when it is not JSON).
struct StoredJson {
    bool exists = false;
    QJsonDocument doc;
};

StoredJson readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QFile::exists(path), {}};
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    return {true, error.error == QJsonParseError::NoError ? doc : QJsonDocument()};
}

void throwIfFailed(const QString& error) {
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

// Whether the student's photoLabel names the photo at `path`. Labels are written with the
// platform's separators, listings name files with '/'; the photo folder never has a
// backslash in a name (photoRoot turns them into '/' off Windows).
bool namesPhoto(const Student& student, const QString& path) {
    const auto normal = [](QString p) {
        return QDir::cleanPath(p.replace(QLatin1Char('\\'), QLatin1Char('/')));
    };
    return student.photoLabel && normal(*student.photoLabel) == normal(path);
}

}  // namespace

RosterService::RosterService() { m_writer.setMaxThreadCount(1); }

QString RosterService::file() const { return appSupportDir() + QStringLiteral("/roster.json"); }

QString RosterService::settingsFile() const {
    return appSupportDir() + QStringLiteral("/settings.json");
}

QCoro::Task<> RosterService::load() {
    m_students.clear();
    m_damageNotices.clear();
    // QJsonDocument rejects text that is not UTF-8, so a bad encoding counts as damage.
    const StoredJson roster = readJson(file());
    if (roster.exists) {
        try {
            for (StudentPtr& student : rosterFromJson(roster.doc))
                m_students.append(std::move(student));
        } catch (const std::exception&) {
            // The next save would replace the file: its students are kept in a copy first.
            m_damageNotices << damageNotice(QStringLiteral("名单文件"), file(),
                                            QStringLiteral("当前名单为空"));
        }
    }
    for (qsizetype i = 0; i < m_students.size(); ++i)
        if (m_students[i]->seq < 1)
            m_students[i]->seq = i + 1;
    sortBySeq();
    emit changed();

    const StoredJson settings = readJson(settingsFile());
    const QJsonValue code = settings.doc.object().value(QLatin1String("lastClassCode"));
    if (settings.doc.isObject() && code.isString())
        m_lastClassCode = code.toString();
    else if (settings.doc.isObject() && (code.isUndefined() || code.isNull()))
        m_lastClassCode.clear();
    else if (settings.exists)
        m_damageNotices << damageNotice(QStringLiteral("设置文件"), settingsFile(),
                                        QStringLiteral("已恢复默认设置"));
    co_return;
}

qint64 RosterService::nextSeq() const {
    qint64 highest = 0;
    for (const StudentPtr& s : m_students)
        highest = std::max(highest, s->seq);
    return highest + 1;
}

void RosterService::sortBySeq() {
    std::stable_sort(m_students.begin(), m_students.end(),
                     [](const StudentPtr& a, const StudentPtr& b) { return a->seq < b->seq; });
}

QCoro::Task<int> RosterService::addNames(QString classCode, QStringList names,
                                         QStringList studentIds) {
    const QString code = classCode.trimmed();
    qint64 n = nextSeq();
    QList<StudentPtr> added;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = withoutWhiteSpace(names[i]).trimmed();
        if (name.isEmpty())
            continue;
        const QString id = withoutWhiteSpace(studentIds.value(i));
        added.append(std::make_shared<Student>(
            Student{n++, name, code, std::nullopt,
                    id.isEmpty() ? std::nullopt : std::optional<QString>(id)}));
    }
    m_students.append(added);
    sortBySeq();
    emit changed();
    const QString previousCode = std::exchange(m_lastClassCode, code);
    // Futures are named locals: GCC 12 mishandles temporaries inside co_await expressions.
    QFuture<QString> saved = persist();
    QString error = co_await saved;
    if (error.isEmpty()) {
        QFuture<QString> settingsSaved = persistSettings();
        error = co_await settingsSaved;
        if (!error.isEmpty()) {
            // The roster file already holds the batch: it is written back without it, so that
            // the failed save leaves nothing behind and saving again adds the names once.
            undoAdd(added, previousCode);
            QFuture<QString> restored = persist();
            co_await restored;
        }
    } else {
        undoAdd(added, previousCode);
    }
    throwIfFailed(error);
    co_return int(added.size());
}

void RosterService::undoAdd(const QList<StudentPtr>& added, const QString& previousCode) {
    // Only the batch's own records go: marks made meanwhile on the others stay.
    m_students.removeIf([&](const StudentPtr& s) { return added.contains(s); });
    m_lastClassCode = previousCode;
    emit changed();
}

QCoro::Task<> RosterService::markPhotoed(StudentPtr student, QString label) {
    if (!student || !m_students.contains(student))
        co_return;
    student->photoLabel = label;
    emit changed();
    QFuture<QString> saved = persist();
    throwIfFailed(co_await saved);
}

QCoro::Task<QList<StudentPtr>> RosterService::forgetPhoto(QString path) {
    QList<StudentPtr> forgotten;
    for (const StudentPtr& s : std::as_const(m_students)) {
        if (namesPhoto(*s, path)) {
            s->photoLabel.reset();
            forgotten << s;
        }
    }
    if (forgotten.isEmpty())
        co_return forgotten;
    emit changed();
    QFuture<QString> saved = persist();
    throwIfFailed(co_await saved);
    co_return forgotten;
}

StudentPtr RosterService::studentWithPhoto(const QString& path) const {
    for (const StudentPtr& s : m_students)
        if (namesPhoto(*s, path))
            return s;
    return nullptr;
}

QCoro::Task<> RosterService::deleteStudent(StudentPtr student) {
    m_students.removeOne(student);
    emit changed();
    QFuture<QString> saved = persist();
    throwIfFailed(co_await saved);
}

QCoro::Task<> RosterService::clear() {
    m_students.clear();
    emit changed();
    QFuture<QString> saved = persist();
    throwIfFailed(co_await saved);
}

QFuture<QString> RosterService::persist() {
    return queueWrite(file(), rosterJson(m_students));
}

QFuture<QString> RosterService::persistSettings() {
    const QJsonObject settings{{QStringLiteral("lastClassCode"), m_lastClassCode}};
    return queueWrite(settingsFile(), QJsonDocument(settings).toJson(QJsonDocument::Compact));
}

QFuture<QString> RosterService::queueWrite(const QString& path, const QByteArray& bytes) {
    return QtConcurrent::run(&m_writer, [path, bytes]() -> QString {
        try {
            writeFileAtomically(path, bytes);
            return {};
        } catch (const std::exception& e) {
            return QString::fromStdString(e.what());
        }
    });
}

}  // namespace quorvel
