// Exporting saved photos to a standard: the median time to write 50 photos to 学籍 / 学生卡
// (358 × 441, light blue, at most 60 KB) from their cut-outs, through exportAll on the thread
// pool. The photos are the shared test portraits made into ID photos once, as the station
// would, and saved 50 times over with their cut-outs.
//   bench_export [ROUNDS]   (QUORVEL_THREADS sets the pool's threads, default 2)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstdio>

#include "bench_util.h"
#include "inference/face_detector.h"
#include "core/atomic_file.h"
#include "core/file_bytes.h"
#include "sandbox.h"
#include "storage/cutout_files.h"
#include "export/export_batch.h"
#include "export/export_presets.h"
#include "photo/id_photo_pipeline.h"
#include "photo/matting_service.h"

using namespace quorvel;

// Making the ID photos and saving the 50 files happens before any clock starts, so a sample holds
// only one exportAll run. The exit status is 1 when a test photo can't be read or any export in
// any round failed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that isn't a number becomes 0 and is raised to 1 round; without an argument 5 rounds
    // run.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const int poolThreads = qEnvironmentVariableIsSet("QUORVEL_THREADS")
                                ? std::max(1, qEnvironmentVariableIntValue("QUORVEL_THREADS"))
                                : 2;
    QThreadPool::globalInstance()->setMaxThreadCount(poolThreads);

    QTemporaryDir dir;
    FaceDetector detector = FaceDetector::fromFile(scrfdModelPath());
    MattingService matting;
    QList<RenderResult> portraits;
    for (const char* name :
         {"portrait_office.jpg", "portrait_uniform.jpg", "portrait_standing.jpg"}) {
        const std::optional<QByteArray> bytes =
            readFileBytes(test::testPhoto(QString::fromLatin1(name)));
        if (!bytes) {
            std::fprintf(stderr, "test photo %s is missing\n", name);
            return 1;
        }
        IdPhotoRun run;
        makeIdPhoto(*bytes, detector, matting, run);
        portraits.append(run.photo);
    }
    QStringList photos;
    for (int i = 0; i < 50; ++i) {
        // The number is padded to three digits, 001 to 050, so each copy gets its own path.
        const QString path =
            dir.filePath(QStringLiteral("photos/%1_学生.jpg").arg(i + 1, 3, 10, QLatin1Char('0')));
        // The temporary folder starts out empty, so photos/ has to exist before the first write.
        QDir().mkpath(QFileInfo(path).path());
        // The portraits take turns: with three of them, copies 1, 4 and 7 share the first.
        const RenderResult& photo = portraits[i % portraits.size()];
        writeFileAtomically(path, photo.jpeg);
        keepCutout(path, photo.cutoutPng);
        photos << path;
    }

    const ExportPreset& preset = *presetById(QStringLiteral("xueji"));
    const ExportSpec spec{preset.size, backgroundByName(QStringLiteral("lightblue"))->bgr,
                          preset.window, preset.minQuality, preset.dpi};
    // Planned once and outside the timing; the rounds share these targets and differ only in their
    // output folder.
    const QList<ExportTarget> targets = planExport(photos, preset.naming, {});
    std::vector<double> samples;
    int failed = 0;
    qint64 largest = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // A folder per round (out0, out1 and so on) keeps a round from meeting the files of the
        // one before.
        const QList<ExportOutcome> outcomes =
            exportAll(targets, spec, dir.filePath(QStringLiteral("out%1").arg(round)));
        // Taken before the outcomes are counted, in milliseconds.
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        for (const ExportOutcome& o : outcomes) {
            // Summed over the rounds: one photo failing in each of 5 rounds counts as 5.
            failed += o.exported ? 0 : 1;
            largest = std::max(largest, o.exported ? o.exported->bytes : 0);
        }
    }
    bench::report(QStringLiteral("export_xueji_50"), samples, QStringLiteral("ms"), poolThreads,
                  QStringLiteral("50 photos, 358x441 lightblue <=60KB"),
                  {{"failed", failed}, {"largestBytes", largest}});
    return failed ? 1 : 0;
}
