#pragma once
// The roster file's form: one JSON array of student records (Student::toJson, in seq order),
// rewritten whole on every change.
#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <vector>

#include "models/student.h"

namespace quorvel {

// The students of a roster file's JSON, in file order. Throws std::runtime_error when it is no
// roster: not an array (a null document, from bytes that are not UTF-8 JSON, included) or an
// element that is not an object.
std::vector<StudentPtr> rosterFromJson(const QJsonDocument& roster);

// The file's bytes for these students, in their order.
QByteArray rosterJson(const QList<StudentPtr>& students);

}  // namespace quorvel
