// The roster file reader on any bytes: it either refuses the whole file or yields records
// whose saved form reads back to the same records (load → save → load).
#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "roster/roster_file.h"

using namespace quorvel;

namespace {

// What loading does with a file's bytes; throws when they are no roster.
std::vector<StudentPtr> read(const QByteArray& bytes) {
    return rosterFromJson(QJsonDocument::fromJson(bytes));
}

bool same(const Student& a, const Student& b) {
    return a.seq == b.seq && a.name == b.name && a.classCode == b.classCode &&
           a.photoLabel == b.photoLabel && a.studentId == b.studentId;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<StudentPtr> first;
    try {
        first = read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const std::exception&) {
        return 0;
    }
    const std::vector<StudentPtr> second =
        read(rosterJson(QList<StudentPtr>(first.begin(), first.end())));  // a throw is a finding
    if (second.size() != first.size())
        std::abort();
    for (std::size_t i = 0; i < first.size(); ++i)
        if (!same(*first[i], *second[i]))
            std::abort();
    return 0;
}
