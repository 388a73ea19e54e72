/*
 * Presents the roster state's visible students as rows without keeping a copy. Rows and data are
 * looked up in the state at each call, and every change signal from it becomes a model reset,
 * which makes attached views ask again.
 */
#include "pages/roster/state/roster_list_model.h"

#include "pages/roster/state/roster_page_state.h"

namespace quorvel {

RosterListModel::RosterListModel(RosterPageState& state, QObject* parent)
    : QAbstractListModel(parent), m_state(state) {
    connect(&m_state, &RosterPageState::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int RosterListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_state.visible().size());
}

StudentPtr RosterListModel::student(int row) const {
    const auto& visible = m_state.visible();
    // Row -1 of an invalid index and rows past the end give null, which data() answers with an
    // empty variant.
    return row >= 0 && row < visible.size() ? visible[row] : nullptr;
}

QVariant RosterListModel::data(const QModelIndex& index, int role) const {
    const StudentPtr s = student(index.row());
    if (!s)
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return s->seqPadded() + QStringLiteral("  ") + s->name;
        case SubtitleRole: {
            QStringList parts;
            if (!s->classCode.isEmpty())
                parts << QStringLiteral("年班级 ") + s->classCode;
            if (s->studentId)
                parts << QStringLiteral("学号 ") + *s->studentId;
            // The separator appears only between two known parts; a student with neither class
            // code nor 学号 gets an empty string.
            return parts.join(QStringLiteral("　"));
        }
        case PhotographedRole:
            return s->photographed();
        case KeyRole:
            return s->key();
        default:
            return {};
    }
}

}  // namespace quorvel
