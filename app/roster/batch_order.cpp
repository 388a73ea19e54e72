#include "roster/batch_order.h"

#include <algorithm>

namespace quorvel {

StudentPtr nextToPhotograph(const QList<StudentPtr>& roster, const QString& classCode,
                            const StudentPtr& except) {
    // Compared by record, not by key: two records may share one.
    const auto next = std::find_if(roster.begin(), roster.end(), [&](const StudentPtr& s) {
        return s != except && !s->photographed() && (classCode.isEmpty() || s->classCode == classCode);
    });
    return next == roster.end() ? nullptr : *next;
}

}  // namespace quorvel
