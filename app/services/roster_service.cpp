#include "services/roster_service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtConcurrent>
#include <algorithm>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/white_space.h"

namespace quorvel {

namespace {

// Decodes a JSON file; null document when it is missing or not JSON.
QJsonDocument readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    return error.error == QJsonParseError::NoError ? doc : QJsonDocument();
}

void throwIfFailed(const QString& error) {
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

}  // namespace

RosterService& RosterService::instance() {
    static RosterService service;
    return service;
}

RosterService::RosterService() { m_writer.setMaxThreadCount(1); }

QString RosterService::file() const { return appSupportDir() + QStringLiteral("/roster.json"); }

QString RosterService::settingsFile() const {
    return appSupportDir() + QStringLiteral("/settings.json");
}

QCoro::Task<> RosterService::load() {
    m_students.clear();
    // QJsonDocument rejects text that is not UTF-8, so a bad encoding counts as damage.
    const QJsonDocument roster = readJson(file());
    if (roster.isArray()) {
        try {
            for (const QJsonValue& element : roster.array()) {
                if (!element.isObject())
                    throw std::runtime_error("roster element is not an object");
                m_students.append(std::make_shared<Student>(Student::fromJson(element.toObject())));
            }
        } catch (const std::exception&) {
            m_students.clear();
        }
    }
    for (qsizetype i = 0; i < m_students.size(); ++i)
        if (m_students[i]->seq < 1)
            m_students[i]->seq = i + 1;
    sortBySeq();

    const QJsonDocument settings = readJson(settingsFile());
    if (settings.isObject()) {
        const QJsonValue code = settings.object().value(QLatin1String("lastClassCode"));
        if (code.isString())
            m_lastClassCode = code.toString();
        else if (code.isUndefined() || code.isNull())
            m_lastClassCode.clear();
    }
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
}

QCoro::Task<> RosterService::markPhotoed(StudentPtr student, QString label) {
    if (!student || !m_students.contains(student))
        co_return;
    student->photoLabel = label;
    QFuture<QString> saved = persist();
    throwIfFailed(co_await saved);
}

QCoro::Task<> RosterService::deleteStudent(Student student) {
    const QString key = student.key();
    m_students.removeIf([&](const StudentPtr& s) { return s->key() == key; });
    QFuture<QString> saved = persist();
    throwIfFailed(co_await saved);
}

QCoro::Task<> RosterService::clear() {
    m_students.clear();
    QFuture<QString> saved = persist();
    throwIfFailed(co_await saved);
}

QFuture<QString> RosterService::persist() {
    QByteArray text = "[";
    for (qsizetype i = 0; i < m_students.size(); ++i) {
        if (i)
            text += ',';
        text += m_students[i]->toJson();
    }
    text += ']';
    return queueWrite(file(), text);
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
