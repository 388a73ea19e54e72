// `quorvel faces` on the shared test photos, a missing file and a file that is no image.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "sandbox.h"

// Runs the faces command as a separate process and checks its exit code and the JSON objects it
// prints. Two readable photos stand around a missing file and a text file named like a JPEG, which
// shows that a bad image costs only its own result and the ones after it are still handled. The
// second case checks the call without images.
class TestFacesCommand : public QObject {
    Q_OBJECT

private slots:
    void onePerImage() {
        const QString notImage = quorvel::test::sandboxDir() + QStringLiteral("/notes.jpg");
        QFile file(notImage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text, no JPEG");
        file.close();
        const QString missing = quorvel::test::sandboxDir() + QStringLiteral("/gone.jpg");
        const QStringList images{quorvel::test::testPhoto("two_faces.jpg"), missing, notImage,
                                 quorvel::test::testPhoto("portrait_uniform.jpg")};

        const quorvel::test::ToolRun run =
            quorvel::test::runQuorvel(QStringList{QStringLiteral("faces")} + images);
        // Two of the four images cannot be read, which makes the code 1 even though the other two
        // succeed.
        QCOMPARE(run.exitCode, 1);
        const QList<QJsonObject>& objects = run.lines;
        QCOMPARE(objects.size(), images.size());
        // Each object names its file, and the objects keep the order of the arguments, so the
        // indexes below match images.
        for (int i = 0; i < objects.size(); ++i)
            QCOMPARE(objects[i]["file"].toString(), images[i]);
        for (int i : {1, 2}) {
            QCOMPARE(objects[i]["error"].toString(), QStringLiteral("无法读取该图片，请换一张"));
            QVERIFY(!objects[i].contains("faces"));
        }

        const QJsonObject two = objects[0];
        QVERIFY(!two.contains("error"));
        QCOMPARE(two["width"].toInt(), 360);
        QCOMPARE(two["height"].toInt(), 480);
        QVERIFY(two["brightness"].toDouble() > 0 && two["brightness"].toDouble() < 255);
        QVERIFY(two["sharpness"].toDouble() > 0);
        QVERIFY(two["ms"].toDouble() > 0);
        const QJsonArray faces = two["faces"].toArray();
        QCOMPARE(faces.size(), 2);
        QVERIFY(faces[0]["score"].toDouble() >= faces[1]["score"].toDouble());
        for (const QJsonValue& value : faces) {
            const QJsonObject face = value.toObject();
            const QJsonArray landmarks = face["landmarks"].toArray();
            QCOMPARE(landmarks.size(), 5);
            const double x0 = landmarks[0][0].toDouble(), x1 = landmarks[1][0].toDouble();
            const double nose = landmarks[2][0].toDouble();
            // The nose's distance from the middle between the first two landmarks, divided by
            // their distance: with those at 100 and 140 and the nose at 126 it is 6 / 40 = 0.15.
            QCOMPARE(face["yawRatio"].toDouble(), qAbs(nose - (x0 + x1) / 2) / qAbs(x1 - x0));
            QVERIFY(face["w"].toDouble() > 0 && face["h"].toDouble() > 0);
            QVERIFY(nose > face["x"].toDouble() &&
                    nose < face["x"].toDouble() + face["w"].toDouble());
        }
        QCOMPARE(objects[3]["faces"].toArray().size(), 1);
        QCOMPARE(objects[3]["width"].toInt(), 512);
    }

    void withoutImagesShowsUsage() {
        const quorvel::test::ToolRun run = quorvel::test::runQuorvel({"faces"});
        // A wrong call has its own code, 2, and the usage goes to stderr, leaving no result lines.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.lines.isEmpty());
        QVERIFY(run.errorOutput.contains("quorvel faces IMAGE..."));
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestFacesCommand)
#include "tst_faces_command.moc"
