/*
 * Turns the roster's JSON array into student records and back. Reading throws at the first element
 * that is not an object, so a caller never gets a partial list.
 */
#include "roster/roster_file.h"

#include <QJsonArray>
#include <QJsonObject>
#include <stdexcept>

#include "roster/class_code_grammar.h"

namespace quorvel {

std::vector<StudentPtr> rosterFromJson(const QJsonDocument& roster) {
    if (!roster.isArray())
        throw std::runtime_error("roster file is not an array");
    std::vector<StudentPtr> students;
    for (const QJsonValue& element : roster.array()) {
        if (!element.isObject())
            throw std::runtime_error("roster element is not an object");
        students.push_back(std::make_shared<Student>(Student::fromJson(element.toObject(), &legacyClassCode)));
    }
    return students;
}

QByteArray rosterJson(const QList<StudentPtr>& students) {
    QByteArray text = "[";
    for (qsizetype i = 0; i < students.size(); ++i) {
        // The comma goes in front of the second and later records, so no students give "[]".
        if (i)
            text += ',';
        text += students[i]->toJson();
    }
    text += ']';
    return text;
}

}  // namespace quorvel
