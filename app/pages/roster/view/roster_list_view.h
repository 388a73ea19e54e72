#pragma once
// The roster screen's list: rows painted by a delegate from RosterListModel (no widget per
// student), a tap on a row, and a swipe from the right edge toward the left that asks to
// delete the row's student. A mouse drag to the left counts as a swipe; while it lasts, a red
// background with a white delete icon shows at the row's right edge. UI thread only.
#include <QListView>

namespace quorvel {

class RosterListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;

    explicit RosterListView(QWidget* parent = nullptr);

    // The row being swiped and how far it has moved to the left, for the delegate.
    int swipeRow() const { return m_swipeRow; }
    int swipeOffset() const { return m_swipeOffset; }

signals:
    void tapped(int row);
    // The swipe went far enough: the list does not remove the row itself, the rebuild after
    // the deletion does.
    void swiped(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Enter on the current row taps it, for the keyboard and for automation.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void endSwipe();

    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_swiping = false;
    int m_swipeRow = -1;
    int m_swipeOffset = 0;
};

}  // namespace quorvel
