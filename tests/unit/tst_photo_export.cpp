// Photos out to a standard: the cut-out rendered beside the photo, every preset's size,
// background and file-size window, names and class folders, and photos saved before cut-outs
// were kept.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>
#include <opencv2/imgproc.hpp>

#include "id_photos.h"
#include "sandbox.h"
#include "storage/cutout_files.h"
#include "export/export_naming.h"
#include "export/export_presets.h"
#include "imaging/image_codec.h"
#include "photo/photo_cutout.h"
#include "export/photo_export.h"
#include "photo/photo_render.h"

using namespace quorvel;

namespace {

// Gives an empty image when the file cannot be opened, so a missing export shows up as a failed
// size comparison in the caller. Qt does the reading, so the Chinese folder and file names need no
// conversion to a narrow path.
cv::Mat readImage(const QString& path, int flags = cv::IMREAD_COLOR) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? decodeImage(file.readAll(), flags) : cv::Mat();
}


// Where the head is, in shares of the image height: the first row with a pixel far from the
// background, and the head's width 20 % of the height below it. A stretch would change the
// width; a different framing rule the top.
struct HeadShares {
    double top = 0;
    double width = 0;
};
// The background passed in must be the one the image was rendered on: measured against another
// colour, the first row would already count as head and the top would be 0. If no pixel differs
// enough, the result is a top of 1 and a width of 0.
HeadShares headShares(const cv::Mat& image, const cv::Vec3b& background) {
    cv::Mat distance, far, rows;
    cv::absdiff(image, cv::Scalar(background), distance);
    // Reshaping to one channel puts the B, G and R differences of a row side by side, so a
    // 413-pixel row becomes 1239 values and the reduction leaves the row's largest difference in
    // any channel.
    cv::reduce(distance.reshape(1, image.rows), rows, 1, cv::REDUCE_MAX);
    int top = 0;
    while (top < image.rows && rows.at<uchar>(top) < 60) ++top;
    // With 531 rows and the head starting at row 50, the probe is row 50 + 106 = 156. The clamp
    // keeps it inside the image when the top lies very low or was not found.
    const int probe = std::min(image.rows - 1, top + image.rows / 5);
    // Here the reshape makes one line per pixel with its three channels as columns, so the maximum
    // is taken per pixel and the count below is a width in pixels.
    cv::reduce(distance.row(probe).reshape(1, image.cols), far, 1, cv::REDUCE_MAX);
    const int width = cv::countNonZero(far > 60);
    // The width too is divided by the height, so formats with different aspect ratios can be
    // compared.
    return {double(top) / image.rows, double(width) / image.rows};
}

// A saved photo as the station leaves it: the JPEG and, unless told otherwise, its cut-out.
QString savePhoto(const QString& name, bool keepTheCutout = true) {
    return test::writeSavedPhoto(test::sandboxDir() + QStringLiteral("/Pictures/Quorvel/") + name,
                                 keepTheCutout);
}

// The background must be one that backgroundByName knows, since its result is dereferenced
// unchecked. The values follow the member order of ExportSpec.
ExportSpec specOf(const ExportPreset& preset, const QString& background) {
    return {preset.size, backgroundByName(background)->bgr, preset.window, preset.minQuality,
            preset.dpi};
}

}  // namespace

class TestPhotoExport : public QObject {
    Q_OBJECT

private slots:
    void cutoutIsTheFrameOfThePhoto() {
        // Without a face box the photo gets no skin balance, so the cut-out on white must give
        // the saved photo back.
        const RenderResult rendered = render(test::paintedStage(false));
        // Reading unchanged keeps the alpha channel, which the checks below need: transparent near
        // the corner, opaque in the middle two fifths of the way down.
        const cv::Mat cutout = decodeImage(rendered.cutoutPng, cv::IMREAD_UNCHANGED);
        QCOMPARE(cutout.type(), CV_8UC4);
        QVERIFY(cutout.rows >= 400);
        QCOMPARE(cutout.cols, cutout.rows);
        QCOMPARE(cutout.at<cv::Vec4b>(2, 2)[3], uchar(0));
        QCOMPARE(cutout.at<cv::Vec4b>(cutout.rows * 2 / 5, cutout.cols / 2)[3], uchar(255));
        const cv::Mat photo = decodeImage(rendered.jpeg, cv::IMREAD_COLOR);
        // The cut-out is square and the photo is not, so composing at the photo's size must also
        // bring back its framing; a shift or stretch would raise the difference.
        const cv::Mat again = composeOnBackground(cutout, photo.size(), cv::Vec3b(255, 255, 255));
        cv::Mat difference;
        cv::absdiff(photo, again, difference);
        // Index 1 is the green channel. An average below 2 levels leaves room for JPEG loss and
        // resampling.
        QVERIFY2(cv::mean(difference)[1] < 2.0, "the cut-out on white differs from the photo");
    }

    // The rows come from the preset table itself, so a preset or background added there is tested
    // without a change here.
    void presets_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("background");
        for (const ExportPreset& preset : exportPresets())
            for (const Background& b : preset.backgrounds)
                QTest::addRow("%s %s", qPrintable(preset.id), qPrintable(b.id))
                    << preset.id << b.id;
        QTest::newRow("custom #00C0FF") << "custom"
                                        << "#00C0FF";
    }

    void presets() {
        QFETCH(QString, preset);
        QFETCH(QString, background);
        const QString photo = savePhoto(QStringLiteral("007_张三.jpg"));
        const ExportPreset& p = *presetById(preset);
        const QString output =
            test::sandboxDir() + QStringLiteral("/排版/%1_%2.jpg").arg(preset, background);
        const ExportedPhoto exported = exportPhoto(photo, specOf(p, background), output);

        QVERIFY(exported.fromCutout);
        const cv::Mat image = readImage(output);
        QCOMPARE(image.cols, p.size.width);
        QCOMPARE(image.rows, p.size.height);
        QCOMPARE(exported.bytes, QFileInfo(output).size());
        // The file says the resolution its standard is printed at.
        QCOMPARE(qRound(QImage(output).dotsPerMeterX() * 0.0254), p.dpi);
        QVERIFY2(
            test::cornerDistance(image, backgroundByName(background)->bgr) <= 6,
            qPrintable(QString::number(test::cornerDistance(image, backgroundByName(background)->bgr))));
        // Both ends of the window are inclusive, and fitting into it may not push the quality
        // below the preset's minimum. Without a window there is no size to meet and the quality is
        // fixed at 95.
        if (p.window) {
            QVERIFY2(exported.bytes <= p.window->maxBytes && exported.bytes >= p.window->minBytes,
                     qPrintable(QString::number(exported.bytes)));
            QVERIFY(exported.quality >= p.minQuality);
        } else {
            QCOMPARE(exported.quality, 95);
        }
        // The station's framing in every size: the head where the saved photo has it.
        const HeadShares saved = headShares(readImage(photo), cv::Vec3b(255, 255, 255));
        const HeadShares exportedHead = headShares(image, backgroundByName(background)->bgr);
        // At 531 rows the tolerances are about 5 pixels for the top and 8 for the width.
        QVERIFY2(std::abs(exportedHead.top - saved.top) < 0.01,
                 qPrintable(QString::number(exportedHead.top)));
        QVERIFY2(std::abs(exportedHead.width - saved.width) < 0.015,
                 qPrintable(QString::number(exportedHead.width) + " vs " +
                            QString::number(saved.width)));
    }

    void photosWithoutCutoutStayOnWhite() {
        const QString photo = savePhoto(QStringLiteral("证件照_20240901_101500.jpg"), false);
        QVERIFY(!QFile::exists(cutoutPathFor(photo)));
        const QString output = test::sandboxDir() + QStringLiteral("/排版/old.jpg");
        // Light blue is asked for, but without a cut-out the person cannot be separated from the
        // saved white, so the corners must stay white.
        const ExportedPhoto exported =
            exportPhoto(photo, specOf(*presetById("xuexin"), "lightblue"), output);
        QVERIFY(!exported.fromCutout);
        QVERIFY(test::cornerDistance(readImage(output), cv::Vec3b(255, 255, 255)) <= 6);
    }

    void windowThatCannotBeMet() {
        // Random pixels hardly compress: 8 KB for 640 × 480 leaves about 0.2 bits per pixel, out
        // of reach at quality 60 or above.
        cv::Mat noise(640, 480, CV_8UC3);
        cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 encodeWithinWindow(noise, SizeWindow{0, 8 * 1024}, 60));
        // The opposite case: a flat image stays under 20 KB at any quality. The exception is
        // caught by hand because the message, with the window in KB, is checked too.
        try {
            encodeWithinWindow(cv::Mat(640, 480, CV_8UC3, cv::Scalar::all(200)),
                               SizeWindow{20 * 1024, 40 * 1024}, 60);
            QFAIL("a flat image cannot reach 20 KB");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("无法压缩到 20–40 KB")),
                     e.what());
        }
        const QString output = test::sandboxDir() + QStringLiteral("/排版/none.jpg");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 exportPhoto(test::sandboxDir() + "/missing.jpg",
                                             specOf(*presetById("1cun"), "red"), output));
        // A failed export must not leave a file at the target path.
        QVERIFY(!QFile::exists(output));
    }

    void namesAndClassFolders_data() {
        // The naming travels as an int and is cast back to ExportNaming in the test, which saves
        // registering the enum as a metatype.
        QTest::addColumn<int>("naming");
        QTest::addColumn<QStringList>("expected");
        // The second student has no ID and falls back to number and name. The last two photos
        // belong to nobody in the roster, so they get no class folder, and the final one takes
        // "_2" because its name differs from the one before only in case.
        QTest::newRow("学号, else seq_name")
            << int(ExportNaming::StudentIdElseSeqName)
            << QStringList{"71/2024001.jpg", "71/002_王芳.jpg", "72/2024003.jpg", "证件照_1.jpg",
                           "证件照_1_2.jpg"};
        QTest::newRow("学号") << int(ExportNaming::StudentId)
                              << QStringList{"71/2024001.jpg", "71/002_王芳.jpg", "72/2024003.jpg",
                                             "证件照_1.jpg", "证件照_1_2.jpg"};
        QTest::newRow("as saved") << int(ExportNaming::AsSaved)
                                  << QStringList{"71/001_李明.jpg", "71/002_王芳.jpg",
                                                 "72/003_张伟.jpg", "证件照_1.jpg",
                                                 "证件照_1_2.jpg"};
    }

    void namesAndClassFolders() {
        QFETCH(int, naming);
        QFETCH(QStringList, expected);
        const QString folder = QStringLiteral("C:/Users/a/Pictures/Quorvel/");
        const auto student = [&](qint64 seq, const char* name, const char* code, const char* id) {
            // The photo path is built from the student's own fileBaseName, which needs only number
            // and name here. With native separators it holds backslashes on Windows while the
            // photo list uses forward slashes, so matching must not depend on the separator.
            Student s{seq, QString::fromUtf8(name), QString::fromUtf8(code),
                      QDir::toNativeSeparators(
                          folder + Student{seq, QString::fromUtf8(name), {}, {}}.fileBaseName() +
                          ".jpg")};
            // An empty ID leaves studentId as it was constructed, which is how the second student
            // comes to have none.
            if (*id)
                s.studentId = QString::fromUtf8(id);
            return std::make_shared<Student>(s);
        };
        const QList<StudentPtr> roster{student(1, "李明", "71", "2024001"),
                                       student(2, "王芳", "71", ""),
                                       student(3, "张伟", "72", "2024003")};
        // In the roster's own order, then two free-mode photos whose names only differ in case.
        const QStringList photos{folder + "001_李明.jpg", folder + "002_王芳.jpg",
                                 folder + "003_张伟.jpg", folder + "证件照_1.jpg",
                                 folder + "证件照_1.JPG"};
        QStringList paths;
        for (const ExportTarget& t : planExport(photos, ExportNaming(naming), roster))
            paths << t.relativePath;
        // The comparison includes the order: targets must come back in the order of the photos,
        // which also decides which of the two clashing names gets the suffix.
        QCOMPARE(paths, expected);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestPhotoExport)
#include "tst_photo_export.moc"
