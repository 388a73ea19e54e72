#pragma once
// The review screen's name rows: position, the name field with its × button (only while
// there are two rows or more), and a drag handle by which a row is moved to another place. A
// doubtful row has an amber frame and dot and the line "可能识别有误，请核对" under its field,
// until the operator edits it. Enter in a field adds a row below it; a pasted column of names
// fills a row per line. Rebuilt from the state whenever rows are added, removed or moved; the
// cursor then goes to the row the state names. UI thread only.
#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quorvel {

class RosterReviewState;

class ReviewRows : public QWidget {
    Q_OBJECT
public:
    explicit ReviewRows(RosterReviewState& state, QWidget* parent = nullptr);

    QList<QLineEdit*> fields() const { return m_fields; }
    // Whether row `position` shows the doubtful mark.
    bool showsDoubt(int position) const;

    // The drag of the handle of row `from`: where a drop at y (in this widget) would land,
    // counted before the move; and the drop itself.
    int dropPosition(int y) const;
    void dragTo(int from, int y);
    void drop(int from, int y);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void showDoubt(int position, bool doubtful);

    RosterReviewState& m_state;
    QVBoxLayout* m_layout;
    QList<QWidget*> m_rows;
    QList<QLineEdit*> m_fields;
    QList<QLabel*> m_doubtNotes;
    int m_indicatorY = -1;  // the drop line while a row is dragged
};

}  // namespace quorvel
