// The roster screen as the operator uses it: the empty state, search and filter, tapping a
// student, the batch button, swiping a student away, clearing, the add sheet with its three
// ways in (manual input, a recognised page, recognition problems), store failures, and the
// accessible names of its controls and rows.
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "pages/roster/state/roster_list_model.h"
#include "pages/roster/view/roster_list_view.h"
#include "pages/roster/view/roster_page.h"
#include "pages/roster_review/view/roster_review_page.h"
#include "roster_fill.h"
#include "roster_screen_fakes.h"
#include "sandbox.h"
#include "core/paths.h"
#include "roster/roster_service.h"
#include "widgets/bottom_sheet.h"
#include "widgets/window_manager.h"
#include "widgets/notice_banner.h"
#include "widgets/ocr_progress.h"

using namespace quorvel;

namespace {

// The service is built on the first call and lives until the process ends, so the tests here share
// one roster. That is why each test starts with fillRoster, which sets the state it needs, and why
// a change still being saved has to be waited for before the next test begins. Pages opened one
// after another in a test also see the same students and damage notices.
RosterService& store() {
    static RosterService service;
    return service;
}


// Puts a new RosterPage, with its own page state, on a stack window over the shared store, with
// fakes in place of the picture and file sources. The page keeps using windows, which is declared
// first so that it is destroyed last. Scoping a harness in braces therefore amounts to one visit
// to the screen.
struct RosterHarness {
    WindowManager windows;
    test::StackWindow window;
    test::FakeRosterSources fakes;
    RosterPage* page = nullptr;
    std::optional<QCoro::Task<std::optional<RosterChoice>>> closed;

    RosterHarness() {
        page = new RosterPage(fakes.sources(), std::make_unique<RosterPageState>(store()), photoRoot(), windows);
        // The task is kept and not awaited, because it finishes when the screen closes;
        // closed->isReady() is how tests show that the screen stayed open. result() moves the task
        // out, so call it once per harness and do not look at closed afterwards.
        closed.emplace(window.stack.push<RosterChoice>(page));
        QVERIFY(QTest::qWaitForWindowExposed(&window.stack));
    }
    QString stats() const { return page->findChild<QLabel*>("rosterStats")->text(); }
    RosterListView* list() const { return page->list(); }
    // Counts what the list displays, after search and filters; the size of the whole roster comes
    // from store().students().
    int rows() const { return list()->model()->rowCount(); }
    QString row(int i) const { return list()->model()->index(i, 0).data().toString(); }
    QString toast() { return test::toastText(&window.stack); }
    QPushButton* fab() const { return page->findChild<QPushButton*>("addFab"); }
    // What the screen closed with; waits for it.
    std::optional<RosterChoice> result() { return QCoro::waitFor(std::move(*closed)); }
    // A mouse drag across row i from near its right edge toward the left, by dx pixels.
    void swipe(int i, int dx) {
        // An item view takes its mouse input on the viewport, and visualRect gives viewport
        // coordinates, so the events below need no conversion.
        QWidget* viewport = list()->viewport();
        const QRect r = list()->visualRect(list()->model()->index(i, 0));
        const QPoint from(r.right() - 10, r.center().y());
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // The drag is sent in four equal steps so that the view sees movement and not one jump:
        // with dx = 500 the offsets are 125, 250, 375 and 500 pixels, with dx = 60 they are 15,
        // 30, 45 and 60.
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from - QPoint(dx * step / 4, 0);
            // A move event has no button of its own, hence NoButton; the held left button goes
            // into the buttons argument, and without it this would be a hover and not a drag.
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(dx, 0));
    }
    // The class-list file the picker will hand over: `name` in the sandbox, holding `bytes`.
    void chooseSpreadsheet(const QString& name, const QByteArray& bytes) {
        // The optional path is what the fake picker answers with. Left empty, it stands for the
        // operator cancelling the choice, as badSpreadsheetChangesNothing does at its end.
        fakes.spreadsheet = test::sandboxDir() + "/" + name;
        QFile file(*fakes.spreadsheet);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Checks that all the bytes were taken; the file is then flushed and closed when it goes
        // out of scope, so it is complete before the page can read it.
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // Picks an entry of the add sheet by its title.
    void addThrough(const QString& title) {
        QTest::mouseClick(fab(), Qt::LeftButton);
        // Waits for the sheet, since the entry can be looked up only once it is the open dialog.
        // Callers must in turn wait for whatever the entry opens.
        QTRY_VERIFY(qobject_cast<BottomSheet*>(test::openDialog()));
        QAbstractButton* entry = test::buttonNamed(test::openDialog(), title);
        QVERIFY(entry);
        entry->click();
    }
};

// Asks the accessibility interface and not the widget's accessibleName property, so it returns
// what a screen reader would be told, including a name Qt derives from a button's caption. An
// object without an interface gives an empty string, which fails the comparison with the expected
// name.
QString accessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

}  // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class TestRosterPage : public QObject {
    Q_OBJECT
private slots:
    void emptyRoster();
    void aDamagedRosterIsSaidUntilClosed();
    void searchAndFilter_data();
    void searchAndFilter();
    void tappingReturnsTheStudent();
    void batch_data();
    void batch();
    void batchOfTheFilteredClass();
    void swipeDeletesAndUpdatesTheStatisticsAtOnce();
    void shortSwipeDeletesNothing();
    void marksMadeUnderneathShowAtOnce();
    void clearAsksFirst();
    void failedDeleteAndClearAreShown();
    void addSheetEntries();
    void manualInputAddsThroughTheReviewScreen();
    void recognisedPageOpensTheReviewScreen();
    void busyDialogStaysUntilRecognitionEnds();
    void recognitionProblemsOpenTheirDialogs_data();
    void recognitionProblemsOpenTheirDialogs();
    void spreadsheetIsReviewedClassByClass();
    void spreadsheetReadingCanBeCancelled();
    void badSpreadsheetChangesNothing();
    void controlsAndRowsHaveAccessibleNames();
};

void TestRosterPage::emptyRoster() {
    test::fillRoster(store(), 0);
    RosterHarness h;
    QVERIFY(!test::buttonNamed(h.page, "连拍"));
    QVERIFY(!test::buttonNamed(h.page, "清空名单"));
    QCOMPARE(h.fab()->text(), QString("拍照获取名单"));
    QStringList shown;
    // Hidden labels are left out, so a text that exists in the page but is not shown does not
    // satisfy the checks below.
    for (QLabel* label : h.page->findChildren<QLabel*>())
        if (label->isVisible())
            shown << label->text();
    QVERIFY(shown.contains("还没有学生名单"));
    QVERIFY(shown.contains("只想拍单张？返回首页点\"立即拍照\"，无需名单"));
    // The floating button carries the same caption, so a search from the page could find that one.
    // Starting from the parent of emptyAdd limits it to the button inside the empty state.
    QVERIFY(
        test::buttonNamed(h.page->findChild<QWidget*>("emptyAdd")->parentWidget(), "拍照获取名单"));
}

void TestRosterPage::aDamagedRosterIsSaidUntilClosed() {
    test::fillRoster(store(), 0);
    QFile file(store().file());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The array breaks off inside the second record, so the file as a whole is not valid JSON
    // although its first student is complete.
    file.write(R"([{"seq":1,"name":"张三","classCode":"71"},{"seq":2,"na)");  // cut off mid-save
    file.close();
    // The service already holds a roster in memory; loading again makes it read the broken file
    // and record one notice.
    QCoro::waitFor(store().load());
    QCOMPARE(store().damageNotices().size(), 1);
    const QString notice = store().damageNotices().first();
    {
        // This visit ends without the banner being closed, so the notice must still be there for
        // the next page.
        RosterHarness first;
        auto* banner = first.page->findChild<NoticeBanner*>();
        QVERIFY(banner && banner->isVisible());
        QCOMPARE(banner->findChild<QLabel*>()->text(), notice);
        QVERIFY(notice.startsWith(QStringLiteral("名单文件已损坏，已另存为 ")));
    }
    {
        // Told again on the next visit, until closed.
        RosterHarness second;
        auto* banner = second.page->findChild<NoticeBanner*>();
        QVERIFY(banner->isVisible());
        QTest::mouseClick(test::buttonNamed(banner, "知道了"), Qt::LeftButton);
        QVERIFY(!banner->isVisible());
    }
    // A third page, built after the banner was closed on the second: the dismissal has to be
    // remembered outside the page for the banner to stay hidden here.
    RosterHarness later;
    QVERIFY(!later.page->findChild<NoticeBanner*>()->isVisible());
    // Removes the copies the service set aside, so that they do not pile up beside the roster file
    // for later tests.
    for (const QString& copy : QDir(QFileInfo(store().file()).path()).entryList({"*.damaged-*"}))
        QFile::remove(QFileInfo(store().file()).path() + "/" + copy);
}

void TestRosterPage::searchAndFilter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("onlyPending");
    QTest::addColumn<QStringList>("rows");
    // The query is matched against the padded number too: "07" is found in 007, but neither in 017
    // nor in the class code 71.
    QTest::newRow("07") << "07" << false << QStringList{"007  学生7"};
    QStringList everybody;
    for (int i = 1; i <= 20; ++i)
        everybody << QStringLiteral("%1  学生%2").arg(i, 3, 10, QChar('0')).arg(i);
    // The 7 in class code 71 matches everyone, so one digit brings back all 20 rows and not just
    // students 7 and 17.
    QTest::newRow("7: everybody of class 71") << "7" << false << everybody;
    QTest::newRow("17") << "17" << false << QStringList{"017  学生17"};
    QTest::newRow("nobody") << "王" << false << QStringList{};
    // The text alone matches students 1 and 10 to 19. The first 12 are photographed, so the
    // pending filter leaves 13 to 19, which shows that both conditions apply together.
    QTest::newRow("pending 学生1x")
        << "学生1" << true
        << QStringList{"013  学生13", "014  学生14", "015  学生15", "016  学生16",
                       "017  学生17", "018  学生18", "019  学生19"};
}

void TestRosterPage::searchAndFilter() {
    QFETCH(QString, query);
    QFETCH(bool, onlyPending);
    QFETCH(QStringList, rows);
    test::fillRoster(store(), 20, 12);
    RosterHarness h;
    test::typeText(h.page->findChild<QLineEdit*>("rosterSearch"), query);
    if (onlyPending)
        QTest::mouseClick(h.page->findChild<QPushButton*>("onlyPending"), Qt::LeftButton);
    QStringList shown;
    // The rows are read without waiting, so the search and the filter must take effect during the
    // event that changes them.
    for (int i = 0; i < h.rows(); ++i) shown << h.row(i);
    QCOMPARE(shown, rows);
    // The statistics describe the whole roster: 20 students, 12 photographed, 8 left, whatever the
    // query leaves in the list.
    QCOMPARE(h.stats(), QString("共 20 人\u3000已拍 12 人\u3000未拍 8 人"));
}

void TestRosterPage::tappingReturnsTheStudent() {
    test::fillRoster(store(), 5, 2);
    RosterHarness h;
    // Row 1 is the second student, who is already photographed; a tap must still return that
    // student so that the picture can be taken again.
    QTest::mouseClick(h.list()->viewport(), Qt::LeftButton, {},
                      h.list()->visualRect(h.list()->model()->index(1, 0)).center());
    const auto choice = h.result();
    QVERIFY(choice);
    QCOMPARE(choice->student->seq, 2);  // photographed, chosen again
    QVERIFY(!choice->batch);
}

void TestRosterPage::batch_data() {
    QTest::addColumn<int>("photographed");
    QTest::newRow("some left") << 3;
    QTest::newRow("all done") << 5;
}

void TestRosterPage::batch() {
    QFETCH(int, photographed);
    test::fillRoster(store(), 5, photographed);
    RosterHarness h;
    // Narrows the list to student 5. With three photographed the batch must nevertheless start at
    // student 4, the first one pending in the whole roster.
    test::typeText(h.page->findChild<QLineEdit*>("rosterSearch"), "学生5");
    QTest::mouseClick(test::buttonNamed(h.page, "连拍"), Qt::LeftButton);
    if (photographed == 5) {
        QTRY_COMPARE(h.toast(), QString("全部学生已拍摄完毕"));
        // Gives a wrongly closing screen time to do so; checked straight after the toast, the task
        // might not be ready yet even if the screen were on its way out.
        QTest::qWait(50);
        QVERIFY(!h.closed->isReady());
        return;
    }
    const auto choice = h.result();
    QVERIFY(choice && choice->batch);
    QCOMPARE(choice->student->seq, 4);  // search ignored
}

// Classes 71, 72 and 83: the class filter shows one and "连拍 72 班" photographs 72 alone; a
// class photographed to the end says so and the screen stays.
void TestRosterPage::batchOfTheFilteredClass() {
    test::fillRoster(store(), 0);
    QCoro::waitFor(store().addNames("71", {"张三", "李四"}));
    QCoro::waitFor(store().addNames("72", {"王五", "赵六"}));
    QCoro::waitFor(store().addNames("83", {"孙七"}));
    // Numbering runs on across the classes, so index 2 is 王五 with number 3, the first of class 72.
    // That leaves 赵六 as the one pending student of the class.
    QCoro::waitFor(store().markPhotoed(store().students()[2], "/photos/003_王五.jpg"));
    RosterHarness h;
    auto* classes = h.page->findChild<QComboBox*>("classFilter");
    QVERIFY(classes && classes->isVisible());
    // Qt's accessible combo box says the class shown; the box itself is named.
    QCOMPARE(classes->accessibleName(), QString("只看班级"));
    QCOMPARE(accessibleName(classes), QString("全部班级"));
    QStringList items;
    for (int i = 0; i < classes->count(); ++i) items << classes->itemText(i);
    QCOMPARE(items, (QStringList{"全部班级", "71 班", "72 班", "83 班"}));
    QVERIFY(test::buttonNamed(h.page, "连拍"));

    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand. Index 2 is class 72, because index 0 is the entry for all
    // classes.
    classes->setCurrentIndex(2);
    emit classes->activated(2);
    QCOMPARE(h.rows(), 2);
    QCOMPARE(h.row(0), QString("003  王五"));
    QVERIFY(!test::buttonNamed(h.page, "连拍"));
    QTest::mouseClick(test::buttonNamed(h.page, "连拍 72 班"), Qt::LeftButton);
    const auto choice = h.result();
    QVERIFY(choice && choice->batch);
    QCOMPARE(choice->student->name, QString("赵六"));
    QCOMPARE(choice->batchClass, QString("72"));

    // Completes class 72, while 张三, 李四 and 孙七 are still pending; the message below must therefore
    // speak of the class and not of the whole roster.
    QCoro::waitFor(store().markPhotoed(store().students()[3], "/photos/004_赵六.jpg"));
    RosterHarness again;
    // This time the class is narrowed by typing its code into the search field, without touching
    // the combo box, and the button must name the class all the same.
    test::typeText(again.page->findChild<QLineEdit*>("rosterSearch"), "72");
    QTest::mouseClick(test::buttonNamed(again.page, "连拍 72 班"), Qt::LeftButton);
    QTRY_COMPARE(again.toast(), QString("72 班学生已拍摄完毕"));
    QTest::qWait(50);
    QVERIFY(!again.closed->isReady());
    store().waitForSaves();
}

void TestRosterPage::swipeDeletesAndUpdatesTheStatisticsAtOnce() {
    test::fillRoster(store(), 4, 1);
    RosterHarness h;
    h.swipe(1, 500);
    QTRY_COMPARE(h.stats(), QString("共 3 人\u3000已拍 1 人\u3000未拍 2 人"));
    // Deleting does not renumber: with student 2 gone, row 1 shows student 3 under the old number
    // 003.
    QCOMPARE(h.row(1), QString("003  学生3"));
    store().waitForSaves();
    QCOMPARE(store().students().size(), 3);
    QVERIFY(!h.closed->isReady());
}

void TestRosterPage::shortSwipeDeletesNothing() {
    test::fillRoster(store(), 3);
    RosterHarness h;
    // 60 pixels is too short a drag to delete. It must not fall back to being a tap either, which
    // would close the screen with a student, so both are checked after a pause.
    h.swipe(0, 60);
    QTest::qWait(100);
    QCOMPARE(h.rows(), 3);
    QVERIFY2(!h.closed->isReady(), "a swipe is not a tap");
}

void TestRosterPage::marksMadeUnderneathShowAtOnce() {
    test::fillRoster(store(), 3, 0);
    QCoro::waitFor(store().addNames("72", {"赵六"}, {"2024017"}));
    RosterHarness h;
    QCOMPARE(h.stats(), QString("共 4 人\u3000已拍 0 人\u3000未拍 4 人"));
    // The batch running under the roster screen marks a student.
    QCoro::waitFor(store().markPhotoed(store().students()[0], "/photos/001.jpg"));
    QTRY_COMPARE(h.stats(), QString("共 4 人\u3000已拍 1 人\u3000未拍 3 人"));
    // The 学号 is shown under the name.
    QCOMPARE(h.list()->model()->index(3, 0).data(RosterListModel::SubtitleRole).toString(),
             QStringLiteral("年班级 72　学号 2024017"));
    store().waitForSaves();
}

void TestRosterPage::clearAsksFirst() {
    test::fillRoster(store(), 3, 1);
    RosterHarness h;
    QTest::mouseClick(h.page->findChild<QWidget*>("clear"), Qt::LeftButton);
    QTRY_VERIFY(test::openDialog());
    QCOMPARE(test::openDialog()->accessibleName(), QString("清空名单？"));
    QVERIFY(test::dialogText(test::openDialog())
                .contains("仅清空本机名单记录，不会删除已保存的照片。"));
    test::buttonNamed(test::openDialog(), "取消")->click();
    QTRY_VERIFY(!test::openDialog());
    QCOMPARE(h.rows(), 3);
    // Closing it any other way (a click beside it, Escape) is a no too.
    QTest::mouseClick(h.page->findChild<QWidget*>("clear"), Qt::LeftButton);
    QTRY_VERIFY(test::openDialog());
    // The overlay covers more than its card, and the point (5, 5) near its corner lies beside the
    // card, so this is a click outside the question.
    QTest::mouseClick(test::openDialog(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!test::openDialog());
    QTest::mouseClick(h.page->findChild<QWidget*>("clear"), Qt::LeftButton);
    QTRY_VERIFY(test::openDialog());
    QTest::keyClick(test::openDialog(), Qt::Key_Escape);
    QTRY_VERIFY(!test::openDialog());
    // Leaves time for a clearing set off by one of the refusals to arrive before the rows and the
    // store are counted.
    QTest::qWait(50);
    QCOMPARE(h.rows(), 3);
    QCOMPARE(store().students().size(), 3);
    QTest::mouseClick(h.page->findChild<QWidget*>("clear"), Qt::LeftButton);
    QTRY_VERIFY(test::openDialog());
    test::buttonNamed(test::openDialog(), "清空")->click();
    QTRY_VERIFY(store().students().isEmpty());
    QTRY_COMPARE(h.fab()->text(), QString("拍照获取名单"));
    QVERIFY(store().students().isEmpty());
    QVERIFY(!test::buttonNamed(h.page, "连拍"));
}

void TestRosterPage::failedDeleteAndClearAreShown() {
    test::fillRoster(store(), 3);
    RosterHarness h;
    // Puts a directory where the roster file should be. It holds a subdirectory, so it cannot
    // simply be replaced by a file, and every save fails until it is removed at the end.
    QFile::remove(store().file());
    QVERIFY(QDir().mkpath(store().file() + "/blocked"));
    h.swipe(0, 500);
    QTRY_VERIFY2(h.toast().startsWith("删除失败："), qPrintable(h.toast()));
    // Compared with the store and not with a fixed 3: what matters is that the list and the
    // service agree after the failed deletion.
    QCOMPARE(h.rows(), int(store().students().size()));
    QTest::mouseClick(h.page->findChild<QWidget*>("clear"), Qt::LeftButton);
    QTRY_VERIFY(test::openDialog());
    test::buttonNamed(test::openDialog(), "清空")->click();
    QTRY_VERIFY2(h.toast().startsWith("清空失败："), qPrintable(h.toast()));
    // The store is shared, so the path must be freed again or the saves of the following tests
    // would fail as well.
    QDir(store().file()).removeRecursively();
}

void TestRosterPage::addSheetEntries() {
    test::fillRoster(store(), 2);
    RosterHarness h;
    QCOMPARE(h.fab()->text(), QString("继续添加"));
    QTest::mouseClick(h.fab(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<BottomSheet*>(test::openDialog()));
    ModalOverlay* sheet = test::openDialog();
    for (const char* title : {"拍照识别名单", "从相册选图识别", "手动录入", "从表格导入"})
        QVERIFY2(test::buttonNamed(sheet, QString::fromUtf8(title)), title);
    // The sheet lies across the bottom edge of the window.
    const QRect card = sheet->card()->geometry();
    QCOMPARE(card.bottom(), sheet->rect().bottom());
    QCOMPARE(card.width(), sheet->width());
    // A click above it closes it without a choice; so does Escape.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 5));
    QTRY_VERIFY(!test::openDialog());
    QTest::mouseClick(h.fab(), Qt::LeftButton);
    QTRY_VERIFY(test::openDialog());
    QTest::keyClick(test::openDialog(), Qt::Key_Escape);
    QTRY_VERIFY(!test::openDialog());
    QTest::qWait(50);
    // None of the picture sources was asked, so closing the sheet was not taken for a choice.
    QVERIFY(h.fakes.asked.isEmpty());
    QCOMPARE(h.window.stack.currentWidget(), h.page);
}

void TestRosterPage::manualInputAddsThroughTheReviewScreen() {
    test::fillRoster(store(), 2);
    RosterHarness h;
    h.addThrough("手动录入");
    QTRY_VERIFY(qobject_cast<RosterReviewPage*>(h.window.stack.currentWidget()));
    auto* review = qobject_cast<RosterReviewPage*>(h.window.stack.currentWidget());
    // The class code is already filled in with the class of the students in the roster; the
    // operator has not typed it.
    QCOMPARE(review->state().classCode(), QString("71"));
    test::typeText(review->findChildren<QLineEdit*>().last(), "新同学");
    review->state().setRowText(0, "新同学");
    // Saves through the page's own method and waits for it; the review then closes by itself and
    // the roster is on top again.
    QCoro::waitFor(review->save());
    QTRY_COMPARE(h.window.stack.currentWidget(), h.page);
    QTRY_COMPARE(h.rows(), 3);
    QCOMPARE(h.row(2), QString("003  新同学"));
    QCOMPARE(h.toast(), QString());  // no message after manual input
}

void TestRosterPage::recognisedPageOpensTheReviewScreen() {
    test::fillRoster(store(), 0);
    RosterHarness h;
    h.fakes.result.names = {"张三", "李四"};
    h.fakes.result.classCode = "73";
    h.fakes.result.rawText = "初一（3）班\n张三\n李四";
    h.fakes.result.elementCount = 3;
    // One score per name, in the same order. 0.93 is accepted and 0.52 is marked as doubtful,
    // which gives the {false, true} checked below.
    h.fakes.result.lowestScores = {0.93, 0.52};
    h.addThrough("拍照识别名单");
    QTRY_VERIFY(qobject_cast<RosterReviewPage*>(h.window.stack.currentWidget()));
    QCOMPARE(h.fakes.asked, QList<ImageSource>{ImageSource::Camera});
    auto* review = qobject_cast<RosterReviewPage*>(h.window.stack.currentWidget());
    const RosterReviewParams& p = review->state().params();
    QCOMPARE(p.imagePath, std::optional<QString>("/tmp/page.jpg"));
    QCOMPARE(review->state().rows(), (QStringList{"张三", "李四"}));
    QCOMPARE(review->state().classCode(), QString("73"));
    QCOMPARE(p.elementCount, 3);
    QCOMPARE(p.doubtful, (QList<bool>{false, true}));
    QVERIFY(test::busyDialogGone(h.page));
    QCoro::waitFor(review->save());
    QTRY_COMPARE(h.toast(), QString("已新增 2 人，序号自动顺延"));
    QTRY_COMPARE(h.stats(), QString("共 2 人\u3000已拍 0 人\u3000未拍 2 人"));
    // The message is this screen's, above its add button.
    auto* toast = h.page->findChild<Toast*>(QString(), Qt::FindDirectChildrenOnly);
    // Looks among the page's direct children, so a toast belonging to the window or to another
    // screen does not count.
    QVERIFY(toast && toast->isVisible());
    QVERIFY(!toast->geometry().intersects(h.fab()->geometry()));
}

void TestRosterPage::busyDialogStaysUntilRecognitionEnds() {
    test::fillRoster(store(), 0);
    RosterHarness h;
    h.fakes.result.names = {"张三"};
    h.fakes.result.elementCount = 1;
    // The fake recognition does not finish while this promise is open, which keeps the busy dialog
    // up for as long as the test needs. The promise has to be started before the entry is chosen,
    // and finish() below lets the recognition go on.
    h.fakes.hold = std::make_shared<QPromise<void>>();
    h.fakes.hold->start();
    h.addThrough("从相册选图识别");
    QTRY_VERIFY(qobject_cast<OcrProgress*>(test::openDialog()));
    ModalOverlay* busy = test::openDialog();
    QVERIFY(test::dialogText(busy).contains("正在识别名单…"));
    // Neither a click beside it nor Escape closes it, and the screen under it takes no click.
    QTest::mouseClick(busy, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(busy, Qt::Key_Escape);
    // Through the window, which hands the press to the widget on top at that point.
    QTest::mouseClick(busy->window()->windowHandle(), Qt::LeftButton, {},
                      h.fab()->mapTo(busy->window(), h.fab()->rect().center()));
    // Lets any effect of the three attempts appear. Afterwards the same dialog object must still
    // be open and no other screen may be on the stack.
    QTest::qWait(50);
    QCOMPARE(test::openDialog(), busy);
    QCOMPARE(h.window.stack.currentWidget(), h.page);
    h.fakes.hold->finish();
    QTRY_VERIFY(qobject_cast<RosterReviewPage*>(h.window.stack.currentWidget()));
    QVERIFY(test::busyDialogGone(h.page));
}

void TestRosterPage::recognitionProblemsOpenTheirDialogs_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("elements");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("error") << "文件不存在: /x.jpg" << 0 << "识别失败"
                           << "文件不存在: /x.jpg";
    // No error and no elements is a case of its own: reading the picture worked but found nothing,
    // so the title and the text differ from those of a failure.
    QTest::newRow("no text") << "" << 0 << "没识别到任何文字"
                             << "文字识别没识别到任何文字元素。可能原因：\n• 照片太模糊或光线太暗";
}

void TestRosterPage::recognitionProblemsOpenTheirDialogs() {
    QFETCH(QString, error);
    QFETCH(int, elements);
    QFETCH(QString, title);
    QFETCH(QString, text);
    test::fillRoster(store(), 1);
    RosterHarness h;
    h.fakes.result = error.isEmpty() ? OcrRosterResult{} : OcrRosterResult::failure(error);
    // Set after the result is assigned, since the assignment replaces the whole object, including
    // its element count.
    h.fakes.result.elementCount = elements;
    h.addThrough("从相册选图识别");
    // Waits for the title and not just for any dialog, because the busy dialog may be the open one
    // first.
    QTRY_VERIFY(test::openDialog() && test::openDialog()->accessibleName() == title);
    QVERIFY2(test::dialogText(test::openDialog()).contains(text),
             qPrintable(test::dialogText(test::openDialog())));
    test::buttonNamed(test::openDialog(), "确定")->click();
    QTRY_VERIFY(!test::openDialog());
    QCOMPARE(h.window.stack.currentWidget(), h.page);
    QCOMPARE(store().students().size(), 1);
}

void TestRosterPage::controlsAndRowsHaveAccessibleNames() {
    test::fillRoster(store(), 3);
    RosterHarness h;
    QCOMPARE(accessibleName(test::buttonNamed(h.page, "连拍")), QString("连拍"));
    QCOMPARE(accessibleName(h.page->findChild<QWidget*>("clear")), QString("清空名单"));
    QCOMPARE(accessibleName(h.fab()), QString("继续添加"));
    QCOMPARE(accessibleName(h.page->findChild<QWidget*>("onlyPending")), QString("仅未拍"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(h.list());
    QVERIFY(list);
    QStringList rows;
    // The list's accessible children are its rows, so each student must be readable by number and
    // name without looking at the screen.
    for (int i = 0; i < list->childCount(); ++i) rows << list->child(i)->text(QAccessible::Name);
    QVERIFY2(rows.contains("001  学生1") && rows.contains("003  学生3"),
             qPrintable(rows.join('|')));
}

void TestRosterPage::spreadsheetIsReviewedClassByClass() {
    test::fillRoster(store(), 1);
    RosterHarness h;
    h.chooseSpreadsheet("名单.csv",
                        "学号,姓名,班级\n2024001,李明,71\n2024002,王芳,72\n2024003,赵强,71\n2024004,孙丽,73\n");
    h.addThrough("从表格导入");
    // One review per class code, in the order the codes first appear.
    QTRY_VERIFY(qobject_cast<RosterReviewPage*>(h.window.stack.currentWidget()));
    auto* review = qobject_cast<RosterReviewPage*>(h.window.stack.currentWidget());
    QVERIFY(test::busyDialogGone(h.page));
    // Four students in three class codes make three batches. Class 71 comes first and gathers
    // lines one and three, 李明 and 赵强, although 王芳 of class 72 stands between them.
    QCOMPARE(review->state().params().title, QString("校对名单 · 第 1/3 批"));
    QCOMPARE(review->state().classCode(), QString("71"));
    QCOMPARE(review->state().rows(), (QStringList{"李明", "赵强"}));
    QCOMPARE(review->state().rowStudentId(1), QString("2024003"));
    // The review on top once it is the given batch's (a new screen may reuse the old address).
    const auto reviewOf = [&](const QString& title) -> RosterReviewPage* {
        auto* top = qobject_cast<RosterReviewPage*>(h.window.stack.currentWidget());
        return top && top->state().params().title == title ? top : nullptr;
    };
    QCoro::waitFor(review->save());
    QTRY_VERIFY(reviewOf("校对名单 · 第 2/3 批"));
    review = reviewOf("校对名单 · 第 2/3 批");
    QCOMPARE(review->state().classCode(), QString("72"));
    // Leaving a batch's review skips it; the next one follows.
    QTest::mouseClick(review->findChild<QWidget*>("back"), Qt::LeftButton);
    QTRY_VERIFY(reviewOf("校对名单 · 第 3/3 批"));
    review = reviewOf("校对名单 · 第 3/3 批");
    QCOMPARE(review->state().classCode(), QString("73"));
    QCoro::waitFor(review->save());
    QTRY_COMPARE(h.window.stack.currentWidget(), h.page);
    // Two students from class 71 and one from class 73 make 3 added; class 72 was left without
    // saving and counts as the 1 batch skipped.
    QTRY_COMPARE(h.toast(), QString("已新增 3 人，序号自动顺延；跳过 1 批"));
    QTRY_COMPARE(h.stats(), QString("共 4 人\u3000已拍 0 人\u3000未拍 4 人"));
    QStringList students;
    // Joins number, name, class and student id into one string, with "-" for a missing id: the
    // student who was there before reads 001, 学生1, 71, -. The skipped 王芳 leaves no gap, so 孙丽 gets
    // 004.
    for (const StudentPtr& s : store().students())
        students << s->seqPadded() + s->name + s->classCode + s->studentId.value_or("-");
    QCOMPARE(students, (QStringList{"001学生171-", "002李明712024001", "003赵强712024003",
                                    "004孙丽732024004"}));
}

void TestRosterPage::spreadsheetReadingCanBeCancelled() {
    test::fillRoster(store(), 2);
    RosterHarness h;
    // Large enough to be still reading when the operator cancels.
    QByteArray rows("姓名,班级,学号,备注一,备注二,备注三,备注四,备注五\n");
    // With the header this makes 20000 lines of eight columns; the filler columns are there to
    // make the reading take longer.
    for (int i = 0; i < 19999; ++i)
        rows += QStringLiteral("学生%1,71,%1,一二三四五,一二三四五,一二三四五,一二三四五,一二三四五\n")
                    .arg(i)
                    .toUtf8();
    h.chooseSpreadsheet("大名单.csv", rows);
    h.addThrough("从表格导入");
    // A QPointer turns null when its widget is destroyed, so the wait for !busy below proves that
    // the dialog is gone without touching a dead pointer.
    QPointer<QWidget> busy;
    QTRY_VERIFY((busy = h.page->window()->findChild<QWidget*>("ocrProgress")));
    QAbstractButton* cancel = test::buttonNamed(busy, "取消");
    QVERIFY(cancel);
    cancel->click();
    QTRY_VERIFY(!busy);
    // The reading's result, when it comes, is dropped: no review, no message.
    QTest::qWait(1500);
    QCOMPARE(h.window.stack.currentWidget(), h.page);
    QVERIFY(!test::openDialog());
    QCOMPARE(store().students().size(), 2);
}

void TestRosterPage::badSpreadsheetChangesNothing() {
    test::fillRoster(store(), 2);
    RosterHarness h;
    // The heading row names a student id and a class but no name, so the file can be read yet
    // gives no students to review.
    h.chooseSpreadsheet("没有姓名.csv", "学号,班级\n2024001,71\n");
    h.addThrough("从表格导入");
    QTRY_VERIFY(test::openDialog() && test::openDialog()->accessibleName() == "无法导入表格");
    QVERIFY(test::busyDialogGone(h.page));
    QVERIFY2(test::dialogText(test::openDialog()).contains("表格中找不到姓名列：请在第一行写上“姓名”"),
             qPrintable(test::dialogText(test::openDialog())));
    test::buttonNamed(test::openDialog(), "确定")->click();
    QTRY_VERIFY(!test::openDialog());
    QCOMPARE(h.window.stack.currentWidget(), h.page);
    QCOMPARE(store().students().size(), 2);
    // Cancelling the file choice does nothing at all.
    h.fakes.spreadsheet.reset();
    h.addThrough("从表格导入");
    // Nothing is expected to happen, so there is no condition to wait for; the fixed pause gives a
    // dialog or a review screen the chance to appear.
    QTest::qWait(200);
    QVERIFY(!test::openDialog());
    QCOMPARE(h.window.stack.currentWidget(), h.page);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below, after the class is complete.
QUORVEL_TEST_WIDGETS_MAIN(TestRosterPage)
#include "tst_roster_page.moc"
