// The roster reader on any file: it either refuses the whole file or yields records whose
// saved form reads back to the same records (load → save → load).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "models/student.h"

using quorvel::Student;

namespace {

// What load does with a file's bytes; throws when the file is unreadable.
std::vector<Student> readRoster(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw std::runtime_error("unreadable");
    std::vector<Student> students;
    for (const QJsonValue& element : doc.array()) {
        if (!element.isObject())
            throw std::runtime_error("element is not an object");
        students.push_back(Student::fromJson(element.toObject()));
    }
    return students;
}

bool same(const Student& a, const Student& b) {
    return a.seq == b.seq && a.name == b.name && a.classCode == b.classCode &&
           a.photoLabel == b.photoLabel && a.studentId == b.studentId;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<Student> first;
    try {
        first = readRoster(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const std::exception&) {
        return 0;
    }
    QByteArray saved = "[";
    for (std::size_t i = 0; i < first.size(); ++i)
        saved += (i ? "," : "") + first[i].toJson();
    saved += ']';
    const std::vector<Student> second = readRoster(saved);  // a throw here is a finding
    if (second.size() != first.size())
        std::abort();
    for (std::size_t i = 0; i < first.size(); ++i)
        if (!same(first[i], second[i]))
            std::abort();
    return 0;
}
