// The roster screen's exports for the school as the operator uses them: the class picker and
// its two buttons (with their accessible names), the spinner while a file is written off the
// UI thread, the files in the photo folder's "核对" and the folder opened, a failure told in
// Chinese with nothing written.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "widgets/window_manager.h"
#include "class_sheet/check_files.h"
#include "core/paths.h"
#include "pages/roster/state/check_export_state.h"
#include "pages/roster/state/roster_page_state.h"
#include "pages/roster/view/check_export_bar.h"
#include "pages/roster/view/roster_page.h"
#include "photo_day.h"
#include "roster/roster_service.h"
#include "roster_screen_fakes.h"
#include "sandbox.h"
#include "widgets/app_dialog.h"
#include "widgets/ocr_progress.h"

using namespace quorvel;

namespace {

QString accessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The roster the tests fill.
RosterService& rosterStore() {
    static RosterService service;
    return service;
}

QString checkFolderPath() { return checkFolder(photoRoot()); }

struct ExportHarness {
    QWidget window;
    RosterPageState roster{rosterStore()};
    QStringList opened;
    CheckExportBar* bar;

    ExportHarness() {
        bar = new CheckExportBar(new CheckExportState(
            roster, photoRoot(), [this](const QString& folder) { opened << folder; }));
        bar->setParent(&window);
        window.resize(800, 400);
        window.show();
    }
    QComboBox* classes() const { return bar->findChild<QComboBox*>("sheetClass"); }
    QPushButton* sheet() const { return bar->findChild<QPushButton*>("exportSheet"); }
    QPushButton* status() const { return bar->findChild<QPushButton*>("exportStatus"); }
    bool spinning() const {
        auto* busy = window.findChild<OcrProgress*>();
        return busy && busy->isVisible();
    }
};

}  // namespace

class TstCheckExport : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QDir(checkFolderPath()).removeRecursively();
        QFile::remove(checkFolderPath());
        QList<Student> students =
            test::photoDayClass(photoRoot(), {.classCode = "71", .count = 3, .unphotographed = {2}});
        students += test::photoDayClass(photoRoot(),
                                        {.classCode = "72", .count = 4, .firstSeq = 4, .failed = {5}});
        test::storePhotoDay(rosterStore(), students);
    }

    void controlsAndClassPicker() {
        ExportHarness h;
        QCOMPARE(accessibleName(h.sheet()), QStringLiteral("导出核对表"));
        QCOMPARE(accessibleName(h.status()), QStringLiteral("导出拍摄情况"));
        // Qt's accessible combo box says the class shown; the box itself is named.
        QCOMPARE(h.classes()->accessibleName(), QStringLiteral("核对表班级"));
        QCOMPARE(accessibleName(h.classes()), QStringLiteral("七年级（1）班"));
        QCOMPARE(h.classes()->count(), 2);
        QCOMPARE(h.classes()->itemText(0), QStringLiteral("七年级（1）班"));
        QCOMPARE(h.classes()->itemText(1), QStringLiteral("七年级（2）班"));
        // Searching for a class code picks that class; other searches leave the pick alone.
        h.roster.setQuery(QStringLiteral("72"));
        QCOMPARE(h.classes()->currentData().toString(), QStringLiteral("72"));
        h.roster.setQuery(QStringLiteral("学生"));
        QCOMPARE(h.classes()->currentData().toString(), QStringLiteral("72"));
        // So does the roster screen's class filter.
        h.roster.setClassFilter(QStringLiteral("71"));
        QCOMPARE(h.classes()->currentData().toString(), QStringLiteral("71"));
        h.roster.setClassFilter(QString());
        // An empty roster has nothing to export.
        QCoro::waitFor(rosterStore().clear());
        h.roster.rebuild();
        QCOMPARE(h.classes()->count(), 0);
        QVERIFY(!h.sheet()->isEnabled() && !h.status()->isEnabled());
    }

    void checkSheetOfTheChosenClass() {
        ExportHarness h;
        h.classes()->setCurrentIndex(h.classes()->findData("72"));
        h.sheet()->click();
        // The spinner is up and the row disabled while the file is written.
        QVERIFY(h.spinning());
        QVERIFY(!h.sheet()->isEnabled() && !h.status()->isEnabled());
        QTRY_COMPARE(h.opened, QStringList{checkFolderPath()});
        QTRY_VERIFY(!h.spinning());
        QVERIFY(h.sheet()->isEnabled());
        const QString file =
            QDir(checkFolderPath()).filePath(classSheetFileName("72", QDate::currentDate()));
        QVERIFY(QFile::exists(file));
        QCOMPARE(QDir(checkFolderPath()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(test::toastText(&h.window),
                 QStringLiteral("已导出到“核对”文件夹：") + QFileInfo(file).fileName());
    }

    void statusListAsWorkbookAndCsv() {
        ExportHarness h;
        h.status()->click();
        QVERIFY(h.spinning());
        QTRY_COMPARE(h.opened, QStringList{checkFolderPath()});
        QTRY_VERIFY(!h.spinning());
        const QString xlsx = statusFileName(QDate::currentDate(), "xlsx");
        const QString csv = statusFileName(QDate::currentDate(), "csv");
        QVERIFY(QFile::exists(QDir(checkFolderPath()).filePath(xlsx)));
        QVERIFY(QFile::exists(QDir(checkFolderPath()).filePath(csv)));
        QCOMPARE(test::toastText(&h.window), QStringLiteral("已导出到“核对”文件夹：") + xlsx +
                                                 QStringLiteral("、") + csv);
    }

    // A file where the folder should be: the operator reads why, nothing is opened.
    void failureToldInChinese() {
        QDir().mkpath(photoRoot());
        QFile blocker(checkFolderPath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ExportHarness h;
        h.sheet()->click();
        QTRY_VERIFY(qobject_cast<AppDialog*>(test::openDialog()));
        QVERIFY(!h.spinning());
        const QString text = test::dialogText(test::openDialog());
        QVERIFY2(text.contains(QStringLiteral("导出失败：无法创建文件夹：")), qPrintable(text));
        QVERIFY(h.opened.isEmpty());
        QVERIFY(QFileInfo(checkFolderPath()).isFile());
        test::buttonNamed(test::openDialog(), QStringLiteral("确定"))->click();
    }

    // The roster screen carries the row, under the search.
    void onTheRosterScreen() {
        test::StackWindow window;
        test::FakeRosterSources fakes;
        WindowManager windows;
        auto* page = new RosterPage(fakes.sources(), std::make_unique<RosterPageState>(rosterStore()), photoRoot(),
                                    windows);
        window.stack.push(page);
        QVERIFY(QTest::qWaitForWindowExposed(&window.stack));
        QVERIFY(test::buttonNamed(page, QStringLiteral("导出核对表")));
        QVERIFY(test::buttonNamed(page, QStringLiteral("导出拍摄情况")));
        QCOMPARE(page->findChild<QComboBox*>("sheetClass")->count(), 2);
    }
};

QUORVEL_TEST_WIDGETS_MAIN(TstCheckExport)
#include "tst_check_export.moc"
