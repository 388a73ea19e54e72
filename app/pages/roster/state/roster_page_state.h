#pragma once
// The roster screen without widgets: the search text, the class filter and the "only pending"
// filter, the statistics and the visible list derived from the store on every rebuild, the
// batch start (of one class or of the whole roster), and deleting and clearing through the
// store. UI thread only.
//
// Everything shown is read again from the store by rebuild(), which emits changed(); it runs
// whenever the store's list changes, also through another screen (a batch's marks).
#include <qcoro/qcorotask.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "models/student.h"
#include "pages/roster/state/roster_choice.h"
#include "pages/roster_review/state/roster_review_state.h"

namespace quorvel {

class RosterService;

class RosterPageState : public QObject {
    Q_OBJECT
public:
    explicit RosterPageState(RosterService& store, QObject* parent = nullptr);

    // Every change trims the text and rebuilds.
    void setQuery(const QString& text);
    void setOnlyPending(bool on);
    // One class only ("" for every class). A class that leaves the roster leaves the filter.
    void setClassFilter(const QString& classCode);
    const QString& query() const { return m_query; }
    bool onlyPending() const { return m_onlyPending; }
    const QString& classFilter() const { return m_classFilter; }
    // The class codes of the roster, each once, ascending (records without one left out).
    const QStringList& classCodes() const { return m_classCodes; }

    // Reads the store again.
    void rebuild();

    // The whole roster, in roster order, and the part the search and the filter let through.
    const QList<StudentPtr>& students() const { return m_students; }
    const QList<StudentPtr>& visible() const { return m_visible; }
    int photographedCount() const { return m_photographed; }
    bool empty() const { return m_students.isEmpty(); }
    // "共 40 人　已拍 12 人　未拍 28 人" (full-width spaces between the parts).
    QString statsText() const;

    // The class the search text names when it is one of the class codes ("72"), "" otherwise.
    QString searchedClass() const;
    // The class a batch runs through: the class filter's, or else the searched class; "" (the
    // whole roster) when neither names one.
    QString batchClass() const;
    // "连拍", or "连拍 72 班" when the batch runs through one class.
    QString batchLabel() const;
    // The first unphotographed student of the batch's class (or of the whole roster); the
    // search and the "only pending" filter do not change who comes first.
    std::optional<RosterChoice> startBatch() const;

    // Through the store (the list follows the store's change, also when the save fails). The
    // operator message on failure ("删除失败：…" / "清空失败：…"), nothing on success.
    QCoro::Task<std::optional<QString>> deleteStudent(StudentPtr student);
    QCoro::Task<std::optional<QString>> clear();

    // Whether a student shows for the search text: its name, class code, padded number or
    // 学号 contains the text (exact, case-sensitive); an empty text matches everybody.
    static bool matches(const Student& student, const QString& query);

    // What the operator must be told about the roster's last load (the store's damage
    // notices), until dismissDamageNotices() says they were read.
    const QStringList& damageNotices() const;
    void dismissDamageNotices();

    // The state of a review screen over the same store.
    std::unique_ptr<RosterReviewState> reviewState(RosterReviewParams params) const;

signals:
    void changed();

private:
    void filter();

    RosterService& m_store;
    QString m_query;
    bool m_onlyPending = false;
    QString m_classFilter;
    QStringList m_classCodes;
    QList<StudentPtr> m_students;
    QList<StudentPtr> m_visible;
    int m_photographed = 0;
};

}  // namespace quorvel
