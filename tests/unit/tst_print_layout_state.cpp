// The print layout screen's behaviour without widgets: listing, ticking against the page's
// capacity, the debounced composition with its states (newest request wins, nothing after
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
#include "sandbox.h"
#include "imaging/image_codec.h"

using namespace quorvel;

namespace {

const QDateTime kNow(QDate(2025, 3, 1), QTime(8, 15, 2));

// A state over its own photo folder with the printer and the file manager recorded.
struct Harness {
    QString root;
    QStringList photos;  // in index order; the listing shows them newest (highest) first
    QStringList printed;
    QList<SheetPrintJob> jobs;
    QByteArray printedBytes;  // the sheet file's content while it was being sent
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
            printed << job.sheetPath;
            jobs << job;
            QFile sheet(job.sheetPath);
            printedBytes = sheet.open(QIODevice::ReadOnly) ? sheet.readAll() : QByteArray();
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

cv::Mat sheetImage(const PrintLayoutPageState& state) {
    return decodeImage(*state.sheet(), cv::IMREAD_COLOR);
}

cv::Vec3b cellCentre(const cv::Mat& sheet, const SheetGrid& grid, int i) {
    const QPoint c = grid.cellOrigin(i);
    return sheet.at<cv::Vec3b>(c.y() + grid.cellHeight / 2, c.x() + grid.cellWidth / 2);
}

}  // namespace

class TestPrintLayoutState : public QObject {
    Q_OBJECT
private slots:
    void listsNewestFirstAndStartsEmpty();
    void tickingStopsAtThePageCapacity();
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
    QVERIFY(!h.state->busy() && !h.state->sheet() && !h.state->error());
    QVERIFY(!h.state->canOutput());
}

void TestPrintLayoutState::tickingStopsAtThePageCapacity() {
    Harness h(12);
    QVERIFY(h.loaded());
    const QStringList files = h.state->files();
    for (int i = 0; i < 10; ++i) h.state->toggle(files[i]);
    QVERIFY(h.messages->isEmpty());
    h.state->toggle(files[10]);
    QCOMPARE(h.lastMessage(), QStringLiteral("当前一页最多排 10 张，先取消勾选再换"));
    QCOMPARE(h.state->selected().size(), 10);
    QVERIFY(!h.state->isSelected(files[10]));
    h.state->toggle(files[3]);
    h.state->toggle(files[10]);
    QVERIFY(h.state->isSelected(files[10]));
    QCOMPARE(h.messages->size(), 1);
    QCOMPARE(h.state->infoLine(), QStringLiteral("每页 5 列 × 2 行 = 10 张 · 已选 10 张"));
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
    QCOMPARE(h.state->infoLine(), QStringLiteral("每页 5 列 × 2 行 = 10 张 · 已选 20 张"));
    QVERIFY(h.composed());
    const cv::Mat sheet = sheetImage(*h.state);
    const SheetGrid grid = sheetGrid(papers()[0], specs()[0]);
    // files[i] is photo 19 − i: the first ten in display order are photos 19 … 10.
    for (int i = 0; i < 10; ++i)
        QVERIFY2(test::near(cellCentre(sheet, grid, i), test::idPhotoColour(19 - i)),
                 qPrintable(QString::number(i)));
    // Unticking still works; ticking again is refused while 10 or more remain.
    h.state->toggle(files.first());
    QCOMPARE(h.state->selected().size(), 19);
    QVERIFY(h.messages->isEmpty());
    h.state->toggle(files.first());
    QCOMPARE(h.lastMessage(), QStringLiteral("当前一页最多排 10 张，先取消勾选再换"));
    QVERIFY(!h.state->isSelected(files.first()));
}

void TestPrintLayoutState::burstOfChangesComposesOnceAfterTheDebounce() {
    Harness h(4);
    QVERIFY(h.loaded());
    QTest::qWait(PrintLayoutPageState::kDebounceMs + 100);
    int compositions = 0;
    connect(h.state.get(), &PrintLayoutPageState::previewChanged, [&] { compositions += h.state->busy(); });
    QElapsedTimer clock;
    clock.start();
    for (const QString& path : h.state->files()) h.state->toggle(path);
    h.state->setSpec(specs()[1]);
    h.state->setPaper(papers()[1]);
    const qint64 lastChange = clock.elapsed();
    QTest::qWait(PrintLayoutPageState::kDebounceMs - 150);
    QCOMPARE(compositions, 0);
    QVERIFY(h.composed());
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
    QVERIFY(h.state->busy());
    for (const QString& path : h.state->files()) h.state->toggle(path);
    QCoro::waitFor(h.state->compose());
    QVERIFY(!h.state->busy() && !h.state->sheet());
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
    QSignalSpy previews(h.state.get(), &PrintLayoutPageState::previewChanged);
    h.state->dispose();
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
    QCOMPARE(h.printedBytes, *h.state->sheet());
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
    QVERIFY(QTest::qWaitFor(
        [&] { return !h.state->busy() && h.state->sheet() && *h.state->sheet() != firstSheet; }, 30000));
    QCoro::waitFor(h.state->exportSheet());
    QFile second(path);
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), *h.state->sheet());
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
}

void TestPrintLayoutState::exportFailureIsReported() {
    Harness h(1);
    QVERIFY(h.loaded());
    h.state->toggle(h.photos[0]);
    QVERIFY(h.composed());
    // A file where the export folder should be.
    QFile blocker(h.root + "/photos/排版");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCoro::waitFor(h.state->exportSheet());
    QVERIFY2(h.lastMessage().startsWith(QStringLiteral("导出失败：")), qPrintable(h.lastMessage()));
    QVERIFY(h.opened.isEmpty());
}

QUORVEL_TEST_GUILESS_MAIN(TestPrintLayoutState)
#include "tst_print_layout_state.moc"
