// Printing a composed sheet for real: a private CUPS scheduler (its own configuration, spool
// and socket in a temporary folder, never the system's service) with a cups-pdf queue whose
// paper is A4 as the default destination; the screen's "打印" button sends a 6寸 sheet through
// Qt's printing; the PDF that comes out is rendered back with pdftoppm and must show the sheet
// at its true size: three framed 1寸 cells side by side, 25 × 35 mm each, each with its
// photo's colour in the middle and the photo's white background around it.
// Without CUPS, cups-pdf or pdftoppm, or when the scheduler does not start, the test fails and
// says why.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <pwd.h>
#include <unistd.h>

#include "roster/roster_service.h"
#include "storage/storage_service.h"
#include "widgets/window_manager.h"
#include "id_photos.h"
#include "pages/print_layout/view/print_layout_page.h"
#include "pages/print_layout/view/print_settings_panel.h"
#include "core/paths.h"
#include "printing/sheet_printer.h"
#include "sandbox.h"

using namespace quorvel;

namespace {

const char* const kQueue = "QuorvelPDF";
const char* const kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Runs a CUPS tool against the private scheduler; its output, or why it failed.
struct ToolResult {
    bool ok = false;
    QString output;
};
ToolResult runTool(const QString& program, const QStringList& args) {
    QProcess tool;
    tool.start(program, args);
    ToolResult result;
    if (!tool.waitForFinished(60000)) {
        result.output = program + " did not finish";
        return result;
    }
    result.output = QString::fromLocal8Bit(tool.readAllStandardOutput() + tool.readAllStandardError());
    result.ok = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return result;
}

// Where cups-pdf writes the PDFs of jobs sent by this user ("Out" of its configuration, with
// ${HOME} the user's home from the password database).
QString cupsPdfOutput() {
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly))
        for (const QByteArray& line : conf.readAll().split('\n'))
            if (line.startsWith("Out "))
                out = QString::fromLocal8Bit(line.mid(4).trimmed());
    const passwd* user = getpwuid(geteuid());
    return out.replace(QStringLiteral("${HOME}"), user ? QString::fromLocal8Bit(user->pw_dir) : QString());
}

QSet<QString> pdfsIn(const QString& folder) {
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

// The print screen over the photo folder with the station's own environment: printing
// through the system's printers.
struct StationPrintScreen {
    StorageService storage{photoRoot()};
    RosterService roster;
    WindowManager windows;
    PrintLayoutPage page{PrintLayoutPage::stationEnvironment(PrintLayoutEnvironment::station(storage, roster)),
                         windows};

    StationPrintScreen() {
        page.resize(1280, 800);
        page.show();
    }
    bool lists(int count) {
        return QTest::qWaitFor([&] { return page.state().files().size() == count; }, 10000);
    }
};

bool isWhite(const cv::Vec3b& p, int floor = 232) { return p[0] >= floor && p[1] >= floor && p[2] >= floor; }

}  // namespace

class TestPrintSpooler : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printButtonPrintsTheSheet();
    void unknownPrinterIsReported();
    void severalSheetsAreOneJob();
    void cleanupTestCase();

private:
    // The PDF of the job sent after `before` was listed, once cups-pdf has finished it; ""
    // when none came or the print was reported as failed.
    QString waitForPdf(const QSet<QString>& before, const QSignalSpy& said);

    std::unique_ptr<QTemporaryDir> m_cups;
    QProcess m_scheduler;
    QString m_socket;
    QString m_pdfOut;
    QStringList m_madePdfs;
};

void TestPrintSpooler::initTestCase() {
    for (const char* needed : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lpstat",
                               "/usr/lib/cups/backend/cups-pdf", kPpd, "/usr/bin/pdftoppm",
                               "/usr/bin/pdfinfo"})
        if (!QFile::exists(QString::fromLatin1(needed)))
            QFAIL(qPrintable(QStringLiteral("CUPS cannot be started: %1 is missing (scripts/setup "
                                            "installs cups, printer-driver-cups-pdf and poppler-utils)")
                                 .arg(QString::fromLatin1(needed))));
    if (geteuid() != 0)
        QFAIL("CUPS cannot be started: a private scheduler with the cups-pdf backend needs root "
              "(the backend runs as root and writes into the job owner's home)");
    // Filters run as user lp: the folder must be reachable and its temporary folder writable.
    m_cups = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/quorvel-cups-XXXXXX"));
    const QString root = m_cups->path();
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const char* sub : {"conf", "spool", "tmp", "cache", "state", "log"}) QDir(root).mkpath(sub);
    QVERIFY(QProcess::execute("chmod", {"1777", root + "/tmp"}) == 0);
    m_socket = root + "/cups.sock";
    QFile cupsd(root + "/conf/cupsd.conf");
    QVERIFY(cupsd.open(QIODevice::WriteOnly));
    cupsd.write(QStringLiteral("Listen %1\nLogLevel info\nWebInterface No\nBrowsing No\n"
                               "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                               "</Location>\n<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                               "    Allow all\n  </Limit>\n</Policy>\n")
                    .arg(m_socket)
                    .toUtf8());
    cupsd.close();
    QFile files(root + "/conf/cups-files.conf");
    QVERIFY(files.open(QIODevice::WriteOnly));
    files.write(QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                               "CacheDir %1/cache\nStateDir %1/state\nAccessLog %1/log/access_log\n"
                               "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                               "Printcap %1/printcap\n")
                    .arg(root)
                    .toUtf8());
    files.close();

    m_scheduler.setProcessChannelMode(QProcess::MergedChannels);
    m_scheduler.start("/usr/sbin/cupsd", {"-f", "-c", root + "/conf/cupsd.conf", "-s",
                                           root + "/conf/cups-files.conf"});
    if (!m_scheduler.waitForStarted(10000))
        QFAIL(qPrintable("CUPS cannot be started: " + m_scheduler.errorString()));
    const bool listening = QTest::qWaitFor(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(m_socket);
            return m_scheduler.state() == QProcess::Running && probe.waitForConnected(200);
        },
        20000);
    if (!listening) {
        QFile log(root + "/log/error_log");
        log.open(QIODevice::ReadOnly);
        QFAIL(qPrintable("CUPS cannot be started: the scheduler did not listen on " + m_socket +
                         "\n" + m_scheduler.readAll() + log.readAll().right(2000)));
    }
    qputenv("CUPS_SERVER", m_socket.toUtf8());
    const ToolResult added = runTool("lpadmin", {"-p", kQueue, "-E", "-v", "cups-pdf:/", "-P", kPpd});
    QVERIFY2(added.ok, qPrintable("lpadmin could not add the cups-pdf queue: " + added.output));
    // The queue's own paper is A4: a sheet fitted to the queue's paper would come out at 196 %.
    const ToolResult a4 =
        runTool("lpadmin", {"-p", kQueue, "-o", "PageSize=A4", "-o", "media-default=iso_a4_210x297mm"});
    QVERIFY2(a4.ok, qPrintable("lpadmin could not set the queue's paper: " + a4.output));
    const ToolResult chosen = runTool("lpadmin", {"-d", kQueue});
    QVERIFY2(chosen.ok, qPrintable("lpadmin could not make the queue the default: " + chosen.output));
    m_pdfOut = cupsPdfOutput();
}

void TestPrintSpooler::printButtonPrintsTheSheet() {
    const QStringList photos = test::writeIdPhotos(photoRoot(), 3);
    QCOMPARE(photos.size(), 3);
    const QSet<QString> before = pdfsIn(m_pdfOut);

    StationPrintScreen screen;
    PrintLayoutPage& page = screen.page;
    QVERIFY(screen.lists(3));
    // Display order is newest first: photo 2, 1, 0 from left to right.
    for (const QString& path : page.state().files()) page.state().toggle(path);
    QVERIFY(QTest::qWaitFor([&] { return page.settings()->printButton()->isEnabled(); }, 60000));
    QCOMPARE(page.settings()->printerPicker()->currentText(), QString::fromLatin1(kQueue));
    QSignalSpy said(&page.state(), &PrintLayoutPageState::printResult);
    QTest::mouseClick(page.settings()->printButton(), Qt::LeftButton);

    const QString pdf = waitForPdf(before, said);
    QCOMPARE(said.first().at(0).toString(), QStringLiteral("已发送到打印机：") + kQueue);
    QVERIFY2(!pdf.isEmpty(), qPrintable("no PDF appeared in " + m_pdfOut));

    // The paper is the sheet's own, 4 × 6 inches, not the queue's A4.
    const ToolResult info = runTool("pdfinfo", {pdf});
    QVERIFY2(info.ok, qPrintable(info.output));
    QVERIFY2(info.output.contains(QRegularExpression("Page size:\\s+(432 x 288|288 x 432) pts")),
             qPrintable(info.output));

    const QString pngBase = m_cups->path() + "/page";
    const ToolResult rendered = runTool("pdftoppm", {"-r", "150", "-png", "-singlefile", pdf, pngBase});
    QVERIFY2(rendered.ok, qPrintable(rendered.output));
    const cv::Mat pageImage = cv::imread((pngBase + ".png").toStdString(), cv::IMREAD_COLOR);
    QVERIFY(!pageImage.empty());

    // The printed content is the three framed cells: their frames bound it.
    cv::Mat mask;
    cv::inRange(pageImage, cv::Scalar::all(0), cv::Scalar::all(240), mask);
    const cv::Rect content = cv::boundingRect(mask);
    QVERIFY2(content.area() > 0, "the printed page is blank");
    // On the sheet: 3 cells of 295 × 413 with 24 between, and the 1-pixel frames around them.
    const double sheetLong = 3 * 295 + 2 * 24 + 2;
    const double sheetShort = 413 + 2;
    const bool turned = content.height > content.width;
    const double longSide = turned ? content.height : content.width;
    const double shortSide = turned ? content.width : content.height;
    QVERIFY2(std::abs(longSide / shortSide - sheetLong / sheetShort) < 0.05 * sheetLong / sheetShort,
             qPrintable(QString("content %1 x %2").arg(content.width).arg(content.height)));
    const double scale = longSide / sheetLong;
    // True size: a 1寸 cell of 295 × 413 sheet pixels measures 25 × 35 mm on the paper.
    const double mmPerPagePixel = 25.4 / 150;
    const double cellWidthMm = 295 * scale * mmPerPagePixel;
    const double cellHeightMm = 413 * scale * mmPerPagePixel;
    qInfo("1寸 cell on the printed page: %.2f × %.2f mm", cellWidthMm, cellHeightMm);
    QVERIFY2(std::abs(cellWidthMm - 25) <= 0.5 && std::abs(cellHeightMm - 35) <= 0.5,
             qPrintable(QString("cell %1 × %2 mm").arg(cellWidthMm).arg(cellHeightMm)));
    // Position along the long side (sheet pixels from the left frame) to page pixels.
    auto at = [&](double along, double across) {
        const double a = along * scale;
        const double c = across * scale;
        return turned ? cv::Point(int(content.x + c), int(content.y + a))
                      : cv::Point(int(content.x + a), int(content.y + c));
    };
    QList<cv::Vec3b> centres;
    for (int i = 0; i < 3; ++i) {
        const double left = 1 + i * (295 + 24);
        centres << pageImage.at<cv::Vec3b>(at(left + 147, 1 + 206));
        // The photo's white background near the cell's corners, inside the frame.
        for (const auto& [dx, dy] : {std::pair{12, 12}, std::pair{283, 12}, std::pair{12, 400}, std::pair{283, 400}})
            QVERIFY2(isWhite(pageImage.at<cv::Vec3b>(at(left + dx, 1 + dy))),
                     qPrintable(QString("cell %1 corner %2,%3").arg(i).arg(dx).arg(dy)));
        // The gap between this cell and the next: grey frames on both sides, white between.
        if (i < 2) {
            const double gapMiddle = left + 295 + 12;
            QVERIFY(isWhite(pageImage.at<cv::Vec3b>(at(gapMiddle, 207)), 245));
            int grey = 0;
            for (double x = left + 290; x <= left + 295 + 29; x += 0.5) {
                const cv::Vec3b p = pageImage.at<cv::Vec3b>(at(x, 207));
                grey += !isWhite(p, 243) && p[0] > 150 && std::abs(int(p[0]) - int(p[2])) < 20;
            }
            QVERIFY2(grey >= 2, qPrintable(QString("no frames between cells %1 and %2").arg(i).arg(i + 1)));
        }
    }
    // The figures' colours in display order (photos 2, 1, 0), read left to right or, on a
    // page turned the other way, right to left.
    auto matches = [&](const QList<int>& order) {
        for (int i = 0; i < 3; ++i)
            if (!test::near(centres[i], test::idPhotoColour(order[i]), 60))
                return false;
        return true;
    };
    QVERIFY2(matches({2, 1, 0}) || matches({0, 1, 2}), "the cells do not show the photos");
}

void TestPrintSpooler::unknownPrinterIsReported() {
    const QString file = m_cups->path() + "/sheet.jpg";
    QVERIFY(test::writeIdPhoto(file, test::idPhotoColour(0)));
    try {
        printSheet({{file}, QSizeF(152, 102), QStringLiteral("NoSuchQueue"), 1});
        QFAIL("a printer that does not exist must fail the print");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("找不到打印机 NoSuchQueue"));
    }
}

QString TestPrintSpooler::waitForPdf(const QSet<QString>& before, const QSignalSpy& said) {
    QString pdf;
    // The outcome is in `pdf` and in what was said.
    (void)QTest::qWaitFor(
        [&] {
            const QSet<QString> now = pdfsIn(m_pdfOut);
            for (const QString& name : now - before) {
                const QFileInfo info(m_pdfOut + "/" + name);
                // cups-pdf creates the file first and fills it when Ghostscript is done.
                if (info.size() > 0 && runTool("lpstat", {"-o", kQueue}).output.trimmed().isEmpty())
                    pdf = info.filePath();
            }
            return !pdf.isEmpty() || (!said.isEmpty() && !said.first().at(0).toString().startsWith(
                                                          QStringLiteral("已发送")));
        },
        240000);
    if (!pdf.isEmpty())
        m_madePdfs << pdf;
    return pdf;
}

void TestPrintSpooler::severalSheetsAreOneJob() {
    // Twelve photos at 1寸 on 6寸 paper need two sheets: one press of 打印, one job of two
    // pages on the sheet's own paper.
    QCOMPARE(test::writeIdPhotos(photoRoot(), 12).size(), 12);
    const QSet<QString> before = pdfsIn(m_pdfOut);
    StationPrintScreen screen;
    PrintLayoutPage& page = screen.page;
    QVERIFY(screen.lists(12));
    page.selectAllButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return page.settings()->printButton()->isEnabled(); }, 60000));
    QCOMPARE(page.state().sheetCount(), 2);
    QSignalSpy said(&page.state(), &PrintLayoutPageState::printResult);
    QTest::mouseClick(page.settings()->printButton(), Qt::LeftButton);
    const QString pdf = waitForPdf(before, said);
    QVERIFY(!said.isEmpty());
    QCOMPARE(said.first().at(0).toString(), QStringLiteral("已发送到打印机：%1（共 2 张相纸）").arg(kQueue));
    QVERIFY2(!pdf.isEmpty(), qPrintable("no PDF appeared in " + m_pdfOut));
    const ToolResult info = runTool("pdfinfo", {pdf});
    QVERIFY2(info.ok, qPrintable(info.output));
    QVERIFY2(info.output.contains(QRegularExpression("Pages:\\s+2\\b")), qPrintable(info.output));
    QVERIFY2(info.output.contains(QRegularExpression("Page size:\\s+(432 x 288|288 x 432) pts")),
             qPrintable(info.output));
}

void TestPrintSpooler::cleanupTestCase() {
    for (const QString& pdf : std::as_const(m_madePdfs)) QFile::remove(pdf);
    if (m_scheduler.state() != QProcess::NotRunning) {
        m_scheduler.terminate();
        if (!m_scheduler.waitForFinished(10000))
            m_scheduler.kill();
    }
}

QUORVEL_TEST_WIDGETS_MAIN(TestPrintSpooler)
#include "tst_print_spooler.moc"
