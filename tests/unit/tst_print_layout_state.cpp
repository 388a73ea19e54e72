// The print layout screen's behaviour without widgets: listing, ticking over as many sheets
// as the photos need, the debounced composition with its states (newest request wins, nothing after
// teardown), printing and exporting with their files and messages.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <qcoro/qcorotimer.h>
#include <chrono>
#include <optional>
#include <QTest>
#include <opencv2/imgcodecs.hpp>
#include <qcoro/qcorotask.h>

#include "id_photos.h"
#include "pages/print_layout/state/print_layout_page_state.h"
#include "pages/print_layout/state/sheet_grid.h"
#include "pages/print_layout/state/standard_export_state.h"
#include "export/export_presets.h"
#include "sandbox.h"
#include "imaging/image_codec.h"
#include "core/ini_file.h"

using namespace quorvel;

namespace {

// Drives a PrintLayoutPageState through its public calls and checks the sheet's bytes and colours,
// the files on disk and the messages. A Harness gives each test a folder of numbered photos, hands
// the state local lambdas for printing, opening folders and reading the clock, and starts it.
// Tests wait for loaded(), change ticks, paper or size, then wait for composed() or run a
// coroutine to its end with QCoro::waitFor. Those waits run the event loop, which timers need in
// order to fire. The fixed time makes the output file names predictable.
const QDateTime kNow(QDate(2025, 3, 1), QTime(8, 15, 2));

// A state over its own photo folder with the printer and the file manager recorded.
struct Harness {
    QString root;
    QStringList photos;  // in index order; the listing shows them newest (highest) first
    QStringList printed;
    QList<SheetPrintJob> jobs;
    QList<QByteArray> printedBytes;  // the sheet files' contents while they were being sent
    QStringList opened;
    QString printFailure;
    int printMs = 0;  // how long sending takes
    PrinterChoice printers{{QStringLiteral("办公室打印机"), QStringLiteral("照相馆")},
                           QStringLiteral("照相馆")};
    std::unique_ptr<PrintLayoutPageState> state;
    std::unique_ptr<QSignalSpy> messages;
    std::unique_ptr<QSignalSpy> printResults;

    explicit Harness(int count, std::optional<PrinterChoice> offered = std::nullopt) {
        if (offered)
            printers = *offered;
        static int serial = 0;
        root = test::sandboxDir() + QStringLiteral("/case%1").arg(++serial);
        photos = test::writeIdPhotos(root + "/photos", count);
        QDir().mkpath(root + "/tmp");
        PrintLayoutEnvironment env;
        env.photoFolder = root + "/photos";
        env.tempFolder = root + "/tmp";
        env.printers = [this] { return printers; };
        env.printSheet = [this](SheetPrintJob job) -> QCoro::Task<> {
            printed << job.sheetPaths;
            jobs << job;
            printedBytes.clear();
            for (const QString& path : job.sheetPaths) {
                QFile sheet(path);
                printedBytes << (sheet.open(QIODevice::ReadOnly) ? sheet.readAll() : QByteArray());
            }
            if (printMs > 0) {
                QCoro::Task<> sending = QCoro::sleepFor(std::chrono::milliseconds(printMs));
                co_await sending;
            }
            if (!printFailure.isEmpty())
                throw std::runtime_error(printFailure.toStdString());
        };
        env.openFolder = [this](QString folder) { opened << folder; };
        env.now = [] { return kNow; };
        state = std::make_unique<PrintLayoutPageState>(env);
        messages = std::make_unique<QSignalSpy>(state.get(), &PrintLayoutPageState::message);
        printResults = std::make_unique<QSignalSpy>(state.get(), &PrintLayoutPageState::printResult);
        state->initState();
    }

    bool loaded() { return QTest::qWaitFor([this] { return !state->files().isEmpty(); }, 5000); }
    // Waits for the debounce and the composition it starts.
    bool composed() {
        return QTest::qWaitFor([this] { return !state->busy() && state->sheet(); }, 30000);
    }
    QString lastMessage() const {
        return messages->isEmpty() ? QString() : messages->last().at(0).toString();
    }
    QString lastPrintResult() const {
        return printResults->isEmpty() ? QString() : printResults->last().at(0).toString();
    }
};

// The sheet is dereferenced unchecked, so a composition must have succeeded before this is called.
cv::Mat sheetImage(const PrintLayoutPageState& state) {
    return decodeImage(*state.sheet(), cv::IMREAD_COLOR);
}

// Mat::at takes the row first, hence y before x. The middle of a cell is far from its edges, where
// JPEG compression can mix neighbouring colours.
cv::Vec3b cellCentre(const cv::Mat& sheet, const SheetGrid& grid, int i) {
    const QPoint c = grid.cellOrigin(i);
    return sheet.at<cv::Vec3b>(c.y() + grid.cellHeight / 2, c.x() + grid.cellWidth / 2);
}

}  // namespace

class TestPrintLayoutState : public QObject {
    Q_OBJECT
private slots:
    void listsNewestFirstAndStartsEmpty();
    void ticksBeyondAPageGoOnMoreSheets();
    void everySheetIsPrintedAndExported();
    void choicesAreKeptForTheNextTime();
    void smallerPaperKeepsTicksAndComposesTheFirstInDisplayOrder();
    void burstOfChangesComposesOnceAfterTheDebounce();
    void untickingTheLastClearsThePreview();
    void newerRequestWinsOverALateResult();
    void teardownDropsRunningWork();
    void printWritesTheSheetAndHandsItOn();
    void printingWithoutPrintersOrTwice();
    void leftoverSheetsAreRemoved();
    void failedCompositionStopsOutput();
    void exportWritesIntoTheExportFolder();
    void exportFailureIsReported();
};

void TestPrintLayoutState::listsNewestFirstAndStartsEmpty() {
    Harness h(3);
    QVERIFY(h.loaded());
    QCOMPARE(h.state->files(), QStringList({h.photos[2], h.photos[1], h.photos[0]}));
    QCOMPARE(h.state->spec().label, QStringLiteral("1寸 25×35mm"));
    QCOMPARE(h.state->paper().label, QStringLiteral("6寸 152×102mm"));
    QCOMPARE(h.state->infoLine(), QStringLiteral("每页 5 列 × 2 行 = 10 张 · 已选 0 张"));
    // The first composition finds nothing ticked and leaves the hint in place.
    QTest::qWait(PrintLayoutPageState::kDebounceMs + 100);
    // Having neither sheet nor error is what tells the empty page from a failed composition, which
    // sets an error.
    QVERIFY(!h.state->busy() && !h.state->sheet() && !h.state->error());
    QVERIFY(!h.state->canOutput());
}

void TestPrintLayoutState::ticksBeyondAPageGoOnMoreSheets() {
    // A class of 45 at 1寸 on 6寸 paper: 10 a sheet, 5 sheets in one go.
    Harness h(45);
    QVERIFY(h.loaded());
    const QStringList files = h.state->files();
    h.state->toggle(files[3]);
    h.state->selectAll();
    QCOMPARE(h.state->selected().size(), 45);
    QCOMPARE(h.state->selected().first(), files[3]);  // the ticking order is kept
    QCOMPARE(h.state->infoLine(), QStringLiteral("每页 5 列 × 2 行 = 10 张 · 已选 45 张 · 共 5 张相纸"));
    QVERIFY(h.messages->isEmpty());
    QVERIFY(h.composed());
    QCOMPARE(h.state->sheetCount(), 5);
    QCOMPARE(h.state->sheetLine(), QStringLiteral("第 1/5 张"));
    // Each sheet has the next ten photos in display order; the last the remaining five.
    const SheetGrid grid = sheetGrid(papers()[0], specs()[0]);
    QSignalSpy previews(h.state.get(), &PrintLayoutPageState::previewChanged);
    h.state->showSheet(4);
    QCOMPARE(previews.size(), 1);
    QCOMPARE(h.state->sheetLine(), QStringLiteral("第 5/5 张"));
    const cv::Mat last = sheetImage(*h.state);
    for (int i = 0; i < 5; ++i)  // files[40 + i] is photo 4 − i
        QVERIFY2(test::near(cellCentre(last, grid, i), test::idPhotoColour(4 - i)), qPrintable(QString::number(i)));
    QVERIFY(test::near(cellCentre(last, grid, 5), cv::Scalar::all(255)));
    h.state->showSheet(2);
    QVERIFY(test::near(cellCentre(sheetImage(*h.state), grid, 0), test::idPhotoColour(44 - 20)));
    h.state->showSheet(9);  // kept within the sheets
    QCOMPARE(h.state->sheetIndex(), 4);
    h.state->showSheet(-1);
    QCOMPARE(h.state->sheetIndex(), 0);

    // Unticking one photo of the second sheet leaves five sheets still; 全不选 clears them all.
    h.state->toggle(files[12]);
    QCOMPARE(h.state->infoLine(), QStringLiteral("每页 5 列 × 2 行 = 10 张 · 已选 44 张 · 共 5 张相纸"));
    h.state->selectNone();
    QVERIFY(h.state->selected().isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return h.state->sheetCount() == 0; }, 3000));
    QVERIFY(!h.state->sheet());
    QCOMPARE(h.state->infoLine(), QStringLiteral("每页 5 列 × 2 行 = 10 张 · 已选 0 张"));
}

void TestPrintLayoutState::everySheetIsPrintedAndExported() {
    Harness h(45);
    QVERIFY(h.loaded());
    h.state->selectAll();
    QVERIFY(h.composed());
    QCOMPARE(h.state->sheetCount(), 5);
    // One print job with the five sheets as its pages, in order; their files gone once sent.
    QCoro::waitFor(h.state->print());
    QCOMPARE(h.jobs.size(), 1);
    QCOMPARE(h.jobs.first().sheetPaths.size(), 5);
    QCOMPARE(h.printedBytes, h.state->sheets());
    QVERIFY(h.jobs.first().sheetPaths[4].endsWith(QStringLiteral("_5.jpg")));
    QCOMPARE(QDir(h.root + "/tmp").entryList(QDir::Files), QStringList());
    QCOMPARE(h.lastPrintResult(), QStringLiteral("已发送到打印机：照相馆（共 5 张相纸）"));

    // The export writes the five sheets, numbered.
    QCoro::waitFor(h.state->exportSheet());
    const QString folder = h.root + "/photos" + QDir::separator() + "排版";
    QCOMPARE(h.lastMessage(), QStringLiteral("已导出 5 张相纸到：") + folder);
    QStringList expected;
    for (int i = 1; i <= 5; ++i) expected << QStringLiteral("1寸_6寸_20250301_081502_%1.jpg").arg(i);
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    for (int i = 0; i < 5; ++i) {
        QFile file(folder + QDir::separator() + expected[i]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), h.state->sheets()[i]);
    }

    // A sheet that cannot be written takes back the ones written before it: all or nothing.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(folder + QDir::separator() + expected[2]));  // a folder in the way
    QCoro::waitFor(h.state->exportSheet());
    QVERIFY2(h.lastMessage().startsWith(QStringLiteral("导出失败：")), qPrintable(h.lastMessage()));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
}

void TestPrintLayoutState::smallerPaperKeepsTicksAndComposesTheFirstInDisplayOrder() {
    Harness h(20);
    QVERIFY(h.loaded());
    h.state->setPaper(papers()[1]);
    const QStringList files = h.state->files();
    // Ticked from the end, so the ticking order differs from the display order.
    for (int i = 19; i >= 0; --i) h.state->toggle(files[i]);
    h.state->setPaper(papers()[0]);
    QCOMPARE(h.state->selected().size(), 20);
    QCOMPARE(h.state->infoLine(), QStringLiteral("每页 5 列 × 2 行 = 10 张 · 已选 20 张 · 共 2 张相纸"));
    QVERIFY(h.composed());
    const cv::Mat sheet = sheetImage(*h.state);
    const SheetGrid grid = sheetGrid(papers()[0], specs()[0]);
    // files[i] is photo 19 − i: the first ten in display order are photos 19 … 10.
    for (int i = 0; i < 10; ++i)
        QVERIFY2(test::near(cellCentre(sheet, grid, i), test::idPhotoColour(19 - i)),
                 qPrintable(QString::number(i)));
}

void TestPrintLayoutState::burstOfChangesComposesOnceAfterTheDebounce() {
    Harness h(4);
    QVERIFY(h.loaded());
    // Lets the debounce set off at the start run out, so that its composition is not counted
    // below.
    QTest::qWait(PrintLayoutPageState::kDebounceMs + 100);
    int compositions = 0;
    // The bool adds 1 for a signal sent while busy and 0 for one sent when idle, so the signal at
    // a composition's end does not count it twice.
    connect(h.state.get(), &PrintLayoutPageState::previewChanged, [&] { compositions += h.state->busy(); });
    QElapsedTimer clock;
    clock.start();
    // Four ticks, a new size and a new paper make six changes that must end in one composition.
    for (const QString& path : h.state->files()) h.state->toggle(path);
    h.state->setSpec(specs()[1]);
    h.state->setPaper(papers()[1]);
    const qint64 lastChange = clock.elapsed();
    // Stops 150 ms short of the debounce time, when nothing may have started yet.
    QTest::qWait(PrintLayoutPageState::kDebounceMs - 150);
    QCOMPARE(compositions, 0);
    QVERIFY(h.composed());
    // Measured from the last change, not the first: each change has to restart the wait.
    QVERIFY(clock.elapsed() - lastChange >= PrintLayoutPageState::kDebounceMs);
    QCOMPARE(compositions, 1);
}

void TestPrintLayoutState::untickingTheLastClearsThePreview() {
    Harness h(2);
    QVERIFY(h.loaded());
    h.state->toggle(h.photos[0]);
    QVERIFY(h.composed());
    QVERIFY(h.state->canOutput());
    h.state->toggle(h.photos[0]);
    // composed() cannot serve here, as it waits for a sheet to be present.
    QVERIFY(QTest::qWaitFor([&] { return !h.state->sheet(); }, 3000));
    QVERIFY(!h.state->error() && !h.state->busy() && !h.state->canOutput());
}

void TestPrintLayoutState::newerRequestWinsOverALateResult() {
    Harness h(49);
    QVERIFY(h.loaded());
    h.state->setPaper(papers()[1]);
    for (const QString& path : h.state->files()) h.state->toggle(path);
    // An A4 sheet of 49 is under way when everything is unticked and composed again at once.
    QCoro::Task<> older = h.state->compose();
    // A QCoro task starts running when it is called and not when it is awaited, so the state is
    // busy already.
    QVERIFY(h.state->busy());
    // Toggling each ticked photo again empties the selection, so the newer request has no sheet to
    // make.
    for (const QString& path : h.state->files()) h.state->toggle(path);
    QCoro::waitFor(h.state->compose());
    QVERIFY(!h.state->busy() && !h.state->sheet());
    // Only now is the older task run to its end; if its result were stored, the sheet would
    // reappear after the newer request had cleared it.
    QCoro::waitFor(std::move(older));
    QVERIFY(!h.state->busy());
    QVERIFY2(!h.state->sheet(), "the older composition's sheet replaced the newer result");
}

void TestPrintLayoutState::teardownDropsRunningWork() {
    Harness h(10);
    QVERIFY(h.loaded());
    for (const QString& path : h.state->files()) h.state->toggle(path);
    QCoro::Task<> running = h.state->compose();
    QVERIFY(h.state->busy());
    h.state->toggle(h.state->files().first());  // a pending debounce as well
    // Attached after the composition and the extra tick have begun, so it counts only signals sent
    // from here on, and none may come after dispose().
    QSignalSpy previews(h.state.get(), &PrintLayoutPageState::previewChanged);
    h.state->dispose();
    // The task is still awaited after teardown: it has to finish by itself without publishing its
    // sheet.
    QCoro::waitFor(std::move(running));
    QTest::qWait(PrintLayoutPageState::kDebounceMs + 100);
    QCOMPARE(previews.size(), 0);
    QVERIFY(!h.state->sheet());
}

void TestPrintLayoutState::printWritesTheSheetAndHandsItOn() {
    Harness h(2);
    QVERIFY(h.loaded());
    QCoro::waitFor(h.state->print());  // no sheet: nothing happens
    QVERIFY(h.printed.isEmpty());
    h.state->toggle(h.photos[1]);
    QVERIFY(h.composed());
    QCoro::waitFor(h.state->print());
    const QString expected = QDir::toNativeSeparators(
        h.root + "/tmp/Quorvel_排版_" + QString::number(kNow.toMSecsSinceEpoch()) + ".jpg");
    QCOMPARE(h.printed, QStringList{expected});
    QCOMPARE(h.printedBytes, QList<QByteArray>{*h.state->sheet()});
    QVERIFY(!QFileInfo::exists(expected));  // gone once sent
    // The system's default printer, one copy, the sheet's paper.
    QCOMPARE(h.jobs.last().printer, QStringLiteral("照相馆"));
    QCOMPARE(h.jobs.last().copies, 1);
    QCOMPARE(h.jobs.last().paperMm, QSizeF(152.4, 101.6));  // 6寸 is 4 × 6 inches
    QCOMPARE(h.lastPrintResult(), QStringLiteral("已发送到打印机：照相馆"));

    h.state->setPrinter(QStringLiteral("办公室打印机"));
    h.state->setPrinter(QStringLiteral("没有这台"));  // not offered: ignored
    h.state->setCopies(3);
    h.printFailure = QStringLiteral("打印机 办公室打印机 无法开始打印任务");
    QCoro::waitFor(h.state->print());
    QCOMPARE(h.jobs.last().printer, QStringLiteral("办公室打印机"));
    QCOMPARE(h.jobs.last().copies, 3);
    QCOMPARE(h.lastPrintResult(), QStringLiteral("打印失败：") + h.printFailure);
    QCOMPARE(QDir(h.root + "/tmp").entryList(QDir::Files), QStringList());
}

void TestPrintLayoutState::leftoverSheetsAreRemoved() {
    // A sheet a crashed run left in the temporary folder goes when the screen opens; other
    // files stay.
    const QString folder = test::sandboxDir() + "/leftovers";
    QVERIFY(QDir().mkpath(folder + "/tmp"));
    for (const char* name : {"Quorvel_排版_1700000000000.jpg", "other.jpg"}) {
        QFile file(folder + "/tmp/" + QString::fromUtf8(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    PrintLayoutEnvironment env;
    env.photoFolder = folder + "/photos";
    env.tempFolder = folder + "/tmp";
    env.now = [] { return kNow; };
    PrintLayoutPageState state(env);
    state.initState();
    QCOMPARE(QDir(folder + "/tmp").entryList(QDir::Files), QStringList{"other.jpg"});
}

void TestPrintLayoutState::printingWithoutPrintersOrTwice() {
    Harness none(1, PrinterChoice{});
    QVERIFY(none.loaded());
    QCOMPARE(none.state->printer(), QString());
    none.state->toggle(none.photos[0]);
    QVERIFY(none.composed());
    QCoro::waitFor(none.state->print());
    QVERIFY(none.printed.isEmpty());
    QCOMPARE(none.lastPrintResult(), QStringLiteral("未找到打印机，请先在系统中添加打印机"));

    // A second 打印 while the first is being sent is ignored.
    Harness h(1);
    QVERIFY(h.loaded());
    h.state->toggle(h.photos[0]);
    QVERIFY(h.composed());
    h.printMs = 300;
    QCoro::Task<> first = h.state->print();
    QTRY_VERIFY(h.state->printing());
    QCoro::waitFor(h.state->print());
    QCoro::waitFor(std::move(first));
    QCOMPARE(h.printed.size(), 1);
    QVERIFY(!h.state->printing());
}

void TestPrintLayoutState::failedCompositionStopsOutput() {
    Harness h(2);
    QVERIFY(h.loaded());
    h.state->toggle(h.photos[0]);
    QVERIFY(h.composed());
    QVERIFY(h.state->canOutput());
    // A photo gone after the listing: the sheet shown before is not what is ticked now.
    QVERIFY(QFile::remove(h.photos[1]));
    h.state->toggle(h.photos[1]);
    QVERIFY(QTest::qWaitFor([&] { return !h.state->busy() && h.state->error(); }, 30000));
    QCOMPARE(*h.state->error(), QStringLiteral("排版失败：无法读取：证件照_001.jpg"));
    QVERIFY(!h.state->sheet());
    QVERIFY(!h.state->canOutput());
    QCoro::waitFor(h.state->print());
    QCoro::waitFor(h.state->exportSheet());
    QVERIFY(h.printed.isEmpty());
    QVERIFY(!QFileInfo::exists(h.root + "/photos/排版"));
}

void TestPrintLayoutState::exportWritesIntoTheExportFolder() {
    Harness h(3);
    QVERIFY(h.loaded());
    h.state->setPaper(papers()[1]);
    h.state->setSpec(specs()[2]);
    h.state->toggle(h.photos[0]);
    QVERIFY(h.composed());
    QCoro::waitFor(h.state->exportSheet());
    const QString folder = h.root + "/photos" + QDir::separator() + "排版";
    // The name is built from the size, the paper and the clock: 1 March 2025, 08:15:02 becomes
    // 20250301_081502.
    const QString path = folder + QDir::separator() + "小2寸_A4_20250301_081502.jpg";
    QCOMPARE(h.lastMessage(), QStringLiteral("已导出：") + path);
    QCOMPARE(h.opened, QStringList{folder});
    QFile first(path);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), *h.state->sheet());
    first.close();
    // Within the same second the second export replaces the first.
    const QByteArray firstSheet = *h.state->sheet();
    h.state->toggle(h.photos[1]);
    // The first sheet is still present during the debounce, so the wait also asks for different
    // bytes; otherwise the old sheet would be exported again.
    QVERIFY(QTest::qWaitFor(
        [&] { return !h.state->busy() && h.state->sheet() && *h.state->sheet() != firstSheet; }, 30000));
    QCoro::waitFor(h.state->exportSheet());
    QFile second(path);
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), *h.state->sheet());
    // One file in the folder shows that the second export took the same name and no numbered copy
    // was added.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
}

void TestPrintLayoutState::exportFailureIsReported() {
    Harness h(1);
    QVERIFY(h.loaded());
    h.state->toggle(h.photos[0]);
    QVERIFY(h.composed());
    // A file where the export folder should be.
    QFile blocker(h.root + "/photos/排版");
    // Opening for writing creates an empty file, and a folder of the same name cannot be made
    // while it exists.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCoro::waitFor(h.state->exportSheet());
    // Only the prefix is compared, leaving the rest of the message open.
    QVERIFY2(h.lastMessage().startsWith(QStringLiteral("导出失败：")), qPrintable(h.lastMessage()));
    QVERIFY(h.opened.isEmpty());
}

void TestPrintLayoutState::choicesAreKeptForTheNextTime() {
    const QString folder = test::sandboxDir() + "/remembered";
    const QStringList photos = test::writeIdPhotos(folder + "/photos", 4);
    const QString settings = folder + "/quorvel.ini";
    {
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("; the operator's own\nmirroredPreview=off\n");
    }
    int writes = 0;
    auto open = [&] {
        PrintLayoutEnvironment env;
        env.photoFolder = folder + "/photos";
        env.tempFolder = folder;
        env.now = [] { return kNow; };
        env.recall = [&] { return readPrintChoices(settings); };
        env.remember = [&](PrintChoices choices) {
            ++writes;
            QVERIFY(writePrintChoices(settings, choices));
        };
        auto state = std::make_unique<PrintLayoutPageState>(env);
        state->initState();
        return state;
    };
    {
        auto state = open();
        QVERIFY(QTest::qWaitFor([&] { return state->files().size() == 4; }, 5000));
        QCOMPARE(state->spec().shortName(), QStringLiteral("1寸"));  // nothing kept yet
        state->setSpec(specs()[2]);
        state->setPaper(papers()[1]);
        state->toggle(photos[1]);
        state->toggle(photos[3]);
        state->toggle(photos[0]);
        StandardExportState dialog(state->standardExportPhotos(), state->standardExportEnvironment());
        dialog.setPreset(exportPresets()[2]);
        // Kept once the changes settle, all in one write.
        QVERIFY(QTest::qWaitFor([&] { return writes == 1; }, 3000));
        QCOMPARE(readPrintChoices(settings),
                 (PrintChoices{"小2寸", "A4", exportPresets()[2].id, {"证件照_001.jpg", "证件照_003.jpg", "证件照_000.jpg"}}));
        // A change just before the screen closes is kept as it closes.
        state->toggle(photos[0]);
        state->dispose();
        QCOMPARE(writes, 2);
    }
    QCOMPARE(readPrintChoices(settings).ticked, QStringList({"证件照_001.jpg", "证件照_003.jpg"}));
    QVERIFY(readIniFile(settings).values.value("mirroredPreview") == "off");

    // Opened again (as after a restart), with one of the ticked photos deleted meanwhile.
    QVERIFY(QFile::remove(photos[3]));
    auto state = open();
    QCOMPARE(state->spec().label, specs()[2].label);
    QCOMPARE(state->paper().label, papers()[1].label);
    QCOMPARE(StandardExportState(state->standardExportPhotos(), state->standardExportEnvironment()).preset().id,
             exportPresets()[2].id);
    QVERIFY(QTest::qWaitFor([&] { return state->files().size() == 3; }, 5000));
    QCOMPARE(state->selected(), QStringList{photos[1]});
    QVERIFY(QTest::qWaitFor([&] { return !state->busy() && state->sheet(); }, 30000));
    // The gone photo is dropped from the file too.
    QVERIFY(QTest::qWaitFor([&] { return readPrintChoices(settings).ticked == QStringList{"证件照_001.jpg"}; }, 3000));
}

QUORVEL_TEST_GUILESS_MAIN(TestPrintLayoutState)
#include "tst_print_layout_state.moc"
