#pragma once
// The review screen's name rows: position, the name field with its × button (only while
// there are two rows or more), and a drag handle by which a row is moved to another place. A
// doubtful row has an amber frame and dot and the line "可能识别有误，请核对" under its field,
// until the operator edits it. Enter in a field adds a row below it; a pasted column of names
// fills a row per line. Follows the state row by row: an added, removed or moved row adds,
// removes or moves its own widget only (a batch may hold thousands of rows), and the cursor
// then goes to the row the state names. The rows stand in blocks of about 64, so that a change
// lays out one block and moves the blocks below it, not every row. UI thread only.
#include <QList>
#include <QWidget>

class QLineEdit;
class QRect;
class QVBoxLayout;

namespace quorvel {

class RosterReviewState;
class ReviewRow;

class ReviewRows : public QWidget {
    Q_OBJECT
public:
    explicit ReviewRows(RosterReviewState& state, QWidget* parent = nullptr);

    QList<QLineEdit*> fields() const;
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
    void insertRows(int position, int count);
    void removeRow(int position);
    void moveRow(int from, int to);
    // Puts the row (already at `position` in m_rows) into the block of its neighbours, or a
    // new block at the end; a block grown to twice its size is split.
    void place(ReviewRow* row, int position);
    // Takes the row out of its block; a block left empty goes.
    void unplace(ReviewRow* row);
    void split(QWidget* block);
    // The row's top and bottom in this widget.
    QRect rowRect(const ReviewRow* row) const;
    // Rows from `first` on show their new positions; the × buttons follow the row count.
    void renumber(int first);
    void takeFocus();

    RosterReviewState& m_state;
    QVBoxLayout* m_layout;
    QList<ReviewRow*> m_rows;
    bool m_removable = false;  // whether the rows carry their × button
    int m_indicatorY = -1;     // the drop line while a row is dragged
};

}  // namespace quorvel
