// "按标准导出…" on the print layout screen as the operator uses it: the ticked photos (or all)
// into a new folder below 排版 with one sub-folder per class code, the chosen standard's size,
// background and file size, photos without a cut-out on white, the custom standard, photos that
// could not be written and a folder that cannot be made, and the accessible names.
#include <qcoro/qcorotask.h>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <opencv2/imgcodecs.hpp>

#include "widgets/window_manager.h"
#include "id_photos.h"
#include "pages/print_layout/view/print_layout_page.h"
#include "pages/print_layout/view/print_settings_panel.h"
#include "pages/print_layout/view/standard_export_dialog.h"
#include "sandbox.h"
#include "export/export_presets.h"
#include "widgets/toast.h"

using namespace quorvel;

namespace {

// Drives the print layout screen's standard export through its real widgets and then checks what
// landed on disk. A Screen writes photos into a folder of its own, builds the page over injected
// callbacks and finds the dialog; a test waits for loaded(), opens the dialog, sets the pickers
// and presses export. A successful export closes the dialog, so waiting for dialog() to turn null
// is waiting for the end, while a failed one leaves the dialog up with its result text. The clock
// is fixed at this instant, which is why the expected folder names end in 20250301_081502.
const QDateTime kNow(QDate(2025, 3, 1), QTime(8, 15, 2));

// The print layout screen over a photo folder of saved photos, the first `withoutCutout` of
// them (in name order) saved before cut-outs were kept.
struct Screen {
    QString folder;
    QStringList photos;
    // The page reads this through env.roster, which copies the list at call time, so students
    // added after construction are still seen.
    QList<StudentPtr> roster;
    // Folders the page asked to have opened, in order; recording them replaces starting a file
    // manager.
    QStringList opened;
    // Declared before the page: members are destroyed in reverse order, so the page goes first,
    // while the window manager and the lists its callbacks use still exist.
    WindowManager windows;
    std::unique_ptr<PrintLayoutPage> page;

    explicit Screen(int count, int withoutCutout = 0) {
        // The counter is shared by the whole run, so no two screens use the same folder. With the
        // clock fixed, two tests sharing one would ask for the same export folder names, and the
        // file that blocks 排版 in one test would block the others.
        static int serial = 0;
        folder = test::sandboxDir() + QStringLiteral("/screen%1").arg(++serial);
        // Photos are numbered from 1 but compared from 0: with count 3 and withoutCutout 1, i = 0
        // is saved without a cut-out and i = 1 and 2 with one.
        for (int i = 0; i < count; ++i)
            photos << test::writeSavedPhoto(folder + QStringLiteral("/证件照_%1.jpg").arg(i + 1),
                                            i >= withoutCutout);
        PrintLayoutEnvironment env;
        env.photoFolder = folder;
        env.tempFolder = test::sandboxDir() + "/tmp";
        // A coroutine that ends at once, so no test can reach a printer.
        env.printSheet = [](SheetPrintJob) -> QCoro::Task<> { co_return; };
        // The parameter hides the member of the same name, hence this->. The callbacks hold this,
        // so a Screen has to stay where it was built.
        env.openFolder = [this](QString opened) { this->opened << opened; };
        env.now = [] { return kNow; };
        env.roster = [this] { return roster; };
        page = std::make_unique<PrintLayoutPage>(env, windows);
        page->resize(1280, 800);
        page->show();
    }

    // Without an id the student has no student number, the case in which the file name falls back
    // to number and name.
    void addStudent(int seq, const QString& name, const QString& code, const QString& photo,
                    std::optional<QString> id = std::nullopt) {
        auto student = std::make_shared<Student>(Student{seq, name, code, photo});
        student->studentId = std::move(id);
        roster << student;
    }

    // Runs the event loop until the page lists as many files as were written, for at most 5
    // seconds. Tests call it before they tick photos or open the dialog.
    bool loaded() const {
        return QTest::qWaitFor([this] { return page->state().files().size() == photos.size(); },
                               5000);
    }
    // Looked up anew at each call instead of being kept, so it returns null once the dialog has
    // been deleted.
    StandardExportDialog* dialog() const {
        return page->window()->findChild<StandardExportDialog*>();
    }
    // Depends on the click handler creating the dialog before click() returns; there is no waiting
    // here.
    StandardExportDialog* openDialog() const {
        page->settings()->standardExportButton()->click();
        return dialog();
    }
    QString toast() const {
        for (const Toast* toast : page->window()->findChildren<Toast*>())
            if (toast->isVisible())
                return toast->text();
        return {};
    }
    // Uses native separators because the result is compared as plain text with the toast and with
    // the opened folder.
    QString exportFolder(const QString& name) const {
        return QDir::toNativeSeparators(folder + QStringLiteral("/排版/") + name);
    }
};

// setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user, so
// the signal is emitted by hand to act like the operator's pick.
void choose(QComboBox* picker, const QString& text) {
    const int index = picker->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    picker->setCurrentIndex(index);
    emit picker->activated(index);
}

QStringList items(const QComboBox* picker) {
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i) texts << picker->itemText(i);
    return texts;
}

// The dialog may delete itself while this waits, so it is watched through a QPointer and a
// vanished dialog counts as finished. Asking for done() above zero keeps an export that has not
// begun from passing as one that has ended.
bool finished(StandardExportDialog* dialog) {
    const QPointer<StandardExportDialog> watched(dialog);
    return QTest::qWaitFor(
        [&] { return !watched || (!watched->state().running() && watched->state().done() > 0); },
        60000);
}

// Reads the bytes through QFile and decodes them from memory, because these paths hold Chinese
// characters, which cv::imread may not open on Windows. A file that cannot be opened gives an
// empty image, whose 0 × 0 size then fails the caller's comparison.
cv::Mat readImage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The cv::Mat is a header over the bytes without a copy, which holds because bytes outlives
    // the call. IMREAD_COLOR gives blue, green, red order, matching the bgr values the tests
    // compare with.
    return cv::imdecode(cv::Mat(1, int(bytes.size()), CV_8U, const_cast<char*>(bytes.data())),
                        cv::IMREAD_COLOR);
}


// Asks the accessibility interface, as a screen reader would, so a name derived from a button's
// text counts as well as one set explicitly.
QString accessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

}  // namespace

// Qt Test runs each private slot as a test. They share nothing but the serial number of their
// folders, so they can be run singly or in another order.
class TestStandardExport : public QObject {
    Q_OBJECT

private slots:
    void tickedPhotosGoIntoClassFolders() {
        Screen s(3);
        // Two naming cases: this student has a number and gives 71/2024001.jpg; the next has none
        // and gives 72/002_李四.jpg, with the sequence number padded to three digits. The third
        // photo is neither ticked nor in the roster and must not turn up.
        s.addStudent(1, QStringLiteral("张三"), QStringLiteral("71"), s.photos[0],
                     QStringLiteral("2024001"));
        s.addStudent(2, QStringLiteral("李四"), QStringLiteral("72"), s.photos[1]);
        QVERIFY(s.loaded());
        s.page->state().toggle(s.photos[0]);
        s.page->state().toggle(s.photos[1]);
        StandardExportDialog* dialog = s.openDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->cutoutNote()->isVisible());
        QCOMPARE(dialog->presetPicker()->currentText(), QStringLiteral("学籍 / 学生卡"));
        QCOMPARE(items(dialog->backgroundPicker()), QStringList({"白色", "浅蓝"}));
        QCOMPARE(
            dialog->summaryLine()->text(),
            QStringLiteral("358 × 441 像素 · JPEG ≤ 60 KB\n文件名：学号，没有学号时用序号_姓名"));
        choose(dialog->backgroundPicker(), QStringLiteral("浅蓝"));

        // The checks after the click run before the event loop does, so the running state has to
        // be set within the click itself.
        dialog->exportButton()->click();
        // Under way: nothing to change, a progress bar, and Escape does not close the dialog.
        QVERIFY(dialog->state().running());
        QVERIFY(!dialog->exportButton()->isEnabled());
        QVERIFY(!dialog->presetPicker()->isEnabled());
        QVERIFY(dialog->progressBar()->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(s.dialog());
        QVERIFY(QTest::qWaitFor([&] { return !s.dialog(); }, 60000));

        // The slash in 学籍 / 学生卡 cannot be part of a folder name; the name uses one underscore in
        // place of it and the spaces around it.
        const QString folder = s.exportFolder(QStringLiteral("学籍_学生卡_20250301_081502"));
        QCOMPARE(s.opened, QStringList{folder});
        QCOMPARE(s.toast(), QStringLiteral("已导出 2 张照片：") + folder);
        // Comparing the whole listing also catches a stray extra file in the class folder.
        QCOMPARE(QDir(folder + "/71").entryList(QDir::Files), QStringList{"2024001.jpg"});
        QCOMPARE(QDir(folder + "/72").entryList(QDir::Files), QStringList{"002_李四.jpg"});
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        for (const QString& file : {folder + "/71/2024001.jpg", folder + "/72/002_李四.jpg"}) {
            const cv::Mat image = readImage(file);
            QCOMPARE(image.cols, 358);
            QCOMPARE(image.rows, 441);
            QVERIFY(QFileInfo(file).size() <= 60 * 1024);
            // JPEG compression shifts colours slightly, so the corners may lie up to 6 away from
            // the exact background.
            QVERIFY(test::cornerDistance(image, backgroundByName("lightblue")->bgr) <= 6);
        }

        // The same standard again within the same second: a folder of its own.
        StandardExportDialog* again = s.openDialog();
        // The ticks and the fixed clock are unchanged, so the same folder name is asked for again
        // and has to get the suffix _2.
        again->exportButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return !s.dialog(); }, 60000));
        QCOMPARE(s.opened.last(), folder + "_2");
    }

    void withNothingTickedAllGoAndOldPhotosStayOnWhite() {
        Screen s(3, 1);
        QVERIFY(s.loaded());
        StandardExportDialog* dialog = s.openDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->cutoutNote()->isVisible());
        QCOMPARE(dialog->cutoutNote()->text(),
                 QStringLiteral("其中 1 张照片没有保留抠图，只能导出白色背景"));
        // The preset comes before the background, because choosing a preset changes which
        // backgrounds are offered. This one has no size limit, so the summary line shows no ≤
        // part.
        choose(dialog->presetPicker(), QStringLiteral("一寸"));
        QCOMPARE(items(dialog->backgroundPicker()), QStringList({"白色", "蓝色", "红色"}));
        choose(dialog->backgroundPicker(), QStringLiteral("红色"));
        QCOMPARE(dialog->summaryLine()->text(),
                 QStringLiteral("295 × 413 像素 · JPEG\n文件名：同原照片"));
        dialog->exportButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return !s.dialog(); }, 60000));

        const QString folder = s.exportFolder(QStringLiteral("一寸_20250301_081502"));
        QCOMPARE(s.toast(), QStringLiteral("已导出 3 张照片：") + folder);
        for (int i = 0; i < 3; ++i) {
            const cv::Mat image = readImage(folder + QStringLiteral("/证件照_%1.jpg").arg(i + 1));
            QCOMPARE(image.cols, 295);
            QCOMPARE(image.rows, 413);
            // The first photo was saved without a cut-out and stays white although red was chosen;
            // the other two turn red.
            const QString colour = i == 0 ? "white" : "red";
            QVERIFY2(test::cornerDistance(image, backgroundByName(colour)->bgr) <= 6,
                     qPrintable(QString::number(i)));
        }
    }

    void customSizeAndColour() {
        Screen s(1);
        QVERIFY(s.loaded());
        StandardExportDialog* dialog = s.openDialog();
        QVERIFY(!dialog->widthBox()->isVisible());
        choose(dialog->presetPicker(), QStringLiteral("自定义"));
        QVERIFY(dialog->widthBox()->isVisible());
        // The custom standard offers five named colours and a free choice, where the presets above
        // offer two or three.
        QCOMPARE(items(dialog->backgroundPicker()),
                 QStringList({"白色", "蓝色", "红色", "浅蓝", "浅灰", "其他颜色…"}));
        dialog->widthBox()->setValue(600);
        dialog->heightBox()->setValue(600);
        choose(dialog->backgroundPicker(), QStringLiteral("浅灰"));
        dialog->maxKbBox()->setValue(80);
        QCOMPARE(dialog->summaryLine()->text(),
                 QStringLiteral("600 × 600 像素 · JPEG ≤ 80 KB\n文件名：同原照片"));
        dialog->exportButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return !s.dialog(); }, 60000));
        const QString file =
            s.exportFolder(QStringLiteral("自定义_20250301_081502")) + "/证件照_1.jpg";
        const cv::Mat image = readImage(file);
        QCOMPARE(image.cols, 600);
        QCOMPARE(image.rows, 600);
        QVERIFY(QFileInfo(file).size() <= 80 * 1024);
        QVERIFY(test::cornerDistance(image, backgroundByName("grey")->bgr) <= 6);
    }

    void photosThatCannotBeWrittenAreListed() {
        Screen s(2);
        QVERIFY(s.loaded());
        StandardExportDialog* dialog = s.openDialog();
        choose(dialog->presetPicker(), QStringLiteral("自定义"));
        // No photo at this size fits into 1 KB, which makes both fail without touching the disk.
        dialog->maxKbBox()->setValue(1);
        dialog->exportButton()->click();
        // The dialog stays up after failures, so this waits for the end of the run and not for the
        // dialog to vanish.
        QVERIFY(finished(dialog));
        QVERIFY(s.dialog());
        QVERIFY(s.opened.isEmpty());
        const QString text = dialog->resultText()->text();
        // The expected text stops before the photo number, so either photo may be listed first.
        QVERIFY2(text.startsWith(QStringLiteral("2 张照片都未导出：\n证件照_")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("无法压缩到")), qPrintable(text));
        QVERIFY(dialog->resultText()->isVisible());
        QVERIFY(!dialog->exportButton()->isVisible());
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("关闭"));
        dialog->cancelButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return !s.dialog(); }, 5000));
    }

    void aFolderThatCannotBeMadeIsReported() {
        Screen s(1);
        QVERIFY(s.loaded());
        // A plain file takes the name of the folder the export needs, so the folder cannot be
        // created below it.
        QFile blocker(s.folder + "/排版");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StandardExportDialog* dialog = s.openDialog();
        dialog->exportButton()->click();
        // finished() also asks for a done count above zero, which this failure does not promise,
        // so the wait is on running() alone.
        QVERIFY(QTest::qWaitFor([&] { return !dialog->state().running(); }, 30000));
        QVERIFY2(
            dialog->resultText()->text().startsWith(QStringLiteral("导出失败：无法创建文件夹 ")),
            qPrintable(dialog->resultText()->text()));
        QVERIFY(dialog->resultText()->isVisible());
        // The operator can try again, or leave.
        QVERIFY(dialog->exportButton()->isEnabled());
        QVERIFY(dialog->presetPicker()->isEnabled());
        QVERIFY(s.opened.isEmpty());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !s.dialog(); }, 5000));
    }

    // The keys act where the keyboard is: Escape closes the dialog, Enter presses its
    // default button (导出), whichever control has the focus.
    void keysActOnTheFocusedControl() {
        Screen s(1);
        QVERIFY(s.loaded());
        // Qt reports a focus widget only for an active window, so without this the checks below
        // could find none.
        QApplication::setActiveWindow(s.page->window());
        StandardExportDialog* dialog = s.openDialog();
        QVERIFY(QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !s.dialog(); }, 2000));

        dialog = s.openDialog();
        // The focus is on a combo box, not on the export button, so Enter has to travel up to the
        // dialog to reach its default button.
        dialog->backgroundPicker()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !s.dialog(); }, 60000));
        // The dialog closes on cancel too; a recorded folder shows that Enter really exported.
        QVERIFY(!s.opened.isEmpty());
    }

    void controlsCarryAccessibleNames() {
        Screen s(1);
        QVERIFY(s.loaded());
        QCOMPARE(accessibleName(s.page->settings()->standardExportButton()),
                 QStringLiteral("按标准导出…"));
        StandardExportDialog* dialog = s.openDialog();
        // The custom standard brings up the width and height boxes, so their names are checked as
        // the operator meets them.
        choose(dialog->presetPicker(), QStringLiteral("自定义"));
        QCOMPARE(dialog->presetPicker()->accessibleName(), QStringLiteral("标准"));
        QCOMPARE(dialog->backgroundPicker()->accessibleName(), QStringLiteral("背景"));
        QCOMPARE(accessibleName(dialog->widthBox()), QStringLiteral("宽（像素）"));
        QCOMPARE(accessibleName(dialog->heightBox()), QStringLiteral("高（像素）"));
        QCOMPARE(accessibleName(dialog->maxKbBox()), QStringLiteral("文件大小上限"));
        QCOMPARE(accessibleName(dialog->progressBar()), QStringLiteral("导出进度"));
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            QVERIFY2(!accessibleName(button).isEmpty(), qPrintable(button->text()));
    }
};

QUORVEL_TEST_WIDGETS_MAIN(TestStandardExport)
#include "tst_standard_export.moc"
