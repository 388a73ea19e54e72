#pragma once
// The roster screen: the roster's statistics, search and filter, the list of students, and
// from here the shooting of one student, of one class or of the whole roster, deleting and clearing, and
// adding names (photographed or picked paper lists, or typed in on the review screen).
// Pushed by the capture screen's side panel; closes with a RosterChoice, or with nothing when
// left by the back arrow. UI thread only; every step that waits checks afterwards that the
// screen still exists.
#include <qcoro/qcorotask.h>
#include <QWidget>
#include <memory>

#include "pages/roster/state/roster_page_state.h"
#include "pages/roster_review/view/roster_sources.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class AppTitleBar;
class RosterListModel;
class RosterListView;
class WindowManager;

class RosterPage : public QWidget {
    Q_OBJECT
public:
    // Takes over the state (it becomes the page's child). `photoFolder` is the storage's: the
    // check sheets and status lists go to its "核对". The window manager outlives the screen.
    RosterPage(RosterSources sources, std::unique_ptr<RosterPageState> state, QString photoFolder,
               WindowManager& windows,
               QWidget* parent = nullptr);

    RosterPageState& state() { return *m_state; }
    RosterListView* list() const { return m_list; }

    void openCamera(int row);
    QCoro::Task<> deleteStudent(int row);
    QCoro::Task<> confirmClear();
    void startBatch();
    QCoro::Task<> showAddSheet();
    QCoro::Task<> manualInput();
    QCoro::Task<> pickRosterImage(ImageSource source);
    // A class list from a spreadsheet: one review per class code, one after another.
    QCoro::Task<> importSpreadsheet();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildEmpty();
    QWidget* buildList();
    void showState();
    void showClassFilter();
    void placeFab();
    void closeWith(RosterChoice choice);

    WindowManager& m_windows;
    RosterSources m_sources;
    QString m_photoFolder;
    RosterPageState* m_state;
    RosterListModel* m_model;
    QVBoxLayout* m_layout;
    AppTitleBar* m_titleBar = nullptr;
    bool m_titleForEmpty = false;
    QStackedWidget* m_body;
    QLabel* m_stats;
    QLineEdit* m_search;
    QComboBox* m_classFilter;
    QPushButton* m_batch = nullptr;  // on the title bar while there is a roster
    RosterListView* m_list;
    QPushButton* m_fab;
};

}  // namespace quorvel
