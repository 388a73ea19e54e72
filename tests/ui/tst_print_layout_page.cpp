// The print layout screen as the operator sees it: the empty state, the grid with its ticks
// and the per-page message, the pickers and the information line, the preview's four states
// with the buttons' enabled rule, and the accessible names screen readers find.
#include <QAccessible>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <qcoro/qcorotask.h>

#include "widgets/window_manager.h"
#include "id_photos.h"
#include "pages/print_layout/view/print_layout_page.h"
#include "pages/print_layout/view/print_photo_grid.h"
#include "pages/print_layout/view/print_photo_tile.h"
#include "pages/print_layout/view/print_settings_panel.h"
#include "pages/print_layout/view/sheet_preview.h"
#include "widgets/zoomable_image.h"
#include "widgets/page_image_viewer.h"
#include "widgets/notice_banner.h"
#include "printing/sheet_printer.h"
#include "sandbox.h"
#include "toast_text.h"

using namespace quorvel;

namespace {

struct Screen {
    QString folder;
    QStringList photos;
    QStringList printed;
    // Read when a print happens, not at construction, so a test may set it after building the
    // Screen. While it is empty, a print only records its sheet paths.
    QString pdf;  // where 打印 prints to when set
    WindowManager windows;
    std::unique_ptr<PrintLayoutPage> page;

    explicit Screen(int count) {
        static int serial = 0;
        // The counter is shared by the Screens of the run: the first works in screen1, the next in
        // screen2, so photos written for one test never turn up in another's grid.
        folder = test::sandboxDir() + QStringLiteral("/screen%1").arg(++serial);
        photos = test::writeIdPhotos(folder, count);
        PrintLayoutEnvironment env;
        env.photoFolder = folder;
        env.tempFolder = test::sandboxDir() + "/tmp";
        env.printers = [] {
            return PrinterChoice{{QStringLiteral("办公室打印机"), QStringLiteral("照相馆")},
                                 QStringLiteral("照相馆")};
        };
        // The job is taken by value, so the coroutine owns its copy. Nothing in the body awaits,
        // so once started it runs through to co_return without giving control back halfway.
        env.printSheet = [this](SheetPrintJob job) -> QCoro::Task<> {
            // Appends the job's paths one by one, so printed counts sheets and not presses: a
            // five-sheet job adds 5, two one-sheet jobs add 2. This happens before the PDF is
            // drawn, so the count alone does not show that the file is complete.
            printed << job.sheetPaths;
            if (!pdf.isEmpty()) {
                // The station's own page making, into a PDF file instead of a queue.
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                printSheetsOn(printer, job);
            }
            co_return;
        };
        // Does nothing, so no file manager window opens during a test.
        env.openFolder = [](QString) {};
        // A fixed clock, so whatever the page derives from the time is the same in each run.
        env.now = [] { return QDateTime(QDate(2025, 3, 1), QTime(8, 15, 2)); };
        page = std::make_unique<PrintLayoutPage>(env, windows);
        page->resize(1280, 800);
        // The tests ask isVisible() and send mouse clicks, and both need a page that is really
        // shown.
        page->show();
    }

    PrintSettingsPanel* settings() const { return page->settings(); }
    QList<PrintPhotoTile*> tiles() const { return page->grid()->tiles(); }
    // Waits up to 5 seconds for the folder listing to reach the state. With no photos it would run
    // out and return false, which is why the empty-state test waits a fixed time instead.
    bool loaded() const {
        return QTest::qWaitFor([this] { return !page->state().files().isEmpty(); }, 5000);
    }
    SheetPreview::Shows preview() const { return settings()->preview()->shows(); }
    // Returns at once if the preview is already in the wanted state, so after a change it can be
    // satisfied by the state from before it. The result is false on timeout and has to be checked
    // by the caller.
    bool waitPreview(SheetPreview::Shows shows) const {
        return QTest::qWaitFor([&] { return preview() == shows; }, 30000);
    }
    // Not the opposite of buttonsDisabled(): with just one of the two buttons enabled, both
    // functions return false. A test that needs both buttons off must therefore ask
    // buttonsDisabled().
    bool buttonsEnabled() const {
        return settings()->exportButton()->isEnabled() && settings()->printButton()->isEnabled();
    }
    bool buttonsDisabled() const {
        return !settings()->exportButton()->isEnabled() && !settings()->printButton()->isEnabled();
    }
};

QString accessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    // An object without an accessible interface gives an empty name, so a comparison fails with a
    // readable message instead of crashing.
    return face ? face->text(QAccessible::Name) : QString();
}

// What labels a control for assistive technology: on Linux a picker's name is its current
// text and its caption comes as the "labelled by" relation; elsewhere the name is the caption.
QStringList labels(QObject* object) {
    QStringList names;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    // The argument keeps only the relations in which the other object is a label of this one. Each
    // result pairs that object's interface with the relation.
    for (const auto& [label, relation] : face->relations(QAccessible::Label))
        names << label->text(QAccessible::Name);
    return names;
}

}  // namespace

class TestPrintLayoutPage : public QObject {
    Q_OBJECT
private slots:
    void withoutPhotosShowsTheEmptyState();
    void tilesTickBeyondThePage();
    void pickersChangeTheLayout();
    void previewFollowsTheComposition();
    void controlsHaveAccessibleNames();
    void allOrNoneAndSheetStepsThroughAccessibility();
    void printedPdfHasAPagePerSheet();
    void tilesTickThroughTheirAccessibleAction();
    void tileNamesKeepTheirEnd();
    void printResultStaysUntilClosed();
    void previewOpensLargeAndThePanelGrows();
};

void TestPrintLayoutPage::withoutPhotosShowsTheEmptyState() {
    Screen s(0);
    // There is no listing to wait for here, so the page gets a fixed moment to settle.
    QTest::qWait(200);
    QVERIFY(s.page->showsEmpty());
    QStringList texts;
    // findChildren also returns hidden labels. Only the visible ones count as what the operator
    // reads.
    for (const QLabel* label : s.page->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("还没有可排版的照片")));
    // QStringList::contains compares whole strings, so the line break and the folder's backslash
    // have to match the label exactly.
    QVERIFY(texts.contains(QStringLiteral(
        "先在首页拍照，照片会保存在 图片\\Quorvel 文件夹\n然后回到这里选择规格排版打印")));
    QVERIFY(!s.settings()->isVisible());
}

void TestPrintLayoutPage::tilesTickBeyondThePage() {
    Screen s(11);
    QVERIFY(s.loaded());
    QVERIFY(!s.page->showsEmpty());
    const QList<PrintPhotoTile*> tiles = s.tiles();
    QCOMPARE(tiles.size(), 11);
    QCOMPARE(tiles.first()->path(), s.photos.last());  // newest first
    // Tiles at most 170 wide with the 0.72 ratio, and the photo decoded off the UI thread.
    QVERIFY(tiles.first()->width() <= PrintPhotoGrid::kMaxTileWidth);
    // Compared with a tolerance because sizes are whole pixels: a tile 170 wide would be 236.1
    // high, and 236 × 0.72 gives 169.92.
    QVERIFY(std::abs(tiles.first()->height() * 0.72 - tiles.first()->width()) <= 1.5);
    // The tile exists before its picture does, so its width can be checked only once the decoded
    // image has arrived.
    QVERIFY(QTest::qWaitFor([&] { return !tiles.first()->image().isNull(); }, 5000));
    QVERIFY(tiles.first()->image().width() <= PrintPhotoTile::kDecodeWidth);

    // Each tick is awaited before the next click, so a tile that fails to follow is caught at its
    // own index.
    for (int i = 0; i < 10; ++i) {
        QTest::mouseClick(tiles[i], Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return tiles[i]->isChecked(); }, 2000));
    }
    QCOMPARE(s.settings()->infoLine()->text(), QStringLiteral("每页 5 列 × 2 行 = 10 张 · 已选 10 张"));
    // An eleventh photo goes on a second sheet.
    QTest::mouseClick(tiles[10], Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return tiles[10]->isChecked(); }, 2000));
    // The sheet count appears only when one sheet is not enough: 11 photos at 10 per sheet need 2.
    QCOMPARE(s.settings()->infoLine()->text(),
             QStringLiteral("每页 5 列 × 2 行 = 10 张 · 已选 11 张 · 共 2 张相纸"));
    QCOMPARE(s.page->state().selected().size(), 11);
    QTest::mouseClick(tiles[10], Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !tiles[10]->isChecked(); }, 2000));
    QTest::mouseClick(tiles[0], Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !tiles[0]->isChecked(); }, 2000));
    // Unticking the eleventh and the first leaves 9, back on one sheet, so the sheet count is gone
    // from the line again.
    QCOMPARE(s.settings()->infoLine()->text(), QStringLiteral("每页 5 列 × 2 行 = 10 张 · 已选 9 张"));
}

void TestPrintLayoutPage::pickersChangeTheLayout() {
    Screen s(3);
    QVERIFY(s.loaded());
    QComboBox* spec = s.settings()->specPicker();
    QComboBox* paper = s.settings()->paperPicker();
    QCOMPARE(spec->count(), 3);
    QCOMPARE(paper->currentText(), QStringLiteral("6寸 152×102mm"));
    QCOMPARE(spec->currentText(), QStringLiteral("1寸 25×35mm"));
    paper->setCurrentIndex(1);
    // Setting the index from code does not emit activated(), which Qt reserves for a choice made
    // by the user. The test emits it to act as the operator; the same goes for the other picker.
    emit paper->activated(1);
    spec->setCurrentIndex(2);
    emit spec->activated(2);
    QCOMPARE(s.page->state().paper().label, QStringLiteral("A4 210×297mm"));
    QCOMPARE(s.page->state().spec().label, QStringLiteral("小2寸 33×48mm"));
    // Five by five takes 165 × 240 mm of photo. A sixth column would make 198 mm, still under 210,
    // so the expected count is not a bare division of paper by photo size.
    QCOMPARE(s.settings()->infoLine()->text(), QStringLiteral("每页 5 列 × 5 行 = 25 张 · 已选 0 张"));
}

void TestPrintLayoutPage::previewFollowsTheComposition() {
    Screen s(3);
    QVERIFY(s.loaded());
    QCOMPARE(s.preview(), SheetPreview::Shows::Hint);
    QVERIFY(s.buttonsDisabled());
    // Each preview change as the view showed it, with the buttons' state at that moment.
    QList<std::pair<SheetPreview::Shows, bool>> seen;
    // Qt calls slots in the order they were connected, so this one sees the view after the slots
    // connected earlier have run. The page is the context object, which ends the connection when
    // the page goes.
    connect(&s.page->state(), &PrintLayoutPageState::previewChanged, s.page.get(),
            [&] { seen.append({s.preview(), s.buttonsEnabled()}); });
    QTest::mouseClick(s.tiles()[0], Qt::LeftButton);
    QVERIFY(s.waitPreview(SheetPreview::Shows::Sheet));
    // Exactly two changes for one tick: progress first, with the buttons not both enabled, then
    // the sheet.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0], std::pair(SheetPreview::Shows::Progress, false));
    QVERIFY(s.buttonsEnabled());
    const QSize shown = s.settings()->preview()->sheet().size();
    // Checks the ratio 1795:1205 by cross-multiplying, with one pixel of height allowed. At 600
    // wide the exact height is 402.8, so 402 and 403 pass while 401 and 404 fail.
    QVERIFY(std::abs(shown.width() * 1205 - shown.height() * 1795) <= 1795);

    // The printer picker offers the system's printers with its default chosen.
    QCOMPARE(s.settings()->printerPicker()->currentText(), QStringLiteral("照相馆"));
    QCOMPARE(s.settings()->printerPicker()->count(), 2);
    QTest::mouseClick(s.settings()->printButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return s.printed.size() == 1; }, 5000));

    // A photo deleted after the listing: the error in red, and nothing to export or print.
    QVERIFY(QFile::remove(s.tiles()[1]->path()));
    QTest::mouseClick(s.tiles()[1], Qt::LeftButton);
    QVERIFY(s.waitPreview(SheetPreview::Shows::Error));
    QVERIFY(s.buttonsDisabled());
    QLabel* error = nullptr;
    for (QLabel* label : s.settings()->preview()->findChildren<QLabel*>())
        if (label->isVisible())
            error = label;
    QVERIFY(error && error->text().startsWith(QStringLiteral("排版失败：")));

    // Unticking everything brings the hint back and disables both buttons.
    QTest::mouseClick(s.tiles()[0], Qt::LeftButton);
    QTest::mouseClick(s.tiles()[1], Qt::LeftButton);
    QVERIFY(s.waitPreview(SheetPreview::Shows::Hint));
    QVERIFY(s.buttonsDisabled());
}

void TestPrintLayoutPage::controlsHaveAccessibleNames() {
    Screen s(2);
    QVERIFY(s.loaded());
    QCOMPARE(accessibleName(s.tiles()[0]), QStringLiteral("证件照_001.jpg"));
    QCOMPARE(labels(s.settings()->specPicker()), QStringList{QStringLiteral("证件规格")});
    QCOMPARE(labels(s.settings()->paperPicker()), QStringList{QStringLiteral("相纸")});
    QCOMPARE(s.settings()->specPicker()->accessibleName(), QStringLiteral("证件规格"));
    // Found by their captions, their entries as their values, opened by their action.
    QCOMPARE(accessibleName(s.settings()->specPicker()), QStringLiteral("证件规格"));
    QCOMPARE(accessibleName(s.settings()->paperPicker()), QStringLiteral("相纸"));
    QAccessibleInterface* spec = QAccessible::queryAccessibleInterface(s.settings()->specPicker());
    QCOMPARE(spec->role(), QAccessible::ComboBox);
    // The name carries the caption, so the current choice has to be readable as the value, or a
    // screen reader could not tell what is picked.
    QCOMPARE(spec->text(QAccessible::Value), s.settings()->specPicker()->currentText());
    spec->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(s.settings()->specPicker()->view()->isVisible());
    // Closes the popup again so that it does not stay open over the remaining checks.
    s.settings()->specPicker()->hidePopup();
    QCOMPARE(accessibleName(s.settings()->exportButton()), QStringLiteral("导出到文件夹"));
    QCOMPARE(accessibleName(s.settings()->printButton()), QStringLiteral("打印"));
    QCOMPARE(s.settings()->printerPicker()->accessibleName(), QStringLiteral("打印机"));
    QCOMPARE(accessibleName(s.settings()->copiesField()), QStringLiteral("份数"));
    // Every button of the screen, the title bar's included, can be found by its name.
    for (QAbstractButton* button : s.page->findChildren<QAbstractButton*>())
        QVERIFY2(!accessibleName(button).isEmpty(), qPrintable(button->metaObject()->className()));
    // A tile's tick is its checked state.
    QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(s.tiles()[0]);
    QVERIFY(!tile->state().checked);
    // Toggled in the page's state rather than on the tile. The next line does not wait, so the
    // tile has to follow within this call.
    s.page->state().toggle(s.tiles()[0]->path());
    QVERIFY(tile->state().checked);
}

void TestPrintLayoutPage::allOrNoneAndSheetStepsThroughAccessibility() {
    Screen s(25);
    QVERIFY(s.loaded());
    SheetPreview* preview = s.settings()->preview();
    for (auto [button, name] : {std::pair{s.page->selectAllButton(), "全选"}, std::pair{s.page->selectNoneButton(), "全不选"},
                                std::pair{preview->previousSheetButton(), "上一张"},
                                std::pair{preview->nextSheetButton(), "下一张"}})
        QCOMPARE(accessibleName(button), QString::fromUtf8(name));
    // Presses a button the way assistive technology does, through its accessible action and
    // without a mouse event.
    const auto press = [](QWidget* button) {
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    };
    press(s.page->selectAllButton());
    QTRY_COMPARE(s.page->state().selected().size(), 25);
    for (PrintPhotoTile* tile : s.tiles()) QVERIFY(tile->isChecked());
    QCOMPARE(s.settings()->infoLine()->text(),
             QStringLiteral("每页 5 列 × 2 行 = 10 张 · 已选 25 张 · 共 3 张相纸"));
    QVERIFY(s.waitPreview(SheetPreview::Shows::Sheet));
    QVERIFY(preview->sheetSteps()->isVisible());
    QCOMPARE(preview->sheetLine()->text(), QStringLiteral("第 1/3 张"));
    QVERIFY(!preview->previousSheetButton()->isEnabled());
    // A copy of the image keeps the first sheet's pixels for the comparison after the preview has
    // moved on.
    const QImage first = preview->sheet();
    press(preview->nextSheetButton());
    QTRY_COMPARE(preview->sheetLine()->text(), QStringLiteral("第 2/3 张"));
    QVERIFY(preview->sheet() != first);
    press(preview->nextSheetButton());
    QTRY_COMPARE(preview->sheetLine()->text(), QStringLiteral("第 3/3 张"));
    QVERIFY(!preview->nextSheetButton()->isEnabled());
    press(preview->previousSheetButton());
    QTRY_COMPARE(preview->sheetLine()->text(), QStringLiteral("第 2/3 张"));
    // Down to one sheet: no steps.
    for (int i = 10; i < 25; ++i) s.page->state().toggle(s.page->state().files()[i]);
    // Unticking 15 of 25 leaves 10, one full sheet. Both conditions are polled together, so the
    // wait ends only when the count is 1 and no work is running.
    QTRY_VERIFY(s.page->state().sheetCount() == 1 && !s.page->state().busy());
    QTRY_VERIFY(!preview->sheetSteps()->isVisible());
    press(s.page->selectNoneButton());
    QTRY_VERIFY(s.page->state().selected().isEmpty());
    for (PrintPhotoTile* tile : s.tiles()) QVERIFY(!tile->isChecked());
    QVERIFY(s.waitPreview(SheetPreview::Shows::Hint));
}

void TestPrintLayoutPage::printedPdfHasAPagePerSheet() {
    // 45 students at 1寸 on 6寸 paper: one press of 打印, five pages of 4 × 6 inches.
    Screen s(45);
    // Set before the press, since the print call looks at it when the job arrives.
    s.pdf = test::sandboxDir() + "/sheets.pdf";
    QVERIFY(s.loaded());
    s.page->selectAllButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return s.buttonsEnabled(); }, 60000));
    // 45 photos at 10 per sheet fill four sheets and leave 5 for the last.
    QCOMPARE(s.page->state().sheetCount(), 5);
    QTest::mouseClick(s.settings()->printButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(s.printed.size(), 5, 30000);
    // The paths are recorded before the pages are drawn, so the file is read only after the page
    // reports that printing has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!s.page->state().printing(), 30000);
    QProcess info;
    // An external program: pdfinfo has to be installed on the machine, or this test fails.
    info.start("pdfinfo", {s.pdf});
    QVERIFY2(info.waitForFinished(30000) && info.exitCode() == 0, "pdfinfo could not read the print");
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    // The word boundary keeps a count such as 50 from matching.
    QVERIFY2(text.contains(QRegularExpression("Pages:\\s+5\\b")), qPrintable(text));
    // A PDF point is 1/72 inch, so 4 × 6 inches are 288 × 432 points. Either orientation is
    // accepted.
    QVERIFY2(text.contains(QRegularExpression("Page size:\\s+(432 x 288|288 x 432) pts")), qPrintable(text));
}

// A screen reader ticks a tile with its Toggle action, which checks the button without a
// click: the page must follow the tick as it follows a mouse click, and compose.
void TestPrintLayoutPage::tilesTickThroughTheirAccessibleAction() {
    Screen s(2);
    QVERIFY(s.loaded());
    const auto toggle = [&](int i) {
        QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(s.tiles()[i]);
        // On failure this leaves only the lambda, not the test. The failure is still recorded, and
        // the test goes on to its next wait.
        QVERIFY(tile->actionInterface());
        tile->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    toggle(0);
    QVERIFY(QTest::qWaitFor([&] { return s.page->state().selected().size() == 1; }, 2000));
    // Only the end of the line is compared, so the check does not depend on the layout figures
    // before it.
    QVERIFY(s.settings()->infoLine()->text().endsWith(QStringLiteral("已选 1 张")));
    QVERIFY(s.waitPreview(SheetPreview::Shows::Sheet));
    QVERIFY(s.buttonsEnabled());
    toggle(0);
    QVERIFY(QTest::qWaitFor([&] { return s.page->state().selected().isEmpty(); }, 2000));
    QVERIFY(!s.tiles()[0]->isChecked());
    QVERIFY(s.settings()->infoLine()->text().endsWith(QStringLiteral("已选 0 张")));
}

void TestPrintLayoutPage::tileNamesKeepTheirEnd() {
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString name = QStringLiteral("证件照_20270102_112202.jpg");
    // Two thirds of the full width forces a cut: a name 180 pixels wide gets 120. The cut is
    // expected at the front, because the digits at the end tell one photo from the next.
    const QString shown = PrintPhotoTile::shownName(name, metrics, metrics.horizontalAdvance(name) * 2 / 3);
    QVERIFY(shown.startsWith(QChar(0x2026)));
    QVERIFY2(shown.endsWith(QStringLiteral("112202.jpg")), qPrintable(shown));
    QCOMPARE(PrintPhotoTile::shownName(name, metrics, metrics.horizontalAdvance(name) + 2), name);
}

// How a print went is read when the operator looks up from the printer: it stays past a
// toast's time, a newer result replaces it, and 知道了 closes it.
void TestPrintLayoutPage::printResultStaysUntilClosed() {
    Screen s(1);
    QVERIFY(s.loaded());
    QTest::mouseClick(s.tiles()[0], Qt::LeftButton);
    QVERIFY(s.waitPreview(SheetPreview::Shows::Sheet));
    // Looked up afresh at each use, because a newer result may come as a new banner and a kept
    // pointer could then point to a deleted one.
    const auto banners = [&] { return s.page->findChildren<NoticeBanner*>(QStringLiteral("printResult")); };
    QTest::mouseClick(s.settings()->printButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return banners().size() == 1 && banners()[0]->isVisible(); }, 5000));
    QVERIFY(banners()[0]->findChild<QLabel*>()->text() == QStringLiteral("已发送到打印机：照相馆"));
    // Waits half a second longer than a toast is shown, so a result that vanished like a toast
    // would be missed here.
    QTest::qWait(Toast::kShowMs + 500);
    QVERIFY(banners().size() == 1 && banners()[0]->isVisible());
    QTest::mouseClick(s.settings()->printButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return s.printed.size() == 2; }, 5000));
    // Polled rather than checked once, as the old banner may linger for a moment beside its
    // replacement.
    QVERIFY(QTest::qWaitFor([&] { return banners().size() == 1; }, 2000));
    QTest::mouseClick(banners()[0]->findChild<QPushButton*>(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return banners().isEmpty(); }, 2000));
}

// The sheet is judged in the preview: its panel takes a share of a large window, and a click
// opens the sheet over the window.
void TestPrintLayoutPage::previewOpensLargeAndThePanelGrows() {
    Screen s(1);
    QVERIFY(s.loaded());
    s.page->resize(960, 700);
    // In a small window the panel keeps its base width. At 1920 wide it must reach at least 576
    // pixels, which is 30 percent.
    QTRY_COMPARE(s.settings()->width(), PrintSettingsPanel::kWidth);
    s.page->resize(1920, 1040);
    QTRY_VERIFY(s.settings()->width() >= 1920 * 0.3);
    QTest::mouseClick(s.tiles()[0], Qt::LeftButton);
    QVERIFY(s.waitPreview(SheetPreview::Shows::Sheet));
    QAbstractButton* sheet = nullptr;
    // The preview holds several buttons, the sheet steps among them, so the one carrying the sheet
    // is found by its text.
    for (QAbstractButton* b : s.settings()->preview()->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("排版预览图")) sheet = b;
    QVERIFY(sheet);
    QTest::mouseClick(sheet, Qt::LeftButton);
    PageImageViewer* viewer = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        // Searched from the top-level window, because the viewer lies over the window and need not
        // be a child of the page.
        viewer = s.page->window()->findChild<PageImageViewer*>();
        return viewer && viewer->isVisible();
    }, 2000));
    QVERIFY(viewer->image()->width() > 2 * sheet->width());
}

// The moc include after this line brings in the generated meta-object code, which a Q_OBJECT class
// declared in a .cpp file needs in order to link.
QUORVEL_TEST_WIDGETS_MAIN(TestPrintLayoutPage)
#include "tst_print_layout_page.moc"
