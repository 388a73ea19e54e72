// A saved photo that failed a compliance check is marked wherever it is shown: the amber
// badge on the strip's tile and on the print screen's tile (the export starts there), the
// failed checks in the result view across the photo and listed in the viewer. A photo that
// passed, or has no report, carries no mark.
#include <QApplication>
#include <QLabel>
#include <QPainter>

#include "widgets/thumb_cache.h"
#include "pages/capture/view/saved_photo_overlay.h"
#include "pages/print_layout/view/print_photo_tile.h"
#include "sandbox.h"
#include "storage/compliance_report_file.h"
#include "widgets/compliance_mark.h"
#include "widgets/photo_viewer.h"
#include "widgets/thumb_tile.h"

using namespace quorvel;

namespace {

// A white ID photo with the given report beside it (none: no report).
QString savedPhoto(const QString& name, const std::optional<ComplianceReport>& report) {
    const QString path = test::sandboxDir() + QLatin1Char('/') + name;
    QImage photo(413, 531, QImage::Format_RGB32);
    photo.fill(Qt::white);
    photo.save(path, "JPG", 95);
    keepComplianceReport(path, report);
    return path;
}

ComplianceReport reportFailing(const QStringList& failing) {
    ComplianceReport report;
    for (const char* name : {"face", "eyesOpen", "mouthClosed", "headPose", "background"})
        report.checks << ComplianceCheck{name, !failing.contains(QLatin1String(name)), 0.1, 0.2};
    return report;
}

// Whether the widget, painted, shows the amber of the mark anywhere.
bool showsAmber(QWidget& widget) {
    const QImage shot = widget.grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - kComplianceAmber.red()) < 12 && std::abs(c.green() - kComplianceAmber.green()) < 12 &&
                std::abs(c.blue() - kComplianceAmber.blue()) < 12)
                return true;
        }
    return false;
}

}  // namespace

class TestComplianceMarks : public QObject {
    Q_OBJECT
private slots:
    void marks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasReport");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("eyes and mouth") << "a.jpg" << true << QStringList{"eyesOpen", "mouthClosed"}
                                        << QStringList{QStringLiteral("眼睛未睁开"), QStringLiteral("嘴巴未闭合")};
        QTest::newRow("background") << "b.jpg" << true << QStringList{"background"}
                                    << QStringList{QStringLiteral("背景不干净")};
        QTest::newRow("passed") << "c.jpg" << true << QStringList() << QStringList();
        QTest::newRow("no report") << "d.jpg" << false << QStringList() << QStringList();
    }

    void marks() {
        QFETCH(QString, name);
        QFETCH(bool, hasReport);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, labels);
        const QString path = savedPhoto(name, hasReport ? std::optional(reportFailing(failing)) : std::nullopt);
        const bool marked = !labels.isEmpty();
        const QString text = complianceFailureText(labels);

        ThumbCache cache;
        ThumbTile tile(cache, path, {});
        tile.resize(120, 160);
        QCOMPARE(tile.failedChecks(), labels);
        QCOMPARE(tile.toolTip().contains(text) && marked, marked);
        QCOMPARE(showsAmber(tile), marked);

        PrintPhotoTile printed(path);
        printed.resize(140, 200);
        QCOMPARE(printed.failedChecks(), labels);
        QCOMPARE(printed.accessibleDescription(), text);
        QCOMPARE(showsAmber(printed), marked);

        SavedPhotoOverlay overlay;
        overlay.resize(300, 420);
        overlay.showPhoto(path);
        QTRY_VERIFY(!overlay.image().isNull());
        QCOMPARE(overlay.failedChecks(), labels);
        QCOMPARE(showsAmber(overlay), marked);

        PhotoViewer viewer(path, {});
        viewer.resize(600, 700);
        const QLabel* listed = viewer.findChild<QLabel*>(QStringLiteral("failedChecks"));
        QCOMPARE(listed != nullptr, marked);
        if (listed)
            QCOMPARE(listed->text(), QStringLiteral("未通过：") + labels.join(QStringLiteral("、")));
    }
};

QUORVEL_TEST_WIDGETS_MAIN(TestComplianceMarks)
#include "tst_compliance_marks.moc"
