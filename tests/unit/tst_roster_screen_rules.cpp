// The roster screens' rules without widgets: the class-code field's input and validation,
// reordering, appending a further page, doubtful names, saving (validation texts, failed
// writes, duplicates), and the roster screen's search, filter, statistics and batch start.
#include <qcoro/qcorotask.h>
#include <QDir>
#include <QSignalSpy>
#include <QFile>

#include "roster_fill.h"
#include "pages/roster/state/roster_page_state.h"
#include "pages/roster_review/state/roster_review_state.h"
#include "sandbox.h"
#include "roster/ocr/roster_ocr_service.h"
#include "roster/roster_service.h"

using namespace quorvel;

namespace {

// Built on the first call and then shared by every test here, so records stay in it until init()
// or fillStore() resets the roster.
RosterService& store() {
    static RosterService service;
    return service;
}

// Students 1…n, the given ones photographed, class codes as given (cycled).
void fillStore(int n, const QList<int>& photographed = {}, const QStringList& codes = {"71"}) {
    // The roster is emptied first so that numbering starts at 1 again; the tests below use the
    // loop index and the sequence number as the same thing.
    test::fillRoster(store(), 0);
    // One call per student lets the class code change from student to student: with 71, 72, 83
    // student 4 gets codes[3 % 3], which is 71 again. The list of codes must not be empty, as its
    // size is the divisor.
    for (int i = 1; i <= n; ++i)
        QCoro::waitFor(
            store().addNames(codes[(i - 1) % codes.size()], {QStringLiteral("学生%1").arg(i)}));
    // The given numbers are sequence numbers, not list positions. No photo file is created; the
    // path alone makes a student count as photographed.
    for (const StudentPtr& s : store().students())
        if (photographed.contains(int(s->seq)))
            QCoro::waitFor(store().markPhotoed(s, QStringLiteral("/photos/%1.jpg").arg(s->seq)));
    // Some tests replace the roster file by a folder right after filling, so no queued write may
    // still be running when this returns.
    store().waitForSaves();
}

// Keeps the order of the list, so comparing the result checks sorting as well as membership.
QList<qint64> seqs(const QList<StudentPtr>& students) {
    QList<qint64> result;
    for (const StudentPtr& s : students) result << s->seq;
    return result;
}

}  // namespace

// Slots ending in _data supply the rows for the test of the same name. Because the Q_OBJECT class
// lives in a .cpp file, the moc output has to be included at the end.
class TestRosterScreenRules : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and, for data-driven ones, before each row.
    // knownRows() depends on that: every row adds the same five students and expects no others.
    void init() { test::fillRoster(store(), 0); }
    void codeEdits_data();
    void codeEdits();
    void validateCode_data();
    void validateCode();
    void opening();
    void moveRow_data();
    void moveRow();
    void appendKeepsSameNamesOfANewPage();
    void knownRows_data();
    void knownRows();
    void saveSkipsOrAddsKnownStudents();
    void doubtfulMarksFollowTheirRows();
    void saveValidation_data();
    void saveValidation();
    void saveCleansNamesAndKeepsDuplicates();
    void failedSaveKeepsRowsAndAddsOnceOnRetry();
    void search_data();
    void search();
    void filterAndStatistics();
    void batchStartsAtTheFirstPendingOfTheWholeRoster();
    void batchOfOneClass_data();
    void batchOfOneClass();
    void failedDeleteAndClearAreReported();
    void followsTheStoreAndFindsStudentNumbers();
};

// Each row gives the text before the edit as well as after it, because the new text alone does not
// decide the result: a full field treats an extra digit differently from an empty field that
// receives a long paste.
void TestRosterScreenRules::codeEdits_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");  // the field's text as the edit would leave it
    QTest::addColumn<QString>("accepted");
    QTest::newRow("digit typed") << ""
                                 << "7"
                                 << "7";
    QTest::newRow("second digit typed") << "7"
                                        << "71"
                                        << "71";
    // A class code has no 0 in either place, so the edit leaves the 7 that was there.
    QTest::newRow("zero typed") << "7"
                                << "70"
                                << "7";
    QTest::newRow("letter typed") << "7"
                                  << "7a"
                                  << "7";
    // This digit is U+FF11, which QChar::isDigit() also calls a digit; accepting it needs to be
    // ruled out by comparing with the ASCII digits.
    QTest::newRow("full-width digit typed") << "7"
                                            << "7１"
                                            << "7";
    QTest::newRow("third digit at the end") << "71"
                                            << "712"
                                            << "71";
    // Cutting 371 to its first two digits would give 37 and push out a digit already entered. The
    // full field keeps 71 instead.
    QTest::newRow("third digit in front") << "71"
                                          << "371"
                                          << "71";
    // Unusable characters are dropped one by one and the rest is joined, so 7a-1 becomes 71 rather
    // than being refused as a whole.
    QTest::newRow("paste with junk") << ""
                                     << "7a-1"
                                     << "71";
    // From an empty field there is nothing to protect, so the first two digits of the paste are
    // taken.
    QTest::newRow("paste too long") << ""
                                    << "123"
                                    << "12";
    // The field was full here too, but the new text is itself two valid digits, so it replaces the
    // old code.
    QTest::newRow("paste over a selection") << "71"
                                            << "93"
                                            << "93";
    QTest::newRow("deleting") << "71"
                              << "7"
                              << "7";
}

void TestRosterScreenRules::codeEdits() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, accepted);
    QCOMPARE(RosterReviewState::acceptCodeEdit(before, after), accepted);
}

void TestRosterScreenRules::validateCode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "请填写年班级";
    // Spaces are trimmed before the check for an empty field, so this asks for a code instead of
    // complaining about the format.
    QTest::newRow("blank") << "  "
                           << "请填写年班级";
    QTest::newRow("one digit") << "7"
                               << "格式为两位数字，如 71、93";
    // Two digits long, yet refused: the 0 is outside the allowed digits, in line with what the
    // field accepts while typing.
    QTest::newRow("zero") << "70"
                          << "格式为两位数字，如 71、93";
    QTest::newRow("valid, padded") << " 93 "
                                   << "";
    QTest::newRow("valid") << "71"
                           << "";
}

void TestRosterScreenRules::validateCode() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    // A valid code yields no message at all; value_or() turns that into the empty string the valid
    // rows expect.
    QCOMPARE(RosterReviewState::validateCode(text).value_or(QString()), message);
}

void TestRosterScreenRules::opening() {
    // No code given and none saved yet: empty; blank names dropped, at least one row.
    RosterReviewState manual({}, store());
    QCOMPARE(manual.classCode(), QString());
    QCOMPARE(manual.rows(), QStringList{QString()});
    // Adding names also stores their class code as the last one used, which is what the next
    // screen opens with.
    QCoro::waitFor(store().addNames("82", {"甲"}));
    // U+3000 is the ideographic space. A name made only of spaces, of either kind, is dropped like
    // an empty one.
    RosterReviewState recognised({{"张三", " \u3000", "李四"}, std::nullopt, "", "", 3}, store());
    QCOMPARE(recognised.classCode(), QString("82"));
    QCOMPARE(recognised.rows(), (QStringList{"张三", "李四"}));
    // A code that comes with the names wins over the stored 82.
    RosterReviewState coded({{"王五"}, std::nullopt, "73", "", 1}, store());
    QCOMPARE(coded.classCode(), QString("73"));
}

// The target is a gap between rows, counted before the row is taken out: gap 0 is above the first
// row and gap 4 below the last of four. Moving A from 0 to gap 3 puts it after C, giving BCAD.
void TestRosterScreenRules::moveRow_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("order");
    QTest::newRow("first below the third") << 0 << 3 << "BCAD";
    QTest::newRow("last to the top") << 3 << 0 << "DABC";
    QTest::newRow("onto its own place") << 1 << 1 << "ABCD";
    // Gaps 1 and 2 both touch row 1, above and below it, so neither changes the order.
    QTest::newRow("just below itself") << 1 << 2 << "ABCD";
    QTest::newRow("past the end") << 0 << 4 << "BCDA";
}

void TestRosterScreenRules::moveRow() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, order);
    RosterReviewState state({{"A", "B", "C", "D"}, std::nullopt, "71", "", 0}, store());
    state.moveRow(from, to);
    QCOMPARE(state.rows().join(QString()), order);
}

void TestRosterScreenRules::appendKeepsSameNamesOfANewPage() {
    // The empty name is dropped on opening, which leaves two rows; addRow() then adds the blank
    // third one.
    RosterReviewState state({{"张 三", "", "李四"}, std::nullopt, "71", "", 0}, store());
    state.addRow();
    // The spy starts after addRow(), whose own insertion would otherwise be counted below.
    QSignalSpy inserted(&state, &RosterReviewState::rowsInserted);
    // Same-name students on the new page, and one sharing a name with the first page, stay.
    QCOMPARE(state.appendNames({"张三", "王五", "王 五", "李四", "", "赵六"}), 5);
    // Appended names lose their inner spaces (王 五 becomes 王五), while the first page's 张 三 stays as
    // given. The blank row in the middle is neither filled nor removed. 张三 and 李四 come along
    // although they are already listed, because 王五 and 赵六 make the page a new one.
    QCOMPARE(state.rows(), (QStringList{"张 三", "李四", "", "张三", "王五", "王五", "李四", "赵六"}));
    QCOMPARE(inserted.size(), 1);
    // The signal carries the first new position and the number of rows, not the last position:
    // five rows from 3 on fill 3 to 7.
    QCOMPARE(inserted[0], (QVariantList{3, 5}));
    // The same page taken again, or part of it, brings no new name: nothing is appended.
    QCOMPARE(state.appendNames({"王五", "赵六"}), 0);
    QCOMPARE(state.appendNames({}), 0);
    QCOMPARE(state.rows().size(), 8);
    QCOMPARE(inserted.size(), 1);
}

void TestRosterScreenRules::knownRows_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QList<int>>("known");
    // The roster: 71 张三 (2024001), 71 李四, 71 王伟 twice, 72 赵六 (2024009). Known are
    // the row positions (a blank row is dropped when the screen opens).
    QTest::newRow("same 学号, name spelt otherwise")
        << "71" << QStringList{"张珊", "新生"} << QStringList{"2024001", "2024100"} << QList<int>{0};
    // When both sides have a number, the numbers decide. 2024555 differs from the stored 2024001,
    // so the equal name does not make this row known.
    QTest::newRow("same name, another 学号") << "71" << QStringList{"张三"} << QStringList{"2024555"}
                                            << QList<int>{};
    // 李 四 matches once its space is ignored and uses up the one 李四 in the roster, so the second 李四
    // counts as new. 赵六 is in class 72, not 71.
    QTest::newRow("class and name, no 学号")
        << "71" << QStringList{"李 四", "李四", "赵六"} << QStringList{} << QList<int>{0};
    QTest::newRow("same name in another class") << "73" << QStringList{"李四"} << QStringList{}
                                                << QList<int>{};
    // Only the row has a number, so there is nothing to compare it with and class and name decide.
    QTest::newRow("a 学号 against a record without") << "71" << QStringList{"李四"}
                                                     << QStringList{"2024002"} << QList<int>{0};
    QTest::newRow("a record with 学号 by class and name") << "72" << QStringList{"赵六"}
                                                         << QStringList{} << QList<int>{0};
    // The blank row goes on opening, so the three 王伟 sit at positions 0, 1 and 2. The roster holds
    // two of them; each is matched once, and position 2 is left over as new.
    QTest::newRow("two same-name students, a third is new")
        << "71" << QStringList{"王伟", "", "王伟", "王伟"} << QStringList{} << QList<int>{0, 1};
}

void TestRosterScreenRules::knownRows() {
    QFETCH(QString, code);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, ids);
    QFETCH(QList<int>, known);
    // The list of numbers may be shorter than the names: here 张三 alone gets one, and the others
    // are stored without.
    QCoro::waitFor(store().addNames("71", {"张三", "李四", "王伟", "王伟"}, {"2024001"}));
    QCoro::waitFor(store().addNames("72", {"赵六"}, {"2024009"}));
    RosterReviewParams params{rows, std::nullopt, code, "", 0};
    params.studentIds = ids;
    RosterReviewState state(params, store());
    QCOMPARE(state.knownRows(), known);
    // Lets the writes finish before the next row resets the shared store.
    store().waitForSaves();
}

// A class list imported again: its students are found, then left out or added once more.
void TestRosterScreenRules::saveSkipsOrAddsKnownStudents() {
    const QStringList names{"张三", "李四", "王伟", "王伟"};
    const QStringList ids{"2024001", "2024002", "", ""};
    // Builds a fresh screen for each import. The state is a QObject, which can be neither copied
    // nor moved, so it is handed out through a pointer.
    const auto review = [&](const QStringList& rows, const QStringList& rowIds) {
        RosterReviewParams params{rows, std::nullopt, "71", "", 0};
        params.studentIds = rowIds;
        return std::make_unique<RosterReviewState>(params, store());
    };
    // The unnamed state lives until the end of the whole expression, and waitFor() blocks inside
    // it, so the save ends before its object does. The two 王伟 are both added: rows are checked
    // against the roster, not against each other.
    QCOMPARE(QCoro::waitFor(review(names, ids)->save()).added, std::optional<int>(4));
    // Again, with one new student: asked first, nothing saved.
    auto again = review(names + QStringList{"新生"}, ids);
    // Asking is a third result next to success and failure: no count in added, no message, just
    // the number of known rows. A caller has to look at known before treating the missing count as
    // an error.
    const ReviewSaveOutcome asked = QCoro::waitFor(again->save(KnownStudents::Ask));
    QCOMPARE(asked.known, 4);
    QVERIFY(!asked.added);
    QVERIFY(asked.message.isEmpty());
    QCOMPARE(store().students().size(), 4);
    // The same state is saved again after the question, so asking must leave its rows untouched.
    // Of five rows the four known ones are left out.
    QCOMPARE(QCoro::waitFor(again->save(KnownStudents::Skip)).added, std::optional<int>(1));
    QCOMPARE(store().students().size(), 5);
    QCOMPARE(store().students().last()->name, QString("新生"));
    // Nothing new left: skipping saves nothing and counts 0.
    QCOMPARE(QCoro::waitFor(review(names, ids)->save(KnownStudents::Skip)).added,
             std::optional<int>(0));
    // A count of 0 is still a success, unlike the missing count that Ask returned.
    QCOMPARE(store().students().size(), 5);
    // 仍然添加: the same students a second time.
    QCOMPARE(QCoro::waitFor(review(names, ids)->save(KnownStudents::Add)).added,
             std::optional<int>(4));
    // Five students plus the four added again; known students are not merged into their existing
    // records.
    QCOMPARE(store().students().size(), 9);
    store().waitForSaves();
}

namespace {
// The rows with a "?" after each doubtful one.
QString marked(const RosterReviewState& state) {
    QStringList rows;
    for (int i = 0; i < state.rows().size(); ++i)
        rows << state.rows()[i] + (state.rowDoubtful(i) ? "?" : "");
    // A blank row contributes an empty piece, which shows up as two spaces in a row in the joined
    // text.
    return rows.join(' ');
}
}  // namespace

void TestRosterScreenRules::doubtfulMarksFollowTheirRows() {
    OcrRosterResult page;
    page.names = {"张三", "李四", "王五"};
    // The third score is exactly the limit and is not doubtful below: the comparison is strictly
    // less than, so 0.42 is marked and the limit itself is not.
    page.lowestScores = {0.95, 0.42, OcrRosterResult::kDoubtfulScore};
    QCOMPARE(doubtfulNames(page), (QList<bool>{false, true, false}));
    page.lowestScores.clear();  // no scores: nothing is doubtful
    QCOMPARE(doubtfulNames(page), (QList<bool>{false, false, false}));

    // The blank name goes with its mark.
    RosterReviewState state({{"张三", " ", "李四", "王五", "赵六"},
                             std::nullopt,
                             "71",
                             "",
                             5,
                             {false, true, true, false, true}},
                            store());
    // The flags are given for the five names before blanks are dropped. If the blank's flag stayed
    // behind, every later mark would shift to the wrong row.
    QCOMPARE(marked(state), QString("张三 李四? 王五 赵六?"));
    // Gap 4 is below the last row, so 李四 goes to the end and takes its mark along.
    state.moveRow(1, 4);
    QCOMPARE(marked(state), QString("张三 王五 赵六? 李四?"));
    state.removeRow(0);
    QCOMPARE(marked(state), QString("王五 赵六? 李四?"));
    state.setRowText(1, "赵六");  // the same text: not an edit
    QCOMPARE(marked(state), QString("王五 赵六? 李四?"));
    // A changed text clears the mark of that row and leaves the one of 李四 alone.
    state.setRowText(1, "赵陆");
    QCOMPARE(marked(state), QString("王五 赵陆 李四?"));
    // The blank row starts without a mark and keeps its place between old and new names.
    state.addRow();
    QCOMPARE(state.appendNames({"李四", "钱七", "孙八"}, {false, true}), 3);
    // Two flags came with three names; 孙八, which has none, counts as not doubtful.
    QCOMPARE(marked(state), QString("王五 赵陆 李四?  李四 钱七? 孙八"));
}

// Errors in the code get the field's name in front of the validateCode() text, while the message
// about missing names stands alone.
void TestRosterScreenRules::saveValidation_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message");
    QTest::newRow("one digit") << "7" << QStringList{"张三"} << "年班级：格式为两位数字，如 71、93";
    QTest::newRow("no code") << "" << QStringList{"张三"} << "年班级：请填写年班级";
    QTest::newRow("no names") << "71" << QStringList{" ", ""} << "请至少填写一个姓名";
}

void TestRosterScreenRules::saveValidation() {
    QFETCH(QString, code);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);
    // The rows are typed in afterwards, since blank names handed to the constructor would be
    // dropped before save() could see them.
    RosterReviewState state({{"x"}, std::nullopt, "", "", 0}, store());
    state.setClassCode(code);
    state.setRowText(0, rows[0]);
    for (int i = 1; i < rows.size(); ++i) {
        state.addRow();
        state.setRowText(i, rows[i]);
    }
    const ReviewSaveOutcome outcome = QCoro::waitFor(state.save());
    QCOMPARE(outcome.message, message);
    // A refused save reports a message and no count, writes nothing to the store and leaves the
    // screen ready for another try.
    QVERIFY(!outcome.added);
    QVERIFY(store().students().isEmpty());
    QVERIFY(!state.saving());
}

void TestRosterScreenRules::saveCleansNamesAndKeepsDuplicates() {
    RosterReviewState state({{"张 三", "李四", "李四"}, std::nullopt, "71", "", 0}, store());
    state.addRow();
    // The label counts all rows, including the blank one just added, so it may show more than
    // save() adds: 4 here against 3.
    QCOMPARE(state.saveLabel(), QString("保存名单（4 行）"));
    const ReviewSaveOutcome outcome = QCoro::waitFor(state.save());
    QCOMPARE(outcome.added, std::optional<int>(3));
    QCOMPARE(seqs(store().students()), (QList<qint64>{1, 2, 3}));
    // The inner space goes when saving, so 张 三 is stored as 张三.
    QCOMPARE(store().students()[0]->name, QString("张三"));
    QCOMPARE(store().students()[2]->name, QString("李四"));
}

void TestRosterScreenRules::failedSaveKeepsRowsAndAddsOnceOnRetry() {
    RosterReviewState state({{"张三", "李四"}, std::nullopt, "71", "", 0}, store());
    // A folder under the file's name makes the write fail. The file has to go first, because
    // mkpath() cannot create a folder where a file is.
    QFile::remove(store().file());
    QVERIFY(QDir().mkpath(store().file() + "/blocked"));
    const ReviewSaveOutcome failed = QCoro::waitFor(state.save());
    QVERIFY2(failed.message.startsWith("保存失败："), qPrintable(failed.message));
    // The flag must be cleared on failure too, or the screen would look busy forever.
    QVERIFY(!state.saving());
    QCOMPARE(state.rows(), (QStringList{"张三", "李四"}));
    QDir(store().file()).removeRecursively();
    QCOMPARE(QCoro::waitFor(state.save()).added, std::optional<int>(2));
    // Two and not four: the failed attempt left nothing behind in the store that the retry would
    // double.
    QCOMPARE(store().students().size(), 2);
}

void TestRosterScreenRules::search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qint64>>("found");
    // Students 1…80 of classes 71, 72, 63, 57 in turn (student 1 in 71, 2 in 72, …).
    QTest::newRow("07: the padded seven, and 070…079")
        << "07" << QList<qint64>{7, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79};
    QList<qint64> seven;
    for (qint64 i = 1; i <= 80; ++i) {
        // The expected list is worked out from the same cycle as fillStore(). Student 3 (003,
        // class 63) has no 7, while student 4 (004, class 57) is found through the class.
        const QString code = QStringList{"71", "72", "63", "57"}[(i - 1) % 4];
        if (QString("%1").arg(i, 3, 10, QChar('0')).contains('7') || code.contains('7'))
            seven << i;
    }
    QTest::newRow("7 matches numbers and class codes") << "7" << seven;
    // Without trimming, the spaces around the query would match no name.
    QTest::newRow("trimmed") << " 学生12 " << QList<qint64>{12};
    QTest::newRow("nobody") << "王" << QList<qint64>{};
}

void TestRosterScreenRules::search() {
    QFETCH(QString, query);
    QFETCH(QList<qint64>, found);
    fillStore(80, {}, {"71", "72", "63", "57"});
    RosterPageState state(store());
    state.setQuery(query);
    QCOMPARE(seqs(state.visible()), found);
    // The statistics describe the whole roster whatever the search shows, so every row expects the
    // same text.
    QCOMPARE(state.statsText(), QString("共 80 人\u3000已拍 0 人\u3000未拍 80 人"));
    // 7, 17, 70 through their numbers; every student of 71 and 72, and of 57.
    if (query == "7")
        QVERIFY(found.contains(17) && found.contains(70) && found.contains(1) && found.contains(4));
}

void TestRosterScreenRules::filterAndStatistics() {
    fillStore(40, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    RosterPageState state(store());
    QCOMPARE(state.statsText(), QString("共 40 人\u3000已拍 12 人\u3000未拍 28 人"));
    state.setOnlyPending(true);
    // Filter and search narrow the list together: 40 less 12 photographed leaves 28, and the query
    // below is applied to those.
    QCOMPARE(state.visible().size(), 28);
    QCOMPARE(state.visible().first()->seq, 13);
    state.setQuery("学生1");  // 1, 10…19: of those only 13…19 are pending
    QCOMPARE(seqs(state.visible()), (QList<qint64>{13, 14, 15, 16, 17, 18, 19}));
    // Still 12, although none of the photographed students is visible now.
    QCOMPARE(state.photographedCount(), 12);
}

void TestRosterScreenRules::batchStartsAtTheFirstPendingOfTheWholeRoster() {
    fillStore(5, {1, 2, 4});
    RosterPageState state(store());
    // The search leaves just student 5 visible, but it names no class, so the batch looks through
    // the whole roster and starts at 3, the first without a photo.
    state.setQuery("学生5");
    const auto choice = state.startBatch();
    QVERIFY(choice);
    QCOMPARE(choice->student->seq, 3);
    QVERIFY(choice->batch);
    // With everyone photographed there is nobody to start with, and startBatch() returns no choice
    // instead of an arbitrary student.
    fillStore(2, {1, 2});
    state.rebuild();
    QVERIFY(!state.startBatch());
}

// Nine students of 71, 72 and 83 in turn (1, 4, 7 are 71; 2, 5, 8 are 72; 3, 6, 9 are 83), 2
// photographed: a class filter or a search for a class code runs the batch through that class.
void TestRosterScreenRules::batchOfOneClass_data() {
    QTest::addColumn<QString>("classFilter");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("batchClass");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<QList<qint64>>("visible");
    // Student 2 already has a photo, so the batch starts at 5 even though 2 stays visible. The
    // filter picks the class and does not hide finished students.
    QTest::newRow("class filter 72") << "72" << "" << "72" << qint64(5) << QList<qint64>{2, 5, 8};
    QTest::newRow("class filter 83") << "83" << "" << "83" << qint64(3) << QList<qint64>{3, 6, 9};
    QTest::newRow("search 72") << "" << "72" << "72" << qint64(5) << QList<qint64>{2, 5, 8};
    // Nothing is visible, since no student of 83 matches 72, yet the batch still starts at 3: it
    // follows the class and not the visible list.
    QTest::newRow("filter wins over the search") << "83" << "72" << "83" << qint64(3) << QList<qint64>{};
    // 7 is part of two class codes but equal to neither, so it filters the list without choosing a
    // class for the batch.
    QTest::newRow("search names no class") << "" << "7" << "" << qint64(1) << QList<qint64>{1, 2, 4, 5, 7, 8};
    QTest::newRow("a name") << "" << "学生8" << "" << qint64(1) << QList<qint64>{8};
    QTest::newRow("no filter") << "" << "" << "" << qint64(1) << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9};
}

void TestRosterScreenRules::batchOfOneClass() {
    QFETCH(QString, classFilter);
    QFETCH(QString, query);
    QFETCH(QString, batchClass);
    QFETCH(qint64, first);
    QFETCH(QList<qint64>, visible);
    fillStore(9, {2}, {"71", "72", "83"});
    RosterPageState state(store());
    QCOMPARE(state.classCodes(), (QStringList{"71", "72", "83"}));
    state.setClassFilter(classFilter);
    state.setQuery(query);
    QCOMPARE(seqs(state.visible()), visible);
    QCOMPARE(state.batchClass(), batchClass);
    QCOMPARE(state.batchLabel(), batchClass.isEmpty() ? QString("连拍") : "连拍 " + batchClass + " 班");
    const auto choice = state.startBatch();
    // QVERIFY leaves the test when there is no choice, which makes the dereferences after it
    // valid.
    QVERIFY(choice && choice->batch);
    QCOMPARE(choice->student->seq, first);
    QCOMPARE(choice->batchClass, batchClass);
}

void TestRosterScreenRules::failedDeleteAndClearAreReported() {
    fillStore(3);
    RosterPageState state(store());
    QFile::remove(store().file());
    QVERIFY(QDir().mkpath(store().file() + "/blocked"));
    // Both actions return an error text on failure and no value on success, as the last delete
    // below shows.
    const auto deleted = QCoro::waitFor(state.deleteStudent(state.students()[1]));
    QVERIFY2(deleted && deleted->startsWith("删除失败："),
             qPrintable(deleted.value_or("no message")));
    // The list shows what the store holds.
    QCOMPARE(seqs(state.students()), seqs(store().students()));
    const auto cleared = QCoro::waitFor(state.clear());
    QVERIFY2(cleared && cleared->startsWith("清空失败："),
             qPrintable(cleared.value_or("no message")));
    QCOMPARE(state.students().size(), store().students().size());
    // The folder has to be gone before fillStore(), which saves to that path again.
    QDir(store().file()).removeRecursively();
    fillStore(2);
    state.rebuild();
    QCOMPARE(QCoro::waitFor(state.deleteStudent(state.students()[0])), std::optional<QString>());
    // Deleting does not renumber: the remaining student keeps 2.
    QCOMPARE(seqs(state.students()), (QList<qint64>{2}));
}

void TestRosterScreenRules::followsTheStoreAndFindsStudentNumbers() {
    fillStore(3);
    RosterPageState state(store());
    QSignalSpy changed(&state, &RosterPageState::changed);
    // A batch underneath marks a student: the statistics follow without a rebuild call.
    QCoro::waitFor(store().markPhotoed(store().students()[1], "/photos/002.jpg"));
    QCOMPARE(state.photographedCount(), 1);
    QCOMPARE(state.statsText(), QString("共 3 人\u3000已拍 1 人\u3000未拍 2 人"));
    QVERIFY(changed.count() >= 1);
    QCoro::waitFor(store().addNames("72", {"甲", "乙"}, {"2024017", "2024018"}));
    QCOMPARE(state.students().size(), 5);
    // The number belongs to 乙, who is fifth in the roster; neither names nor class codes contain
    // it, so this match comes from the student number.
    state.setQuery("2024018");
    QCOMPARE(seqs(state.visible()), (QList<qint64>{5}));
    store().waitForSaves();
}

QUORVEL_TEST_GUILESS_MAIN(TestRosterScreenRules)
#include "tst_roster_screen_rules.moc"
