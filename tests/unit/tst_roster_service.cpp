// The roster store: reading damaged and legacy files, numbering, saving, and that the roster
// file always holds one complete list, also when the process is killed while saving.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <qcoro/qcorotask.h>

#include "models/student.h"
#include "sandbox.h"
#include "roster/class_code_grammar.h"
#include "roster/roster_service.h"

using namespace quorvel;

namespace {

// QVERIFY returns from this helper alone, which is why it must be void and why the calling test
// goes on after a failed open. The QFile destructor closes the file, so the bytes are written when
// the helper returns.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing file reads as a null array, which compares equal to an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Built on the first call, after main() has entered the sandbox and named the application; a
// global object would be built before both. The tests share it, so its state carries over between
// them.
RosterService& roster() {
    static RosterService service;
    return service;
}

// A null array means that there is no such file, while an empty but non-null one would write an
// empty file. Both old files are removed first, so nothing from an earlier test is read.
void loadFrom(const QByteArray& rosterJson, const QByteArray& settingsJson = {}) {
    QFile::remove(roster().file());
    QFile::remove(roster().settingsFile());
    if (!rosterJson.isNull())
        writeFile(roster().file(), rosterJson);
    if (!settingsJson.isNull())
        writeFile(roster().settingsFile(), settingsJson);
    QCoro::waitFor(roster().load());
}

// The damaged-file copies beside the roster and settings files.
QStringList damagedCopies() {
    // The search covers the roster's folder only, which also finds the settings copies because
    // both files lie in it.
    const QFileInfo rosterFile(roster().file());
    QStringList copies;
    for (const QFileInfo& entry :
         rosterFile.dir().entryInfoList({QStringLiteral("*.damaged-*")}, QDir::Files))
        copies << entry.filePath();
    return copies;
}

// Number and name in one string let a single comparison check numbering, names and order.
QStringList names() {
    QStringList result;
    for (const StudentPtr& s : roster().students())
        result << QString::number(s->seq) + ":" + s->name;
    return result;
}

}  // namespace

// There is no init() here: a test that uses the store sets up its own files with loadFrom(), and
// tests that count damaged copies delete the old ones first.
class TestRosterService : public QObject {
    Q_OBJECT
private slots:
    void derivedValues();
    void legacyCodes_data();
    void legacyCodes();
    void unreadableFilesStartEmpty_data();
    void unreadableFilesStartEmpty();
    void damagedCopiesNeverReplaceEachOther();
    void damagedSettingsAreKeptAside();
    void repairsMissingSequenceNumbers();
    void outOfRangeSequenceNumbersAreRepaired();
    void readsMembersByTheTable();
    void addNamesStripsSpaceAndNumbersOn();
    void addNamesWithNothingUsableStillStoresTheCode();
    void batchesContinueAfterTheHighestNumber();
    void sameKeyDeletesAndMarksTheRecordItself();
    void forgetPhotoClearsWhoeverItNames();
    void writesCompactJsonInMemberOrder();
    void studentNumbersAreKeptWhenKnown();
    void overlappingSavesEndWithTheLastList();
    void clearKeepsSettingsAndPhotos();
    void settingsOfWrongTypeIgnored();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
    void killDuringSaveLeavesACompleteFile();
};

void TestRosterService::derivedValues() {
    Student s{7, QStringLiteral("张三"), QStringLiteral("71"), std::nullopt};
    // The key uses the plain number, while file names use the padded one.
    QCOMPARE(s.key(), QStringLiteral("71|7"));
    QCOMPARE(s.seqPadded(), QStringLiteral("007"));
    QCOMPARE(s.fileBaseName(), QStringLiteral("007_张三"));
    s.seq = 1234;
    // Three digits are a minimum width; longer numbers are not cut.
    QCOMPARE(s.seqPadded(), QStringLiteral("1234"));
    s.seq = 42;
    QCOMPARE(s.seqPadded(), QStringLiteral("042"));
}

// The first digit comes from the grade (初一 and 七年级 both mean 7) and the second from the class,
// written as a Chinese or an Arabic numeral: 八年级 with 二班 gives 82. If either half is missing, the
// result is empty and never a single digit.
void TestRosterService::legacyCodes_data() {
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("code");
    QTest::newRow("初一 3班") << "初一" << "3班" << "73";
    QTest::newRow("八年级 二班") << "八年级" << "二班" << "82";
    QTest::newRow("初三 三班") << "初三" << "三班" << "93";
    QTest::newRow("七年级 no class") << "七年级" << "" << "";
    QTest::newRow("no grade") << "" << "2班" << "";
    QTest::newRow("0 is not a digit") << "0年级" << "0班" << "";
    // The numeral is expected after 初, which is the last character here, so the lookup must not go
    // beyond the end of the text.
    QTest::newRow("初 at the end") << "高初" << "5" << "";
}

void TestRosterService::legacyCodes() {
    QFETCH(QString, grade);
    QFETCH(QString, className);
    QFETCH(QString, code);
    QCOMPARE(legacyClassCode(grade, className), code);
}

void TestRosterService::unreadableFilesStartEmpty_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not json") << QByteArray("[{\"seq\":1,");
    QTest::newRow("not utf-8") << QByteArray("[{\"seq\":1,\"name\":\"\xff\xfe\"}]");
    QTest::newRow("object") << QByteArray("{\"seq\":1}");
    // One bad element makes the whole file count as damaged. The valid student before it is not
    // loaded on its own, but survives in the copy.
    QTest::newRow("element not object") << QByteArray("[{\"seq\":1,\"name\":\"a\"},3]");
    // A number of the wrong type is damage, unlike a missing or zero one, which is repaired by
    // position.
    QTest::newRow("seq as string") << QByteArray("[{\"seq\":1,\"name\":\"a\"},{\"seq\":\"2\"}]");
    QTest::newRow("name as number") << QByteArray("[{\"seq\":1,\"name\":5}]");
}

void TestRosterService::unreadableFilesStartEmpty() {
    QFETCH(QByteArray, file);
    // Copies from earlier rows or runs would spoil the count of exactly one below.
    for (const QString& old : damagedCopies())
        QFile::remove(old);
    loadFrom(file);
    QVERIFY(roster().students().isEmpty());
    // The damaged file is left alone until the next save.
    QCOMPARE(readFile(roster().file()), file);
    const QStringList copies = damagedCopies();
    if (file.isNull()) {
        QVERIFY(copies.isEmpty());
        QVERIFY(roster().damageNotices().isEmpty());
    } else {
        // Its students survive the next save in a copy the operator is told about.
        QCOMPARE(copies.size(), 1);
        // The copy has to match byte for byte, including bytes that are not valid UTF-8.
        QCOMPARE(readFile(copies.first()), file);
        QCOMPARE(roster().damageNotices(),
                 QStringList(QStringLiteral("名单文件已损坏，已另存为 %1，当前名单为空")
                                 .arg(QDir::toNativeSeparators(copies.first()))));
    }
    // The store stays usable after damage: the empty list accepts names, numbering starts at 1,
    // and this save is the one that replaces the damaged file.
    QCOMPARE(QCoro::waitFor(roster().addNames("71", {"张三"})), 1);
    QCOMPARE(roster().students().first()->seq, 1);
    if (!file.isNull())
        QCOMPARE(readFile(damagedCopies().first()), file);
}

void TestRosterService::damagedCopiesNeverReplaceEachOther() {
    for (const QString& old : damagedCopies())
        QFile::remove(old);
    // Three loads within about a second: each keeps its own copy.
    loadFrom("[1]");
    // These texts are valid JSON but hold a number where a student object belongs, which counts as
    // damage. The differing digit shows later which load a copy came from.
    loadFrom("[2]");
    loadFrom("[3]");
    QStringList kept;
    for (const QString& copy : damagedCopies())
        kept << QString::fromUtf8(readFile(copy));
    // Sorted by content, so the check does not depend on how the copies are named or listed.
    kept.sort();
    QCOMPARE(kept, QStringList({"[1]", "[2]", "[3]"}));
}

void TestRosterService::damagedSettingsAreKeptAside() {
    for (const QString& old : damagedCopies())
        QFile::remove(old);
    // No roster file is written, so the one copy found must come from the settings.
    loadFrom({}, "{\"lastClassCode\":");
    const QStringList copies = damagedCopies();
    QCOMPARE(copies.size(), 1);
    QVERIFY(copies.first().startsWith(roster().settingsFile() + ".damaged-"));
    QCOMPARE(roster().damageNotices(),
             QStringList(QStringLiteral("设置文件已损坏，已另存为 %1，已恢复默认设置")
                             .arg(QDir::toNativeSeparators(copies.first()))));
    loadFrom({}, R"({"lastClassCode":"72"})");
    // Notices belong to the latest load; a good one clears what the load before reported.
    QVERIFY(roster().damageNotices().isEmpty());
}

void TestRosterService::repairsMissingSequenceNumbers() {
    // A zero and an absent number are both treated as missing, while 5 and 2 are kept as they are.
    loadFrom(R"([{"seq":0,"name":"a"},{"seq":5,"name":"b"},{"name":"c"},{"seq":2,"name":"d"}])");
    // Positions 1 and 3 (1-based) get numbers 1 and 3, then the list is sorted.
    QCOMPARE(names(), QStringList({"1:a", "2:d", "3:c", "5:b"}));
    // Repaired numbers are not written back by loading.
    QVERIFY(readFile(roster().file()).contains("\"seq\":0"));
}

void TestRosterService::outOfRangeSequenceNumbersAreRepaired() {
    // Numbers no 64-bit field holds count as missing, like 0: repaired by position.
    loadFrom(R"([{"seq":1e300,"name":"a"},{"seq":-1e300,"name":"b"},{"seq":9.3e18,"name":"c"},)"
             R"({"seq":2,"name":"d"},{"seq":9007199254740993e3,"name":"e"}])");
    // Repair uses the position even if that number is taken: b, second in the file, gets 2
    // although d already has it. Equal numbers keep their file order, so b comes before d.
    QCOMPARE(names(), QStringList({"1:a", "2:b", "2:d", "3:c", "5:e"}));
    // Repairing numbers is not damage, so no copy is made and the operator gets no notice.
    QVERIFY(roster().damageNotices().isEmpty());
}

void TestRosterService::readsMembersByTheTable() {
    // Null is allowed for name and photoLabel, and the unknown member x is ignored. The first
    // record has no classCode, so its code is derived from grade and className.
    loadFrom(R"([{"seq":3.9,"name":null,"grade":"初二","className":"4班","photoLabel":null,"x":1},
                 {"seq":-2.5,"classCode":"91","name":"李四","photoLabel":"/p/1.jpg"}])");
    const auto list = roster().students();
    QCOMPARE(list.size(), 2);
    // -2.5 is cut to -2 and then repaired to its position (2); 3.9 is cut to 3.
    QCOMPARE(list[0]->seq, 2);
    QCOMPARE(list[0]->classCode, QStringLiteral("91"));
    QCOMPARE(list[0]->photoLabel, std::optional<QString>(QStringLiteral("/p/1.jpg")));
    // First in the file but second in the list, since loading sorts by the number after the cut.
    QCOMPARE(list[1]->seq, 3);
    QCOMPARE(list[1]->name, QString());
    // 初二 gives 8 and 4班 gives 4.
    QCOMPARE(list[1]->classCode, QStringLiteral("84"));
    QVERIFY(!list[1]->photographed());
}

void TestRosterService::addNamesStripsSpaceAndNumbersOn() {
    // The highest number present is 4, so the new names start at 5 even though they belong to
    // another class.
    loadFrom(R"([{"seq":4,"classCode":"61","name":"王五"}])");
    const int added = QCoro::waitFor(roster().addNames(
        QStringLiteral("71 "),
        {QStringLiteral("张 三"), QStringLiteral("\u3000李四\u3000"), " ", ""}));
    QCOMPARE(added, 2);
    // Spaces inside and around a name are removed, ideographic ones included, and names left empty
    // use up no number.
    QCOMPARE(names(), QStringList({"4:王五", "5:张三", "6:李四"}));
    QCOMPARE(roster().students()[1]->classCode, QStringLiteral("71"));
    QCOMPARE(roster().lastClassCode(), QStringLiteral("71"));
    // Read without waitForSaves(): the settings are on disk once addNames() has completed.
    QCOMPARE(readFile(roster().settingsFile()), QByteArray(R"({"lastClassCode":"71"})"));

    // Reloading gives the same roster back.
    QCoro::waitFor(roster().load());
    QCOMPARE(names(), QStringList({"4:王五", "5:张三", "6:李四"}));
    QCOMPARE(roster().lastClassCode(), QStringLiteral("71"));
}

void TestRosterService::addNamesWithNothingUsableStillStoresTheCode() {
    loadFrom({}, R"({"lastClassCode":"11"})");
    QCOMPARE(roster().lastClassCode(), QStringLiteral("11"));
    // Zero names added is a success, and the class code is taken over all the same.
    QCOMPARE(QCoro::waitFor(roster().addNames("93", {" ", "\t"})), 0);
    QVERIFY(roster().students().isEmpty());
    QCOMPARE(roster().lastClassCode(), QStringLiteral("93"));
    // There was no roster file before; the empty list is written as an empty array and not left
    // out.
    QCOMPARE(readFile(roster().file()), QByteArray("[]"));
    QCOMPARE(readFile(roster().settingsFile()), QByteArray(R"({"lastClassCode":"93"})"));
}

void TestRosterService::batchesContinueAfterTheHighestNumber() {
    loadFrom({});
    QStringList forty;
    for (int i = 1; i <= 40; ++i)
        forty << QStringLiteral("学生%1").arg(i);
    QCoro::waitFor(roster().addNames("71", forty));
    QCoro::waitFor(roster().addNames("72", {"新生"}));
    // Numbers run on across classes: the first student of 72 follows the fortieth of 71.
    QCOMPARE(roster().students().last()->seq, 41);
    QCOMPARE(roster().students().last()->classCode, QStringLiteral("72"));

    // Gaps stay; deleting the highest number frees it again.
    QCoro::waitFor(roster().deleteStudent(roster().students()[4]));
    QCoro::waitFor(roster().addNames("72", {"甲"}));
    // The next number is the highest plus one, so the 5 freed by the delete is not reused. Once 42
    // itself is deleted, the highest is 41 and 42 is given out again.
    QCOMPARE(roster().students().last()->seq, 42);
    QCoro::waitFor(roster().deleteStudent(roster().students().last()));
    QCoro::waitFor(roster().addNames("72", {"乙"}));
    QCOMPARE(roster().students().last()->seq, 42);
}

void TestRosterService::sameKeyDeletesAndMarksTheRecordItself() {
    loadFrom(R"([{"seq":3,"classCode":"71","name":"a"},{"seq":3,"classCode":"71","name":"b"},
                 {"seq":3,"classCode":"72","name":"c"}])");
    // The list is separate from the store's, but its pointers lead to the same records: marks show
    // through it, while a delete does not shorten it.
    const auto snapshot = roster().students();
    // The second of two records with one key: that record, not the first with the key.
    QCoro::waitFor(roster().markPhotoed(snapshot[1], "/photos/003_b.jpg"));
    QCOMPARE(snapshot[1]->photoLabel, std::optional<QString>("/photos/003_b.jpg"));
    QVERIFY(!snapshot[0]->photographed());
    QVERIFY(!snapshot[2]->photographed());
    // A record that is not in the roster is not marked, and nothing else is.
    const auto stranger = std::make_shared<Student>(Student{3, "x", "71", std::nullopt});
    // The stranger has the same class and number as a and b, so a lookup by key would mark one of
    // them. Records are matched by identity instead.
    QCoro::waitFor(roster().markPhotoed(stranger, "/photos/003_x.jpg"));
    QVERIFY(!stranger->photographed() && !snapshot[0]->photographed());

    // Deleting the swiped record (b) keeps a, which shares its key (a repaired file).
    QSignalSpy changed(&roster(), &RosterService::changed);
    QCoro::waitFor(roster().deleteStudent(snapshot[1]));
    QCOMPARE(roster().students(), (QList<StudentPtr>{snapshot[0], snapshot[2]}));
    // The spy was created after the marking, so this is the delete's own single signal.
    QCOMPARE(changed.count(), 1);
    // Loading while a save is still queued could read the list from before the delete.
    roster().waitForSaves();
    QCoro::waitFor(roster().load());
    QCOMPARE(names(), QStringList({"3:a", "3:c"}));
    // The older snapshot is unchanged.
    QCOMPARE(snapshot.size(), 3);
}

void TestRosterService::forgetPhotoClearsWhoeverItNames() {
    // The second record holds its path with backslashes, doubled here as JSON requires.
    loadFrom(R"([{"seq":1,"classCode":"71","name":"a","photoLabel":"/photos/001_a.jpg"},
                 {"seq":2,"classCode":"71","name":"b","photoLabel":"\\photos\\002_b.jpg"},
                 {"seq":3,"classCode":"71","name":"c","photoLabel":"/photos/003_c.jpg"}])");
    const auto snapshot = roster().students();
    QCOMPARE(roster().studentWithPhoto("/photos/003_c.jpg"), snapshot[2]);
    QCOMPARE(roster().studentWithPhoto("/photos/004_d.jpg"), StudentPtr());
    // Either separator names the same photo.
    QList<StudentPtr> forgotten = QCoro::waitFor(roster().forgetPhoto("/photos/002_b.jpg"));
    // The result lists the very records that lost their photo, so a caller can tell whom it
    // concerned.
    QCOMPARE(forgotten, QList<StudentPtr>{snapshot[1]});
    QVERIFY(!snapshot[1]->photographed());
    QVERIFY(snapshot[0]->photographed() && snapshot[2]->photographed());
    QCOMPARE(roster().studentWithPhoto("/photos/002_b.jpg"), StudentPtr());
    roster().waitForSaves();
    // The fragment has no separator in it, so the check works whichever way the path was written.
    QVERIFY(!readFile(roster().file()).contains("002_b"));
    // A photo nobody has changes nothing.
    QVERIFY(QCoro::waitFor(roster().forgetPhoto("/photos/009_x.jpg")).isEmpty());
    QVERIFY(snapshot[0]->photographed() && snapshot[2]->photographed());
}

void TestRosterService::writesCompactJsonInMemberOrder() {
    loadFrom({});
    QCoro::waitFor(roster().addNames("71", {"张\"三"}));
    QCoro::waitFor(roster().markPhotoed(roster().students()[0], "C:\\照片\\001.jpg"));
    roster().waitForSaves();
    // The backslashes are escaped twice, once for C++ and once for JSON, and the Chinese text is
    // stored as plain UTF-8. The order matters too: a QJsonObject would sort its members by name
    // and put seq last.
    const QByteArray expected =
        "[{\"seq\":1,\"classCode\":\"71\",\"name\":\"张\\\"三\",\"photoLabel\":\"C:\\\\照片\\\\001.jpg\"}]";
    QCOMPARE(readFile(roster().file()), expected);
}

void TestRosterService::studentNumbersAreKeptWhenKnown() {
    // A studentId of the wrong type is dropped on its own, whereas a name of the wrong type makes
    // the whole file count as damaged.
    loadFrom(R"([{"seq":1,"classCode":"71","name":"旧","photoLabel":null,"studentId":7}])");
    // A student number of another type is left unknown; the roster still loads.
    QCOMPARE(names(), QStringList({"1:旧"}));
    QVERIFY(!roster().students()[0]->studentId);

    // Numbers pair with names by position in the lists as given, so x goes away with the blank
    // name and 9 still reaches 丙. An empty string means no number, and spaces inside one are
    // removed.
    QCoro::waitFor(roster().addNames("72", {"甲", " ", "乙", "丙"}, {"2024 001", "x", "", "9"}));
    roster().waitForSaves();
    // Each number stays with its name although the blank entry before 乙 was skipped.
    const QByteArray expected =
        R"([{"seq":1,"classCode":"71","name":"旧","photoLabel":null},)"
        R"({"seq":2,"classCode":"72","name":"甲","photoLabel":null,"studentId":"2024001"},)"
        R"({"seq":3,"classCode":"72","name":"乙","photoLabel":null},)"
        R"({"seq":4,"classCode":"72","name":"丙","photoLabel":null,"studentId":"9"}])";
    // An unknown studentId is left out altogether, while a missing photo is written as null.
    QCOMPARE(readFile(roster().file()), expected);
    QCoro::waitFor(roster().load());
    QCOMPARE(roster().students()[1]->studentId, std::optional<QString>("2024001"));
    QVERIFY(!roster().students()[2]->studentId);
}

void TestRosterService::overlappingSavesEndWithTheLastList() {
    loadFrom({});
    QCoro::waitFor(roster().addNames("71", {"a", "b", "c"}));
    // The mark's save is not awaited here; the delete's save is queued behind it.
    QCoro::Task<> marking = roster().markPhotoed(roster().students()[0], "/p/a.jpg");
    // Removes b while the mark on a may still be on its way to disk.
    QCoro::waitFor(roster().deleteStudent(roster().students()[1]));
    roster().waitForSaves();
    // The file must show both changes. If the mark's older list were written last, b would be back
    // and the count would be 3.
    const QJsonArray stored = QJsonDocument::fromJson(readFile(roster().file())).array();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].toObject().value("photoLabel").toString(), QStringLiteral("/p/a.jpg"));
    QCOMPARE(stored[1].toObject().value("name").toString(), QStringLiteral("c"));
}

void TestRosterService::clearKeepsSettingsAndPhotos() {
    loadFrom({});
    const QString photo = test::sandboxDir() + "/001_a.jpg";
    // A real file, whatever its content, is needed to show that clearing the roster does not
    // delete photos.
    writeFile(photo, "jpeg");
    QCoro::waitFor(roster().addNames("81", {"a"}));
    QCoro::waitFor(roster().markPhotoed(roster().students()[0], photo));
    QCoro::waitFor(roster().clear());
    QVERIFY(roster().students().isEmpty());
    QCOMPARE(readFile(roster().file()), QByteArray("[]"));
    QCOMPARE(roster().lastClassCode(), QStringLiteral("81"));
    QCOMPARE(readFile(roster().settingsFile()), QByteArray(R"({"lastClassCode":"81"})"));
    QVERIFY(QFile::exists(photo));
}

void TestRosterService::settingsOfWrongTypeIgnored() {
    loadFrom({}, R"({"lastClassCode":"72"})");
    QCOMPARE(roster().lastClassCode(), QStringLiteral("72"));
    // A later load of an unusable settings file keeps what the store has.
    loadFrom({}, R"({"lastClassCode":71})");
    // A value of the wrong type does not count as a setting, so the 72 from the load before stays.
    QCOMPARE(roster().lastClassCode(), QStringLiteral("72"));
    loadFrom({}, R"(["71"])");
    QCOMPARE(roster().lastClassCode(), QStringLiteral("72"));
    // This file is usable and simply has no code, which does reset the value. Unusable and absent
    // are two different cases.
    loadFrom({}, R"({"other":1})");
    QCOMPARE(roster().lastClassCode(), QString());
}

void TestRosterService::failedSaveIsReported_data() {
    QTest::addColumn<bool>("settingsBlocked");  // else the roster file is
    QTest::newRow("roster file refuses the write") << false;
    QTest::newRow("settings file refuses the write") << true;
}

void TestRosterService::failedSaveIsReported() {
    QFETCH(bool, settingsBlocked);
    loadFrom({});
    QCOMPARE(QCoro::waitFor(roster().addNames("71", {"甲"})), 1);
    const QByteArray before = readFile(roster().file());
    // A folder in place of the file makes its every save fail.
    const QString blocked = settingsBlocked ? roster().settingsFile() : roster().file();
    // The file must be gone first, since mkpath() cannot put a folder in its place.
    QFile::remove(blocked);
    QVERIFY(QDir().mkpath(blocked + "/blocked"));
    // Each of the two files in turn refuses the write, and addNames() has to fail as a whole in
    // both cases.
    QVERIFY(!test::waitForError(roster().addNames("72", {"乙", "丙"})).isEmpty());
    // Memory and the roster file are as before the call: saving again adds the names once.
    QCOMPARE(names(), (QStringList{"1:甲"}));
    QCOMPARE(roster().lastClassCode(), QString("71"));
    roster().waitForSaves();
    // In the other case a folder sits at the roster's path, so there is no content to compare.
    if (settingsBlocked)
        QCOMPARE(readFile(roster().file()), before);
    QDir(blocked).removeRecursively();
    QCOMPARE(QCoro::waitFor(roster().addNames("72", {"乙", "丙"})), 2);
    // The new names get 2 and 3, so the failed call used up no numbers.
    QCOMPARE(names(), (QStringList{"1:甲", "2:乙", "3:丙"}));
}

void TestRosterService::killDuringSaveLeavesACompleteFile() {
    loadFrom({});
    // The roster file is not reset between rounds, so each child also has to load what the killed
    // one before it left.
    for (int round = 0; round < 6; ++round) {
        QProcess child;
        // The child is this same program; main() sends it to saveLoop() because of the argument.
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({"--save-loop"});
        // Errors of the child go to the test's own output, while its standard output stays
        // readable for the signal awaited below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForStarted());
        // Wait until the child has saved at least once, then kill it at a random moment.
        QVERIFY(child.waitForReadyRead(10000));
        // Between 20 and 169 ms, as the upper bound is exclusive; the varying delay makes the kill
        // hit different points of a save.
        QTest::qWait(20 + QRandomGenerator::global()->bounded(150));
        child.kill();
        QVERIFY(child.waitForFinished());
        const QByteArray stored = readFile(roster().file());
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(stored, &error);
        // On failure the end of the file is printed, which is where a cut-off write would show.
        QVERIFY2(error.error == QJsonParseError::NoError, stored.right(200).constData());
        QVERIFY(doc.isArray());
        // The child adds 30 names before it reports, and after that adds on every 7th step and
        // deletes on every 11th. By step 22 that makes 4 added and 3 deleted, so the list never
        // falls below 30.
        QVERIFY(doc.array().size() >= 30);
        // The members are seq, classCode, name and photoLabel; the child gives no student numbers,
        // so there is no fifth.
        for (const QJsonValue& v : doc.array())
            QCOMPARE(v.toObject().keys().size(), 4);
    }
}

// The child of the kill test: marks and re-adds students as fast as it can, forever.
static int saveLoop() {
    // A store of its own in another process, working on the same files as the parent's.
    RosterService store;
    QCoro::waitFor(store.load());
    QStringList batch;
    for (int i = 0; i < 30; ++i)
        batch << QStringLiteral("学生%1号").arg(i);
    QCoro::waitFor(store.addNames("71", batch));
    std::fputs("saved\n", stdout);
    // Output to a pipe is buffered, so without the flush the parent would wait for a signal that
    // never leaves this process.
    std::fflush(stdout);
    for (qint64 n = 0;; ++n) {
        // A copy of the list keeps index and size consistent during this step; it is never empty,
        // so the remainder is defined.
        const auto list = store.students();
        QCoro::Task<> marking = store.markPhotoed(list[n % list.size()], QStringLiteral("/photos/%1.jpg").arg(n));
        // The mark before this is not awaited, so these calls add further saves while its save may
        // still be running.
        if (n % 7 == 0)
            QCoro::waitFor(store.addNames("72", {QStringLiteral("新%1").arg(n)}));
        if (n % 11 == 0)
            QCoro::waitFor(store.deleteStudent(store.students().last()));
    }
}

int main(int argc, char** argv) {
    // Written by hand because the program has two roles, the test run and the child that the kill
    // test starts.
    const bool child = argc > 1 && QByteArray(argv[1]) == "--save-loop";
    if (!child)
        test::enterSandbox();  // the child inherits the parent's sandbox through the environment
    QCoreApplication app(argc, argv);
    // Set for parent and child alike, before either of them creates a store.
    QCoreApplication::setOrganizationName("Quorvel");
    QCoreApplication::setApplicationName("Quorvel");
    if (child)
        return saveLoop();
    TestRosterService tc;
    // Passing 1 as the argument count hides any options from Qt Test. The returned number of
    // failures becomes the exit code.
    return QTest::qExec(&tc, 1, argv);
}

#include "tst_roster_service.moc"
