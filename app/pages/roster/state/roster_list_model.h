#pragma once
// The roster screen's visible list as an item model, so that the view paints rows on demand
// instead of holding one widget per student. Follows RosterPageState::changed() with a reset.
// UI thread only.
#include <QAbstractListModel>

#include "models/student.h"

namespace quorvel {

class RosterPageState;

class RosterListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SubtitleRole = Qt::UserRole + 1,  // "年班级 71　学号 2024017", each part only when known
        PhotographedRole,                 // bool
        KeyRole,                          // Student::key()
    };

    explicit RosterListModel(RosterPageState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // DisplayRole and AccessibleTextRole: seqPadded, two spaces, name.
    QVariant data(const QModelIndex& index, int role) const override;

    StudentPtr student(int row) const;

private:
    RosterPageState& m_state;
};

}  // namespace quorvel
