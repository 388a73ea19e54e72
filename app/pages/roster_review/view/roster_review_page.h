#pragma once
// The roster review screen: the operator proof-reads a batch of names before it enters the
// roster (class code, rows to correct, reorder, add and remove, further pages appended), and
// saves it. Pushed by the roster screen; closes with the number of students added, or with
// nothing when left by the back arrow. UI thread only; every step that waits checks
// afterwards that the screen still exists.
#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "pages/roster_review/view/roster_sources.h"
#include "pages/roster_review/state/roster_review_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class AppTitleBar;
class BusySpinner;
class ReviewRows;
class WindowManager;

class RosterReviewPage : public QWidget {
    Q_OBJECT
public:
    // Takes over the state (it becomes the page's child); the window manager outlives the
    // screen.
    RosterReviewPage(std::unique_ptr<RosterReviewState> state, RosterSources sources, WindowManager& windows,
                     QWidget* parent = nullptr);

    RosterReviewState& state() { return *m_state; }

    QCoro::Task<> save();
    QCoro::Task<> appendFromSource(ImageSource source);
    QCoro::Task<> showRawTextDialog();
    // The back arrow: asks "放弃未保存的名单？" (取消 / 放弃) when the rows were changed; does
    // nothing while a save runs.
    QCoro::Task<> leave();

private:
    QWidget* buildCodeField();
    void showCodeMessage();
    void showSaving();
    // "3 个姓名需核对 ›" while rows are doubtful; a press goes to the next one.
    void showDoubts();
    void goToNextDoubt();
    // "已追加 3 个姓名", and the page's class heading: filled in when the batch has no code
    // yet, offered when it differs from the batch's.
    void showAppended(int count, const std::optional<QString>& pageCode);

    RosterReviewState* m_state;
    RosterSources m_sources;
    AppTitleBar* m_titleBar;
    QLineEdit* m_code;
    QLabel* m_codeMessage;
    ReviewRows* m_rows;
    QScrollArea* m_scroll;
    QPushButton* m_doubts;
    int m_doubtAt = -1;  // the row the doubt button went to last
    QPushButton* m_save;
    BusySpinner* m_spinner;
};

}  // namespace quorvel
