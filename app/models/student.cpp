#include "models/student.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>
#include <stdexcept>

namespace quorvel {

namespace {

QString stringMember(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw std::runtime_error(std::string("roster member ") + key + " is not a string");
    return value.toString();
}

}  // namespace

QString Student::key() const { return classCode + QLatin1Char('|') + QString::number(seq); }

QString Student::seqPadded() const {
    return QString::number(seq).rightJustified(3, QLatin1Char('0'));
}

QString Student::fileBaseName() const { return seqPadded() + QLatin1Char('_') + name; }

QByteArray Student::toJson() const {
    const auto text = [](const QString& s) {
        const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    return "{\"seq\":" + QByteArray::number(seq) + ",\"classCode\":" + text(classCode) +
           ",\"name\":" + text(name) +
           ",\"photoLabel\":" + (photoLabel ? text(*photoLabel) : QByteArray("null")) +
           (studentId ? ",\"studentId\":" + text(*studentId) : QByteArray()) + "}";
}

Student Student::fromJson(const QJsonObject& object, const LegacyClassCode& legacyCode) {
    Student student;
    const QJsonValue seq = object.value(QLatin1String("seq"));
    if (!seq.isUndefined() && !seq.isNull()) {
        if (!seq.isDouble())
            throw std::runtime_error("roster member seq is not a number");
        // Beyond 2^53 a JSON number no longer holds every integer, and beyond 2^63 it does not
        // fit the field at all: such numbers (and non-finite ones) count as missing, which
        // load repairs like a seq below 1.
        constexpr double kLargestSeq = 9007199254740992.0;
        const double value = std::trunc(seq.toDouble());
        student.seq = std::abs(value) <= kLargestSeq ? qint64(value) : 0;
    }
    student.name = stringMember(object, "name");
    const QJsonValue code = object.value(QLatin1String("classCode"));
    if (code.isUndefined() || code.isNull())
        student.classCode =
            legacyCode(stringMember(object, "grade"), stringMember(object, "className"));
    else
        student.classCode = stringMember(object, "classCode");
    const QJsonValue label = object.value(QLatin1String("photoLabel"));
    if (!label.isUndefined() && !label.isNull())
        student.photoLabel = stringMember(object, "photoLabel");
    // Added after the other members: a value of another type (a hand-edited number) leaves the
    // student number unknown instead of making the whole roster unreadable.
    const QJsonValue id = object.value(QLatin1String("studentId"));
    if (id.isString())
        student.studentId = id.toString();
    return student;
}

}  // namespace quorvel
