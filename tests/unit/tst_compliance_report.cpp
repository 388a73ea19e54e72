// The compliance report kept beside a photo: written and read back with its checks in order,
// replaced and removed with the photo's name, and a damaged or foreign file read as no report.
#include <QDir>
#include <QFile>
#include <QTest>

#include "storage/compliance_report_file.h"

using namespace quorvel;

// Each test puts a report at the path derived from a photo's name, either through
// keepComplianceReport or as raw bytes, and then asks readComplianceReport what it makes of it.
// The photos themselves are not created, since the paths are enough. One temporary directory
// serves the whole run, so the tests use different photo names and do not meet each other's
// reports.
class TstComplianceReport : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void roundTripKeepsOrderValuesAndVerdicts() {
        const QString photo = m_dir.filePath(QStringLiteral("001_王伟.jpg"));
        ComplianceReport report;
        // The order is deliberately not alphabetical: a reader that took the checks in sorted key
        // order would return eyesOpen first and fail on checks[0].
        report.checks = {{QStringLiteral("mouthClosed"), true, 0.03, 0.1},
                         {QStringLiteral("eyesOpen"), false, 0.12, 0.18},
                         {QStringLiteral("framing"), false, 0.4, 0.5}};
        keepComplianceReport(photo, report);
        QCOMPARE(complianceReportPathFor(photo), m_dir.filePath(QStringLiteral(".quorvel/001_王伟.json")));

        const auto back = readComplianceReport(photo);
        QVERIFY(back);
        QCOMPARE(back->checks.size(), 3);
        QCOMPARE(back->checks[0].name, QStringLiteral("mouthClosed"));
        QCOMPARE(back->checks[1].value, 0.12);
        QCOMPARE(back->checks[1].limit, 0.18);
        QVERIFY(!back->ok());
        // Only failed checks give a label, in report order, so mouthClosed is absent.
        QCOMPARE(back->failedLabels(),
                 (QStringList{QStringLiteral("眼睛未睁开"), QStringLiteral("头部位置或大小不合规")}));
    }

    void noReportRemovesAnOlderPhotosReport() {
        const QString photo = m_dir.filePath(QStringLiteral("002_李娜.jpg"));
        keepComplianceReport(photo, ComplianceReport{{{QStringLiteral("gaze"), false, 9, 5}}});
        // Proves that there is a file to remove; without it the checks below would also pass if
        // nothing had been written.
        QVERIFY(QFile::exists(complianceReportPathFor(photo)));
        keepComplianceReport(photo, std::nullopt);
        QVERIFY(!QFile::exists(complianceReportPathFor(photo)));
        QVERIFY(!readComplianceReport(photo));
    }

    void damagedFilesAreNoReport_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut short") << QByteArray(R"({"ok":true,"checks":{"eyesOpen":{"ok")");
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("no checks") << QByteArray(R"({"ok":true})");
        QTest::newRow("oversized") << QByteArray(200 * 1024, ' ');
    }
    void damagedFilesAreNoReport() {
        QFETCH(QByteArray, bytes);
        const QString photo = m_dir.filePath(QStringLiteral("003.jpg"));
        // The raw write below bypasses keepComplianceReport, so the folder has to be made here.
        // mkpath also succeeds when it exists, as it does from the second row on.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral(".quorvel"))));
        QFile file(complianceReportPathFor(photo));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes to disk before they are read back.
        file.close();
        QVERIFY(!readComplianceReport(photo));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TstComplianceReport)
#include "tst_compliance_report.moc"
