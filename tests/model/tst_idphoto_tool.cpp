// `quorvel idphoto` as a photo studio runs it: a folder of photos in, ID photos and one JSON
// line per photo out, bad files reported without stopping the batch.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <opencv2/imgcodecs.hpp>

#include "sandbox.h"
#include "storage/compliance_report_file.h"
#include "storage/cutout_files.h"
#include "photo/id_photo_frame.h"
#include "imaging/image_codec.h"

namespace {

// Puts the subcommand in front, so the tests pass just the arguments that follow it. They judge
// the run by the exit code and by the JSON lines, which come back already parsed.
quorvel::test::ToolRun runTool(const QStringList& args) {
    return quorvel::test::runQuorvel(QStringList{QStringLiteral("idphoto")} + args);
}

// The folder must exist and the name must be unused, because QFile::copy neither creates folders
// nor replaces a file. The returned path is the one handed to the tool.
QString copyInto(const QString& folder, const QString& photo, const QString& name) {
    const QString target = folder + QLatin1Char('/') + name;
    QFile::copy(quorvel::test::testPhoto(photo), target);
    return target;
}

}  // namespace

// Each test drives the tool once and judges it by exit code, JSON lines and the files left behind:
// 0 when all photos were made, 1 when at least one was refused or failed, 2 when the arguments
// themselves are wrong. The tests write to separate output folders, which matters because several
// of them compare a folder's complete file list.
class TestIdPhotoTool : public QObject {
    Q_OBJECT

private slots:
    // Two good photos are mixed with three that fail in different ways. The second good one comes
    // after the broken file, so its output shows that a failure does not end the batch.
    void processesFolderAndKeepsGoing() {
        const QString in = quorvel::test::sandboxDir() + QStringLiteral("/in");
        const QString out = quorvel::test::sandboxDir() + QStringLiteral("/out/ids");
        QDir().mkpath(in);
        const QString first = copyInto(in, "portrait_uniform.jpg", "张三.jpg");
        // The dot inside the name checks that just the last suffix is replaced: li.si.png has to
        // become li.si.jpg, not li.jpg.
        const QString second = copyInto(in, "portrait_astronaut.png", "li.si.png");
        // 张三.jpeg and 张三.jpg are different inputs that map to the same output, 张三.jpg.
        const QString twin = copyInto(in, "two_faces.jpg", "张三.jpeg");
        const QString broken = in + QStringLiteral("/broken.jpg");
        QFile junk(broken);
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a jpeg") > 0);
        // Closing flushes the buffered bytes; otherwise the tool could find an empty file instead
        // of one with unreadable content.
        junk.close();
        const QString missing = in + QStringLiteral("/missing.jpg");

        // The order decides who wins the shared name: first claims 张三.jpg, so twin is the one
        // rejected. twin is also a group photo, yet the error expected for it is the name clash,
        // not the crowd.
        const quorvel::test::ToolRun run = runTool({"--out", out, first, broken, second, twin, missing});
        QCOMPARE(run.exitCode, 1);
        // QCOMPARE leaves the test on a mismatch, so the loop below can index the five-entry lists
        // by line number.
        QCOMPARE(run.lines.size(), 5);

        const QStringList expectedOutputs = {out + "/张三.jpg", QString(), out + "/li.si.jpg",
                                             QString(), QString()};
        // A null entry marks a photo that must succeed and selects the branch in the loop. The
        // others are compared as prefixes, since some messages end in a colon and may go on with
        // details.
        const QStringList expectedErrors = {QString(), QStringLiteral("无法读取该图片，请换一张"),
                                            QString(), QStringLiteral("输出文件重名："),
                                            QStringLiteral("无法打开文件：")};
        const QStringList inputs = {first, broken, second, twin, missing};
        for (int i = 0; i < run.lines.size(); ++i) {
            const QJsonObject& line = run.lines[i];
            QCOMPARE(line["input"].toString(), inputs[i]);
            const QJsonObject ms = line["ms"].toObject();
            // The timing object has all six steps on every line, even for missing.jpg, which never
            // gets as far as being decoded.
            for (const char* step : {"decode", "detect", "frame", "stage", "render", "write"})
                QVERIFY2(ms.contains(QLatin1String(step)), step);
            if (expectedErrors[i].isEmpty()) {
                QVERIFY(line["error"].isNull());
                QCOMPARE(line["output"].toString(), expectedOutputs[i]);
                QVERIFY(line["face"].isObject());
                QVERIFY(line["face"].toObject()["w"].toDouble() > 50);
                QVERIFY(ms["stage"].toDouble() > 0 && ms["render"].toDouble() > 0);
                QFile photo(expectedOutputs[i]);
                QVERIFY(photo.open(QIODevice::ReadOnly));
                const cv::Mat id = quorvel::decodeImage(photo.readAll(), cv::IMREAD_COLOR);
                QCOMPARE(id.size(), cv::Size(quorvel::kIdPhotoWidth, quorvel::kIdPhotoHeight));
                // The cut-out beside it: B, G, R and the matte, the person opaque in the
                // middle, the background clear in the top corners.
                QFile kept(quorvel::cutoutPathFor(expectedOutputs[i]));
                QVERIFY(kept.open(QIODevice::ReadOnly));
                const cv::Mat cutout = quorvel::decodeImage(kept.readAll(), cv::IMREAD_UNCHANGED);
                QCOMPARE(cutout.channels(), 4);
                QCOMPARE(cutout.cols, cutout.rows);
                QCOMPARE(cutout.at<cv::Vec4b>(cutout.rows / 2, cutout.cols / 2)[3], uchar(255));
                QCOMPARE(cutout.at<cv::Vec4b>(2, 2)[3], uchar(0));
            } else {
                QVERIFY(line["output"].isNull());
                QVERIFY(line["face"].isNull());
                QVERIFY2(line["error"].toString().startsWith(expectedErrors[i]),
                         qPrintable(line["error"].toString()));
            }
        }
        // The first 张三 photo was not overwritten by its namesake.
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 2);
        // Each photo made has its cut-out and its compliance report beside it.
        QCOMPARE(QDir(out + "/.quorvel").entryList(QDir::Files),
                 QStringList({"li.si.json", "li.si.png", "张三.json", "张三.png"}));
        // The astronaut smiles with her teeth shown: made and kept, but not ok, and the report
        // says why.
        QCOMPARE(run.lines[0]["ok"].toBool(), true);
        QCOMPARE(run.lines[2]["ok"].toBool(), false);
        QCOMPARE(run.lines[2]["checks"].toObject()["mouthClosed"].toObject()["ok"].toBool(), false);
        // The report is looked up by the path of the finished photo, not by that of the JSON file.
        const std::optional<quorvel::ComplianceReport> kept = quorvel::readComplianceReport(out + "/li.si.jpg");
        QVERIFY(kept);
        // The list is compared whole, so the closed mouth must be the sole check that failed.
        QCOMPARE(kept->failedLabels(), QStringList{QStringLiteral("嘴巴未闭合")});
    }

    void allGoodExitsZero() {
        const QString out = quorvel::test::sandboxDir() + QStringLiteral("/out/good");
        const quorvel::test::ToolRun run = runTool({quorvel::test::testPhoto("portrait_uniform.jpg"), "--out", out});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines.size(), 1);
        QVERIFY(run.lines[0]["ok"].toBool());
        const QJsonObject checks = run.lines[0]["checks"].toObject();
        for (const char* name : {"face", "eyesOpen", "mouthClosed", "headPose", "gaze", "sharpness", "exposure",
                                 "lighting", "background", "framing"}) {
            // A check absent from the line reads as an empty object, whose "ok" is false, so it
            // fails here under its own name.
            const QJsonObject check = checks[QLatin1String(name)].toObject();
            QVERIFY2(check["ok"].toBool() && check.contains("value") && check.contains("limit"), name);
        }
        QVERIFY(QFile::exists(out + "/portrait_uniform.jpg"));
    }

    // A group snapshot and a picture without anyone are refused: an error, no file, exit 1.
    // A standing portrait is cut on its face: the finished photo shows one face, upright,
    // framed as the rules ask.
    void refusesCrowdsAndEmptyPicturesFramesStandingPortraits() {
        const QString out = quorvel::test::sandboxDir() + QStringLiteral("/out/refused");
        const QString empty = quorvel::test::sandboxDir() + QStringLiteral("/empty.png");
        cv::Mat wall(600, 480, CV_8UC3, cv::Scalar(180, 190, 200));
        QVERIFY(cv::imwrite(empty.toStdString(), wall));
        const quorvel::test::ToolRun run = runTool({"--out", out, quorvel::test::testPhoto("two_faces.jpg"), empty,
                                                    quorvel::test::testPhoto("portrait_standing.jpg")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines.size(), 3);
        // These messages are compared in full, unlike the prefixes in the folder test.
        QCOMPARE(run.lines[0]["error"].toString(), QStringLiteral("画面中有多人"));
        QCOMPARE(run.lines[1]["error"].toString(), QStringLiteral("未检测到人脸，请换一张"));
        for (int i : {0, 1}) {
            QVERIFY(run.lines[i]["output"].isNull());
            // The default of true makes a missing "ok" fail the comparison; a plain toBool() would
            // read it as false and pass.
            QCOMPARE(run.lines[i]["ok"].toBool(true), false);
        }
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"portrait_standing.jpg"});
        const QJsonObject standing = run.lines[2];
        QVERIFY2(standing["error"].isNull(), qPrintable(standing["error"].toString()));
        const QJsonObject checks = standing["checks"].toObject();
        // Just these two checks are required of the standing portrait; its overall "ok" is left
        // open.
        QVERIFY(checks["face"].toObject()["ok"].toBool());
        QVERIFY(checks["framing"].toObject()["ok"].toBool());
    }

    // With --sheet and no --out no ID photo is saved, so a good line has both "output" and "error"
    // null. The broken photo gets no row, which leaves two rows for three inputs.
    void contactSheetShowsEachPhoto() {
        const QString sheetPath = quorvel::test::sandboxDir() + QStringLiteral("/sheet.png");
        const QString broken = quorvel::test::sandboxDir() + QStringLiteral("/broken.jpg");
        QFile junk(broken);
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a jpeg") > 0);
        junk.close();
        const quorvel::test::ToolRun run =
            runTool({"--sheet", sheetPath, quorvel::test::testPhoto("portrait_uniform.jpg"), broken,
                     quorvel::test::testPhoto("portrait_astronaut.png")});
        QCOMPARE(run.exitCode, 1);  // the broken photo failed; the others are on the sheet
        QCOMPARE(run.lines.size(), 3);
        QVERIFY(run.lines[0]["output"].isNull());
        QVERIFY(run.lines[0]["error"].isNull());
        QFile file(sheetPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const cv::Mat sheet = quorvel::decodeImage(file.readAll(), cv::IMREAD_COLOR);
        // Two rows of ID-photo height with 12-pixel gaps; source, matte and photo side by side.
        const int gap = 12, height = quorvel::kIdPhotoHeight;
        // For a photo height H this is 12 + 2 × (H + 12) = 2H + 36; a row kept for the broken
        // photo would add another H + 12.
        QCOMPARE(sheet.rows, gap + 2 * (height + gap));
        // A lower bound with 40 pixels of slack: for a photo width W it comes to 3W + 8.
        QVERIFY(sheet.cols >= gap + 3 * (quorvel::kIdPhotoWidth + gap) - 40);
        for (int row = 0; row < 2; ++row) {
            const int top = gap + row * (height + gap);
            // The matte panel is grey: person bright in the middle, background dark at the top corner.
            const int matteLeft = sheet.cols / 2;
            // The sheet's middle column falls in the second of the three panels, and three
            // quarters of the way down it meets the person's body.
            const cv::Vec3b middle = sheet.at<cv::Vec3b>(top + height * 3 / 4, matteLeft);
            QCOMPARE(middle[0], middle[2]);
            QVERIFY2(middle[0] > 200, qPrintable(QString::number(middle[0])));
            // The ID photo's top corner is its white background.
            const cv::Vec3b corner = sheet.at<cv::Vec3b>(top + 3, sheet.cols - gap - 4);
            // The sample lies four pixels in from the right edge of the last panel and four down
            // from its top, clear of the gap around it.
            QVERIFY(corner[0] > 245 && corner[1] > 245 && corner[2] > 245);
        }
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("no images") << QStringList{"--out", "/tmp/x"};
        QTest::newRow("no folder") << QStringList{"a.jpg", "--out"};
        // None of these names has to exist: the arguments must be rejected before a photo is taken
        // up, hence no JSON line at all.
        QTest::newRow("neither --out nor --sheet") << QStringList{"a.jpg", "b.jpg", "c.jpg"};
        QTest::newRow("no sheet file") << QStringList{"a.jpg", "--sheet"};
    }

    void usageErrors() {
        QFETCH(QStringList, args);
        const quorvel::test::ToolRun run = runTool(args);
        // Code 2 keeps a wrong call distinct from a batch in which photos failed, which gives 1.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.lines.isEmpty());
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestIdPhotoTool)
#include "tst_idphoto_tool.moc"
