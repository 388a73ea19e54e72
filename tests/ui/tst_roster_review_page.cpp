// The roster review screen as the operator uses it: the class-code field's input rules, the
// save button's label and validation messages, saving and closing with the count, removing
// and dragging rows, doubtful names, appending further pages, the diagnostics dialogs and
// accessible names.
#include <QAccessible>
#include <QClipboard>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "pages/roster_review/view/review_rows.h"
#include "pages/roster_review/view/roster_review_page.h"
#include "roster_fill.h"
#include "roster_screen_fakes.h"
#include "widgets/page_image_viewer.h"
#include "widgets/zoomable_image.h"
#include "sandbox.h"
#include "roster/roster_service.h"
#include "widgets/window_manager.h"

using namespace quorvel;

namespace {

// One roster service shared by every test in the program, built on the first call. Tests that
// count students or check sequence numbers depend on init() having emptied it first.
RosterService& store() {
    static RosterService service;
    return service;
}

// Opens one review screen on a real window stack with faked photo sources and keeps everything a
// test needs to drive it. Each harness makes its own page, but they all write to the same store(),
// so a second harness in one test sees what the first one saved. Members are destroyed in reverse
// order, so the window goes before the window manager.
struct ReviewHarness {
    WindowManager windows;
    test::StackWindow window;
    test::FakeRosterSources fakes;
    RosterReviewPage* page = nullptr;
    // The running push. The outer optional is there because the task can be started only once the
    // page exists. The task's own result is the number of students saved, or empty when the screen
    // was left without saving. Tests move the task out to read that result, so check isReady()
    // before doing so, not after.
    std::optional<QCoro::Task<std::optional<int>>> closed;

    explicit ReviewHarness(RosterReviewParams params) {
        page = new RosterReviewPage(std::make_unique<RosterReviewState>(std::move(params), store()), fakes.sources(),
                                    windows);
        // The task is kept, not awaited: it finishes when the screen closes, and the test has to
        // act on the screen in the meantime.
        closed.emplace(window.stack.push<int>(page));
        QVERIFY(QTest::qWaitForWindowExposed(&window.stack));
    }
    QLineEdit* code() const { return page->findChild<QLineEdit*>("classCode"); }
    // Looked up afresh on each call because rows come, go and change places. An index therefore
    // refers to the current order, while a pointer kept across a change may belong to another
    // position.
    QList<QLineEdit*> fields() const { return page->findChild<ReviewRows*>()->fields(); }
    QStringList rowTexts() const {
        QStringList texts;
        for (QLineEdit* f : fields()) texts << f->text();
        return texts;
    }
    // Found by its "filled" property, not by its text, since the label changes with the number of
    // rows. Gives the first filled button, or null if the page has none.
    QPushButton* saveButton() const {
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->property("filled").toBool())
                return b;
        return nullptr;
    }
    QString toast() { return test::toastText(&window.stack); }
    // Per row: whether it shows the doubtful flag, its line under the field included.
    QList<bool> flags() const {
        // Reads the flag from two places, the rows widget's own answer and the label the operator
        // sees, so that a state change which does not reach the screen shows up as unflagged.
        // isHidden() asks about the label itself, where isVisible() would also be false because of
        // a hidden parent.
        auto* rows = page->findChild<ReviewRows*>();
        QList<bool> shown;
        for (int i = 0; i < fields().size(); ++i) {
            bool line = false;
            for (const QLabel* label : fields()[i]->parentWidget()->findChildren<QLabel*>())
                line |= !label->isHidden() && label->text() == "可能识别有误，请核对";
            shown << (rows->showsDoubt(i) && line);
        }
        return shown;
    }
    // Drags row `from` by its handle to just above the middle of row `below`'s lower edge.
    void dragBelow(int from, int below) {
        auto* rows = page->findChild<ReviewRows*>();
        // The handle is taken as the last direct child of the row widget. The name check below
        // catches a changed row layout, which would otherwise make the drag grab some other
        // widget.
        QWidget* handle = fields()[from]
                              ->parentWidget()
                              ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                              .last();
        QCOMPARE(handle->accessibleName(), QString("拖动调整顺序"));
        QWidget* target = fields()[below]->parentWidget();
        // Below that row's middle, above the next one's.
        const QPoint at = handle->mapFrom(rows, QPoint(10, target->geometry().bottom() - 2));
        // Positions are in the handle's own coordinates for all three steps, even though the end
        // point lies far outside it: while a button is held, a widget goes on receiving the mouse.
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
        // A move has no button of its own, hence NoButton, and carries the held one in the buttons
        // set. Without LeftButton there it would be a plain hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    }
};

// Asks the accessibility interface, as a screen reader does, so a name that comes from a button's
// text counts as well as one set by hand. An object without an interface gives an empty string,
// which fails the comparison instead of crashing.
QString accessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QString accessibleDescription(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Description) : QString();
}

}  // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the test of the
// same name. Tests share nothing but the store and the clipboard, so they can run alone or in
// another order.
class TestRosterReviewPage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before each data row, so no row sees
    // students saved by the one before.
    void init() { test::fillRoster(store(), 0); }
    void classCodeTakesOnlyTwoDigitsOneToNine();
    void pageImageOpensLargeToZoomAndPan();
    void doubtfulNamesAreCountedAndVisitedInTurn();
    void saveValidationMessages_data();
    void saveValidationMessages();
    void saveAddsCleanedNamesAndCloses();
    void failedSaveStaysWithItsRows();
    void removeButtonOnlyWithTwoRows();
    void dragFirstRowBelowTheThird();
    void doubtfulRowsAreFlaggedUntilEdited();
    void appendPage_data();
    void appendPage();
    void furtherPageKeepsSameNamesAndOffersItsClass();
    void importedAgain_data();
    void importedAgain();
    void messageBelongsToTheScreenAndLeavesSaveFree();
    void recognitionProblemsOpenTheirDialogs();
    void rawTextButtonOnlyForRecognisedPages();
    void backArrowReturnsNothing();
    void backArrowAsksBeforeDroppingEdits();
    void pastedLinesEnterAndManualAddMakeRows();
    void backArrowWaitsForASave();
    void studentNumbersStayWithTheirRows();
    void controlsHaveAccessibleNames();
};

// Digits are filtered one by one as they arrive, and the field holds two at most. The test needs
// the field to start empty, so it opens the screen with no code and no saved roster.
void TestRosterReviewPage::classCodeTakesOnlyTwoDigitsOneToNine() {
    ReviewHarness h({});
    QLineEdit* code = h.code();
    code->setFocus();
    // Of the four characters only 7 gets through: 0 is outside one to nine, and a and x are not
    // digits. Afterwards 0 is refused again, 1 makes 71, and 2 finds the field full.
    test::typeText(code, "0a7x");
    QCOMPARE(code->text(), QString("7"));
    test::typeText(code, "0");
    test::typeText(code, "1");
    test::typeText(code, "2");
    QCOMPARE(code->text(), QString("71"));
    // With the cursor at the front a further digit is still refused; it must not push the last one
    // out and turn 71 into 37.
    code->home(false);
    test::typeText(code, "3");
    QCOMPARE(code->text(), QString("71"));
    // A paste is filtered, not rejected or cut to its first two characters: "9-3班" loses the dash
    // and the last character and leaves 93.
    QApplication::clipboard()->setText("9-3班");
    code->selectAll();
    code->paste();
    QCOMPARE(code->text(), QString("93"));
    // The state must hold the filtered text too, because the save works from there and not from
    // the field.
    QCOMPARE(h.page->state().classCode(), QString("93"));
}

// Each row has a single thing wrong, so the expected message can have come from one check only.
// The last one uses a space as the name: a row of blanks counts as no name.
void TestRosterReviewPage::saveValidationMessages_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("code 7") << "7"
                            << "张三"
                            << "年班级：格式为两位数字，如 71、93";
    QTest::newRow("no code") << ""
                             << "张三"
                             << "年班级：请填写年班级";
    QTest::newRow("no name") << "71"
                             << " "
                             << "请至少填写一个姓名";
}

void TestRosterReviewPage::saveValidationMessages() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    ReviewHarness h({});
    // Set even when the code is empty, so the test does not depend on what the screen filled in by
    // itself.
    h.code()->setText(code);
    test::typeText(h.fields()[0], name);
    QTest::mouseClick(h.saveButton(), Qt::LeftButton);
    QTRY_COMPARE(h.toast(), message);
    // A refused save must leave the screen open and the roster untouched, not just show a message.
    QVERIFY(!h.closed->isReady());
    QVERIFY(store().students().isEmpty());
}

void TestRosterReviewPage::saveAddsCleanedNamesAndCloses() {
    // This student gives the screen a last used code to offer, and also takes number 001, so the
    // new ones must continue from 002.
    QCoro::waitFor(store().addNames("72", {"老生"}));
    ReviewHarness h({{"张 三", "李四"}, std::nullopt, "", "", 0});
    QCOMPARE(h.code()->text(), QString("72"));  // the last saved code
    h.code()->setText("71");
    QTest::mouseClick(test::buttonNamed(h.page, "手动添加"), Qt::LeftButton);
    QCOMPARE(h.rowTexts(), (QStringList{"张 三", "李四", ""}));
    // The label counts rows, not names: the row just added is still blank and is included.
    QCOMPARE(h.saveButton()->text(), QString("保存名单（3 行）"));
    test::typeText(h.fields()[2], "李四");
    QTest::mouseClick(h.saveButton(), Qt::LeftButton);
    QTRY_VERIFY(h.closed->isReady());
    // The second 李四 is typed on purpose. Equal names within one batch are separate students, so
    // three are saved, not two.
    QCOMPARE(QCoro::waitFor(std::move(*h.closed)), std::optional<int>(3));
    QStringList names;
    // Number, name and class are joined into one string per student, so a single comparison covers
    // the order, the cleaned name (张 三 becomes 张三) and the code.
    for (const StudentPtr& s : store().students()) names << s->seqPadded() + s->name + s->classCode;
    QCOMPARE(names, (QStringList{"001老生72", "002张三71", "003李四71", "004李四71"}));
}

// Makes the write fail by putting a non-empty directory where the roster file belongs, then clears
// it and saves again from the same screen.
void TestRosterReviewPage::failedSaveStaysWithItsRows() {
    ReviewHarness h({{"张三"}, std::nullopt, "71", "", 0});
    QFile::remove(store().file());
    QVERIFY(QDir().mkpath(store().file() + "/blocked"));
    QTest::mouseClick(h.saveButton(), Qt::LeftButton);
    QTRY_VERIFY(h.toast().startsWith("保存失败："));
    QVERIFY(h.saveButton()->isEnabled());
    QCOMPARE(h.rowTexts(), QStringList{"张三"});
    // The student must not stay in memory after a failed write. Otherwise the retry below would
    // end with two students instead of one.
    QVERIFY(store().students().isEmpty());
    QDir(store().file()).removeRecursively();
    QTest::mouseClick(h.saveButton(), Qt::LeftButton);
    QTRY_VERIFY(h.closed->isReady());
    QCOMPARE(store().students().size(), 1);
}

void TestRosterReviewPage::removeButtonOnlyWithTwoRows() {
    ReviewHarness h({{"张三", "李四"}, std::nullopt, "71", "", 0});
    // The remove button is an action inside the name field, which is why the test counts and
    // triggers actions instead of looking for a button.
    QCOMPARE(h.fields()[0]->actions().size(), 1);
    h.fields()[0]->actions().first()->trigger();
    QTRY_COMPARE(h.rowTexts(), QStringList{"李四"});
    QVERIFY2(h.fields()[0]->actions().isEmpty(), "the last row cannot be removed");
}

void TestRosterReviewPage::dragFirstRowBelowTheThird() {
    ReviewHarness h({{"甲", "乙", "丙", "丁"}, std::nullopt, "71", "", 0});
    // The drop point lies past the middle of the third row but before the middle of the fourth, so
    // 甲 lands between 丙 and 丁.
    h.dragBelow(0, 2);
    QTRY_COMPARE(h.rowTexts(), (QStringList{"乙", "丙", "甲", "丁"}));
}

void TestRosterReviewPage::doubtfulRowsAreFlaggedUntilEdited() {
    const QString flag = "可能识别有误，请核对";
    // The last list marks the doubtful rows by position; here it is the first of four.
    ReviewHarness h({{"甲", "乙", "丙", "丁"},
                     std::nullopt,
                     "71",
                     "甲\n乙\n丙\n丁",
                     4,
                     {true, false, false, false}});
    QCOMPARE(h.flags(), (QList<bool>{true, false, false, false}));
    QCOMPARE(h.fields()[0]->toolTip(), flag);
    QCOMPARE(accessibleDescription(h.fields()[0]), flag);
    QVERIFY(h.fields()[1]->toolTip().isEmpty());
    // The flag travels with its row.
    h.dragBelow(0, 2);
    QTRY_COMPARE(h.rowTexts(), (QStringList{"乙", "丙", "甲", "丁"}));
    QCOMPARE(h.flags(), (QList<bool>{false, false, true, false}));
    // Editing the name clears it.
    test::typeText(h.fields()[2], "一");
    // Typing appends to the existing text, so a single added character is enough to count as an
    // edit and drop the flag.
    QCOMPARE(h.rowTexts()[2], QString("甲一"));
    QCOMPARE(h.flags(), (QList<bool>{false, false, false, false}));
    QVERIFY(h.fields()[2]->toolTip().isEmpty());
    // Compared with the flag text and not with an empty string, since the field may have another
    // description of its own.
    QVERIFY(accessibleDescription(h.fields()[2]) != flag);
    // Doubtful names of a further page come flagged.
    h.fakes.result.names = {"戊", "己"};
    // One score per name, in the same order. 0.31 is low enough to be flagged and 0.97 is not, so
    // of the new rows 4 and 5 only row 4 shows the flag.
    h.fakes.result.lowestScores = {0.31, 0.97};
    h.fakes.result.elementCount = 2;
    QTest::mouseClick(test::buttonNamed(h.page, "相册"), Qt::LeftButton);
    QTRY_COMPARE(h.rowTexts().size(), 6);
    QCOMPARE(h.flags(), (QList<bool>{false, false, false, false, true, false}));
}

// The first two rows differ in one point: a page with at least one new name is added whole, known
// names included, while a page of known names adds nothing. The third has text but no names, and
// its message alone carries a button.
void TestRosterReviewPage::appendPage_data() {
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("new and known names")
        << QStringList{"李四", "王五"} << "已追加 2 个姓名；此页标题为 93 班，本批为 71 班" << false
        << QStringList{"张三", "李四", "李四", "王五"};
    QTest::newRow("all names known")
        << QStringList{"张三", "李四"} << "没有识别到新姓名，可手动添加" << false
        << QStringList{"张三", "李四"};
    QTest::newRow("no candidate names")
        << QStringList{} << "没有识别到新姓名，可手动添加" << true << QStringList{"张三", "李四"};
}

void TestRosterReviewPage::appendPage() {
    QFETCH(QStringList, found);
    QFETCH(QString, message);
    QFETCH(bool, withAction);
    QFETCH(QStringList, rows);
    // 李 四 has a space here, while the pages deliver 李四. The two must be treated as the same name,
    // or the "all names known" row would add a student.
    ReviewHarness h({{"张三", "李 四"}, std::nullopt, "71", "第一页", 9});
    h.fakes.result.names = found;
    h.fakes.result.classCode = "93";
    h.fakes.result.rawText = "第二页原文";
    h.fakes.result.elementCount = 4;
    QTest::mouseClick(test::buttonNamed(h.page, "相册"), Qt::LeftButton);
    QTRY_COMPARE(h.toast(), message);
    // The fake notes each source it was asked for, which shows that this button goes to the photo
    // library and not to the camera.
    QCOMPARE(h.fakes.asked, QList<ImageSource>{ImageSource::PhotoLibrary});
    QVERIFY(test::busyDialogGone(h.page));
    // The data rows are written with the plain name, but the screen keeps its first-page spelling
    // until saving, so the expected second row is changed back to 李 四. Rows further down come from
    // the new page and stay plain.
    rows.replace(1, rows[1] == "李四" ? "李 四" : rows[1]);
    QCOMPARE(h.rowTexts(), rows);
    QCOMPARE(h.code()->text(), QString("71"));  // the first page's code stays
    auto* toast = h.window.stack.findChild<Toast*>();
    QAbstractButton* action = test::buttonNamed(toast, "查看原始结果");
    QCOMPARE(action != nullptr, withAction);
    if (!withAction)
        return;
    // Waits past the normal display time, with 200 ms to spare, so a message that hid itself like
    // the others would be gone by now.
    QTest::qWait(Toast::kShowMs + 200);
    QVERIFY2(test::toastText(&h.window.stack) == message, "a message with an action stays");
    QTest::mouseClick(action, Qt::LeftButton);
    QTRY_VERIFY(test::openDialog());
    ModalOverlay* dialog = test::openDialog();
    QVERIFY(test::dialogText(dialog).contains("识别到文字元素数：4"));
    // The dialog must show the page just read, not the first page's text the screen was opened
    // with.
    QCOMPARE(dialog->findChild<QPlainTextEdit*>()->toPlainText(), QString("第二页原文"));
    test::buttonNamed(dialog, "确定")->click();
    QTRY_VERIFY(!test::openDialog());
}

// A further page: its same-name students stay (numbers tell them apart), and its class
// heading fills an empty code or is offered when it differs.
void TestRosterReviewPage::furtherPageKeepsSameNamesAndOffersItsClass() {
    {
        ReviewHarness h({{"王伟", "李娜"}, std::nullopt, "71", "", 2});
        h.fakes.result.names = {"王伟", "张三", "张三"};
        h.fakes.result.classCode = "72";
        h.fakes.result.elementCount = 4;
        QTest::mouseClick(test::buttonNamed(h.page, "相册"), Qt::LeftButton);
        QTRY_COMPARE(h.toast(), QString("已追加 3 个姓名；此页标题为 72 班，本批为 71 班"));
        QCOMPARE(h.rowTexts(), (QStringList{"王伟", "李娜", "王伟", "张三", "张三"}));
        QCOMPARE(h.code()->text(), QString("71"));
        // Taking the offer changes the code for the whole batch, including the rows of the first
        // page, as the saved roster further down shows. It also dismisses the message.
        QTest::mouseClick(test::buttonNamed(h.page->findChild<Toast*>(), "改为 72 班"), Qt::LeftButton);
        QCOMPARE(h.code()->text(), QString("72"));
        QTRY_COMPARE(h.toast(), QString());
        // The same heading again: nothing to offer.
        h.fakes.result.names = {"赵六"};
        // The fake still reports 72, which is now the batch's own code, so the message has neither
        // the class remark nor a button.
        QTest::mouseClick(test::buttonNamed(h.page, "相册"), Qt::LeftButton);
        QTRY_COMPARE(h.toast(), QString("已追加 1 个姓名"));
        QTest::mouseClick(h.saveButton(), Qt::LeftButton);
        // Two rows at the start, three from the first added page and one from the second make six.
        QCOMPARE(QCoro::waitFor(std::move(*h.closed)), std::optional<int>(6));
    }
    QStringList saved;
    for (const StudentPtr& s : store().students()) saved << s->seqPadded() + s->name + s->classCode;
    QCOMPARE(saved, (QStringList{"001王伟72", "002李娜72", "003王伟72", "004张三72", "005张三72",
                                 "006赵六72"}));
    // A batch without a code takes the page's.
    ReviewHarness h({{"王伟"}, std::nullopt, "", "", 1});
    // An empty code in the parameters is not enough: the screen would offer 72, the code just
    // saved, and the page's heading would then count as different instead of filling the field.
    h.code()->clear();
    h.fakes.result.names = {"李娜"};
    h.fakes.result.classCode = "93";
    h.fakes.result.elementCount = 2;
    QTest::mouseClick(test::buttonNamed(h.page, "相册"), Qt::LeftButton);
    QTRY_COMPARE(h.toast(), QString("已追加 1 个姓名，年班级按此页标题填为 93"));
    QCOMPARE(h.code()->text(), QString("93"));
}

// The expected roster after the second save, in order. A dash stands for a student without a
// number.
void TestRosterReviewPage::importedAgain_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("roster");
    QTest::newRow("跳过") << "跳过"
                        << QStringList{"张三2024001", "李四2024002", "王伟-", "王伟-", "新生-"};
    QTest::newRow("仍然添加") << "仍然添加"
                          << QStringList{"张三2024001", "李四2024002", "王伟-", "王伟-", "张三2024001",
                                         "李四2024002", "王伟-", "王伟-", "新生-"};
}

// The same class list imported twice: the second save names how many students are in the
// roster already, and 跳过 adds only the new one, 仍然添加 all of them again.
void TestRosterReviewPage::importedAgain() {
    QFETCH(QString, answer);
    QFETCH(QStringList, roster);
    // Builds the parameters for a list with student numbers. ids may be shorter than names: the
    // second import passes five names and four numbers, and 新生 ends up without one.
    const auto list = [](const QStringList& names, const QStringList& ids) {
        RosterReviewParams params{names, std::nullopt, "71", "", 0};
        params.studentIds = ids;
        return params;
    };
    const QStringList names{"张三", "李四", "王伟", "王伟"};
    const QStringList ids{"2024001", "2024002", "", ""};
    {
        ReviewHarness first(list(names, ids));
        QTest::mouseClick(first.saveButton(), Qt::LeftButton);
        QCOMPARE(QCoro::waitFor(std::move(*first.closed)), std::optional<int>(4));
    }
    QTRY_VERIFY(!test::openDialog());
    ReviewHarness again(list(names + QStringList{"新生"}, ids));
    QTest::mouseClick(again.saveButton(), Qt::LeftButton);
    QTRY_VERIFY(test::openDialog());
    // Both 王伟 count as already present although they have no number. With 张三 and 李四, who match by
    // name and number, that makes four.
    QCOMPARE(test::openDialog()->accessibleName(), QString("已有 4 名学生在名单中"));
    // Nothing may be written while the question is open, so the roster still holds the first
    // import alone.
    QCOMPARE(store().students().size(), 4);
    test::buttonNamed(test::openDialog(), answer)->click();
    QTRY_VERIFY(again.closed->isReady());
    // The result counts what this save added, not the whole roster: 5 - 4 = 1 when skipping and 9
    // - 4 = 5 when adding all.
    QCOMPARE(QCoro::waitFor(std::move(*again.closed)), std::optional<int>(roster.size() - 4));
    QStringList students;
    for (const StudentPtr& s : store().students()) students << s->name + s->studentId.value_or("-");
    QCOMPARE(students, roster);
    // Lets pending writes finish, so they cannot run into the next test's freshly emptied roster.
    store().waitForSaves();
}

// A message is the screen's own: it keeps above 保存名单, follows the screen's size, hides
// under a screen pushed on top and goes when the screen is left.
void TestRosterReviewPage::messageBelongsToTheScreenAndLeavesSaveFree() {
    ReviewHarness h({{"张三"}, std::nullopt, "71", "第一页", 3});
    h.fakes.result.elementCount = 4;  // text, but no name: the message with an action stays
    QTest::mouseClick(test::buttonNamed(h.page, "相册"), Qt::LeftButton);
    QTRY_COMPARE(h.toast(), QString("没有识别到新姓名，可手动添加"));
    auto* toast = h.window.stack.findChild<Toast*>();
    QCOMPARE(toast->parentWidget(), h.page);
    // The message's geometry is relative to its parent, the page, so the button's rectangle has to
    // be mapped to the page before the two can be compared. The last condition rejects a message
    // that avoids the button by sliding off the page.
    const auto clearOfSave = [&] {
        const QRect save(h.saveButton()->mapTo(h.page, QPoint()), h.saveButton()->size());
        return toast->isVisible() && !toast->geometry().intersects(save) &&
               h.page->rect().contains(toast->geometry());
    };
    QVERIFY(clearOfSave());
    h.window.stack.resize(700, 520);
    QTRY_VERIFY(clearOfSave());
    // Another screen on top hides it; back on this screen it shows again.
    auto* other = new QWidget;
    h.window.stack.push(other);
    QTRY_VERIFY(!toast->isVisible());
    h.window.stack.pop(other);
    QTRY_VERIFY(toast->isVisible());
    // Leaving the screen takes it away.
    const QPointer<Toast> gone(toast);
    QTest::mouseClick(h.page->findChild<QWidget*>("back"), Qt::LeftButton);
    QTRY_VERIFY(h.closed->isReady());
    QTRY_VERIFY(!gone);
    QCOMPARE(test::toastText(&h.window.stack), QString());
}

void TestRosterReviewPage::recognitionProblemsOpenTheirDialogs() {
    ReviewHarness h({{"张三"}, std::nullopt, "71", "", 0});
    h.fakes.result = OcrRosterResult::failure("模型文件缺失");
    // No elements, but an error: this opens the diagnosis with the error text, and the empty raw
    // text is shown as (空) instead of a blank box.
    h.fakes.result.elementCount = 0;
    QTest::mouseClick(test::buttonNamed(h.page, "继续拍照"), Qt::LeftButton);
    QTRY_VERIFY(test::openDialog() && test::openDialog()->accessibleName() == "识别诊断");
    QString text = test::dialogText(test::openDialog());
    QVERIFY2(text.contains("错误：模型文件缺失") && text.contains("文字识别原始文本："),
             qPrintable(text));
    QCOMPARE(test::openDialog()->findChild<QPlainTextEdit*>()->toPlainText(), QString("(空)"));
    test::buttonNamed(test::openDialog(), "确定")->click();
    QTRY_VERIFY(!test::openDialog());

    // A default result has neither error nor text, and leads to the other dialog, which gives
    // advice to the operator.
    h.fakes.result = OcrRosterResult{};
    QTest::mouseClick(test::buttonNamed(h.page, "继续拍照"), Qt::LeftButton);
    QTRY_VERIFY(test::openDialog() && test::openDialog()->accessibleName() == "没识别到任何文字");
    text = test::dialogText(test::openDialog());
    QVERIFY2(text.contains("文字识别没识别到任何文字元素。建议：") && !text.contains("ML Kit"),
             qPrintable(text));
    test::buttonNamed(test::openDialog(), "确定")->click();
    QTRY_VERIFY(!test::openDialog());
    QCOMPARE(h.rowTexts(), QStringList{"张三"});

    // A cancelled pick does nothing at all.
    h.fakes.picked.reset();
    // Since nothing is expected to happen there is no condition to wait for, hence the fixed
    // pause. The count stays at two, from the two earlier photos, so the cancelled pick never
    // reached the recogniser.
    QTest::mouseClick(test::buttonNamed(h.page, "相册"), Qt::LeftButton);
    QTest::qWait(100);
    QVERIFY(!test::openDialog());
    QCOMPARE(h.fakes.recognized.size(), 2);
}

// A screen opened for typing names by hand has no raw text to show, so the button must be missing
// altogether, not just disabled.
void TestRosterReviewPage::rawTextButtonOnlyForRecognisedPages() {
    {
        ReviewHarness manual({});
        QVERIFY(!manual.page->findChild<QWidget*>("rawText"));
    }
    ReviewHarness h({{"张三"}, std::nullopt, "71", "张三\n李四", 2});
    auto* raw = h.page->findChild<QAbstractButton*>("rawText");
    QVERIFY(raw);
    QCOMPARE(raw->toolTip(), QString("查看原始识别结果"));
    QTest::mouseClick(raw, Qt::LeftButton);
    QTRY_VERIFY(test::openDialog());
    QCOMPARE(test::openDialog()->findChild<QPlainTextEdit*>()->toPlainText(),
             QString("张三\n李四"));
    QVERIFY(!test::dialogText(test::openDialog()).contains("错误："));
    test::buttonNamed(test::openDialog(), "确定")->click();
}

void TestRosterReviewPage::backArrowReturnsNothing() {
    ReviewHarness h({{"张三"}, std::nullopt, "71", "", 0});
    // Names the screen was opened with are not edits, so the arrow leaves at once without a
    // question. The result is empty, which differs from a save count of 0.
    QTest::mouseClick(h.page->findChild<QWidget*>("back"), Qt::LeftButton);
    QTRY_VERIFY(h.closed->isReady());
    QCOMPARE(QCoro::waitFor(std::move(*h.closed)), std::optional<int>());
    QVERIFY(store().students().isEmpty());
}

void TestRosterReviewPage::backArrowAsksBeforeDroppingEdits() {
    ReviewHarness h({{"张三", "李四"}, std::nullopt, "71", "", 0});
    QWidget* back = h.page->findChild<QWidget*>("back");
    test::typeText(h.fields()[1], "娜");
    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_VERIFY(test::openDialog());
    QCOMPARE(test::openDialog()->accessibleName(), QString("放弃未保存的名单？"));
    // 取消 keeps the screen and its rows.
    test::buttonNamed(test::openDialog(), "取消")->click();
    QTRY_VERIFY(!test::openDialog());
    // A short pause gives a wrongly started close time to happen before the check that the screen
    // is still open.
    QTest::qWait(50);
    QVERIFY(!h.closed->isReady());
    QCOMPARE(h.rowTexts(), QStringList({"张三", "李四娜"}));
    // 放弃 leaves without a result.
    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_VERIFY(test::openDialog());
    test::buttonNamed(test::openDialog(), "放弃")->click();
    QTRY_VERIFY(h.closed->isReady());
    QCOMPARE(QCoro::waitFor(std::move(*h.closed)), std::optional<int>());
    QVERIFY(store().students().isEmpty());
}

void TestRosterReviewPage::pastedLinesEnterAndManualAddMakeRows() {
    ReviewHarness h({{"赵六"}, std::nullopt, "71", "", 0});
    // A column pasted from a spreadsheet: one row per name, not one name 张三李四王五.
    QGuiApplication::clipboard()->setText(QStringLiteral("张三\r\n李四\r\n王五"));
    h.fields()[0]->selectAll();
    h.fields()[0]->paste();
    // The selected 赵六 is replaced by the first line and the other lines become rows below it, with
    // no stray \r left in the names. The cursor ends in the last pasted row.
    QTRY_COMPARE(h.rowTexts(), QStringList({"张三", "李四", "王五"}));
    QCOMPARE(h.page->focusWidget(), h.fields()[2]);
    // Enter adds a row below and moves the cursor there.
    QTest::keyClick(h.fields()[0], Qt::Key_Return);
    QTRY_COMPARE(h.rowTexts(), QStringList({"张三", "", "李四", "王五"}));
    QCOMPARE(h.page->focusWidget(), h.fields()[1]);
    test::typeText(h.fields()[1], "孙七");
    // 手动添加 puts the cursor into the new row, scrolled into view below a long list.
    for (int i = 0; i < 30; ++i) h.page->state().addRowBelow(0);
    QTest::mouseClick(test::buttonNamed(h.page, "手动添加"), Qt::LeftButton);
    // Four named rows, thirty blank ones inserted below the first, and the one just added make 35,
    // so the new row has index 34.
    QTRY_COMPARE(h.fields().size(), 35);
    QCOMPARE(h.page->focusWidget(), h.fields()[34]);
    auto* scroll = h.page->findChild<QScrollArea*>();
    const auto shown = [&] {
        const QRect field(h.fields()[34]->mapTo(scroll->viewport(), QPoint()), h.fields()[34]->size());
        return scroll->verticalScrollBar()->value() > 0 && scroll->viewport()->rect().contains(field);
    };
    QTRY_VERIFY(shown());
    // The blank rows all lie from index 1 on, so removing index 1 thirty times takes exactly those
    // and leaves the four names with one blank row at the end. That last row is left out by the
    // save, which reports 4.
    for (int i = 0; i < 30; ++i) h.page->state().removeRow(1);
    QTest::mouseClick(h.saveButton(), Qt::LeftButton);
    QCOMPARE(QCoro::waitFor(std::move(*h.closed)), std::optional<int>(4));
    QStringList names;
    for (const StudentPtr& s : store().students()) names << s->name;
    QCOMPARE(names, QStringList({"张三", "孙七", "李四", "王五"}));
    store().waitForSaves();
}

void TestRosterReviewPage::backArrowWaitsForASave() {
    ReviewHarness h({{"张三"}, std::nullopt, "71", "", 0});
    QWidget* back = h.page->findChild<QWidget*>("back");
    QTest::mouseClick(h.saveButton(), Qt::LeftButton);
    // Checked straight after the click, without waiting: the arrow has to be disabled before the
    // save first gives way to the event loop, or a quick second click could close the screen
    // without a count.
    QVERIFY2(!back->isEnabled(), "the back arrow rests while the list is written");
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(QCoro::waitFor(std::move(*h.closed)), std::optional<int>(1));
    QCOMPARE(store().students().size(), 1);
    store().waitForSaves();
}

void TestRosterReviewPage::studentNumbersStayWithTheirRows() {
    // The second row is blank and is dropped on opening. Its number must go with it; if names
    // alone were filtered, 李四 would inherit 2024002.
    RosterReviewParams params{{"张三", " ", "李四", "王五"}, std::nullopt, "71", "", 0};
    params.studentIds = {"2024001", "2024002", "", "2024004"};
    ReviewHarness h(std::move(params));
    QCOMPARE(h.rowTexts(), (QStringList{"张三", "李四", "王五"}));
    QStringList shown;
    for (QLabel* label : h.page->findChild<ReviewRows*>()->findChildren<QLabel*>())
        if (label->isVisible() && label->text().startsWith("学号"))
            shown << label->text();
    QCOMPARE(shown, (QStringList{"学号 2024001", "学号 2024004"}));
    // The target is a gap counted before the row is taken out, so 3 means after the last of three
    // rows. The order becomes 李四, 王五, 张三; removing index 0 leaves two rows, and the added one gets
    // index 2.
    h.page->state().moveRow(0, 3);  // 张三 to the end
    h.page->state().removeRow(0);   // 李四 goes
    h.page->state().addRow();
    h.page->state().setRowText(2, "赵六");
    // Calls the page's save directly and waits for it, then waits for the screen to close.
    QCoro::waitFor(h.page->save());
    QTRY_VERIFY(h.closed->isReady());
    QStringList students;
    for (const StudentPtr& s : store().students())
        students << s->name + s->studentId.value_or("-");
    QCOMPARE(students, (QStringList{"王五2024004", "张三2024001", "赵六-"}));
}

// Covers names taken from visible text, such as the save label with its row count, and names that
// must be set because the control shows only an icon or a plain field.
void TestRosterReviewPage::controlsHaveAccessibleNames() {
    ReviewHarness h({{"张三", "李四"}, std::nullopt, "71", "x", 1});
    QCOMPARE(accessibleName(h.saveButton()), QString("保存名单（2 行）"));
    QCOMPARE(accessibleName(h.code()), QString("年班级（必填）"));
    QCOMPARE(accessibleName(h.page->findChild<QWidget*>("rawText")), QString("查看原始识别结果"));
    QCOMPARE(accessibleName(test::buttonNamed(h.page, "继续拍照")), QString("继续拍照"));
    QCOMPARE(accessibleName(h.page->findChild<QWidget*>("back")), QString("返回"));
}

// "N 个姓名需核对 ›" counts the doubtful rows and takes the keyboard to the next one, round to
// the first; it goes once none is left.
void TestRosterReviewPage::doubtfulNamesAreCountedAndVisitedInTurn() {
    QStringList names;
    QList<bool> doubtful;
    // Forty rows are far more than fit on the screen, so reaching row 35 needs scrolling while row
    // 3 is near the top.
    for (int i = 0; i < 40; ++i) {
        names << QStringLiteral("学生%1").arg(i);
        doubtful << (i == 3 || i == 35);
    }
    ReviewHarness h({names, std::nullopt, "71", names.join('\n'), 40, doubtful});
    auto* jump = h.page->findChild<QPushButton*>(QStringLiteral("nextDoubt"));
    QVERIFY(jump && jump->isVisible());
    QCOMPARE(jump->text(), QStringLiteral("2 个姓名需核对 ›"));
    QTest::mouseClick(jump, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), h.fields()[3]);
    QTest::mouseClick(jump, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), h.fields()[35]);
    // Scrolled into view: the focused row lies inside the scroll area's viewport.
    auto* scroll = h.page->findChild<QScrollArea*>();
    // The field is mapped to the viewport's coordinates. Its whole rectangle must fit inside, so a
    // row scrolled only halfway into view fails.
    const QRect shown(h.fields()[35]->mapTo(scroll->viewport(), QPoint()), h.fields()[35]->size());
    QVERIFY(scroll->viewport()->rect().contains(shown));
    QTest::mouseClick(jump, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), h.fields()[3]);
    // An edit clears one doubt: the count falls from 2 to 1, and the button disappears after the
    // second edit instead of showing 0.
    test::typeText(h.fields()[3], "一");
    QTRY_COMPARE(jump->text(), QStringLiteral("1 个姓名需核对 ›"));
    test::typeText(h.fields()[35], "二");
    QTRY_VERIFY(!jump->isVisible());
}

// The photographed page, a strip on the screen, opens over the window on a click: fitted,
// zoomed about the pointer or the middle, panned by a drag, closed by Escape.
void TestRosterReviewPage::pageImageOpensLargeToZoomAndPan() {
    QImage pageImage(1200, 1600, QImage::Format_RGB32);
    pageImage.fill(Qt::white);
    const QString path = test::sandboxDir() + QStringLiteral("/page.png");
    QVERIFY(pageImage.save(path));
    ReviewHarness h(RosterReviewParams{{"张三"}, path, "71", "", 0});
    QAbstractButton* strip = nullptr;
    for (QAbstractButton* b : h.page->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("名单照片")) strip = b;
    QVERIFY(strip);
    QVERIFY(!strip->toolTip().isEmpty());
    QTest::mouseClick(strip, Qt::LeftButton);
    PageImageViewer* viewer = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        // Searched from the top-level window, because the viewer lies over the window and is not a
        // child of the page.
        viewer = h.window.stack.window()->findChild<PageImageViewer*>();
        return viewer && viewer->isVisible();
    }, 2000));
    // Lets outstanding layout and resize events run first, since the fitted scale depends on the
    // image widget's final size.
    QCoreApplication::processEvents();
    ZoomableImage* image = viewer->image();
    // Far larger than the strip, the whole page in view.
    QVERIFY(image->height() > 4 * strip->height());
    QCOMPARE(image->scale(), image->fitScale());

    // The anchor is off the centre on purpose; at the exact middle, a zoom that ignored the
    // pointer would pass as well.
    const QPointF anchor(image->width() / 2.0 + 10, image->height() / 2.0 + 10);
    // Turns a widget position into an image position: subtract where the image starts, then divide
    // by the scale. The same sum after zooming must give the same image point, to within one
    // pixel.
    const QPointF under = (anchor - image->offset()) / image->scale();
    image->zoomAbout(3, anchor);
    QCOMPARE(image->scale(), 3 * image->fitScale());
    const QPointF still = (anchor - image->offset()) / image->scale();
    QVERIFY(std::abs(still.x() - under.x()) < 1 && std::abs(still.y() - under.y()) < 1);
    const QPointF before = image->offset();
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(200, 200));
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 120), image->mapToGlobal(QPointF(150, 120)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &move);
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(150, 120));
    // The drag goes from (200, 200) to (150, 120), so the image must follow by exactly (-50, -80),
    // without being scaled by the zoom.
    QCOMPARE(image->offset(), before + QPointF(-50, -80));
    // Never smaller than the fit.
    for (int i = 0; i < 10; ++i) image->zoomOut();
    // Ten steps are more than enough to undo the threefold zoom, so the scale has to stop at the
    // fit.
    QCOMPARE(image->scale(), image->fitScale());

    QTest::keyClick(viewer, Qt::Key_Escape);
    // findChild() also finds hidden widgets, so this passes only when the viewer has been deleted.
    QVERIFY(QTest::qWaitFor([&] { return !h.window.stack.window()->findChild<PageImageViewer*>(); }, 2000));
}

// The class is declared in a .cpp file with Q_OBJECT, so the generated .moc has to be included
// below, after the class definition.
QUORVEL_TEST_WIDGETS_MAIN(TestRosterReviewPage)
#include "tst_roster_review_page.moc"
