// bench_update [SAMPLES] [MEGABYTES] — downloading and verifying an installer package (200 MB
// by default) from a local HTTPS update server that streams it from disk on a thread of its
// own: throughput of download + verification, and the peak memory growth over the idle
// process. Lines: "update_download_verify" (MB/s), "update_download" and "update_verify"
// (MB/s of each half), "update_peak_growth" (MB).
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <qcoro/qcorotask.h>

#include "bench_util.h"
#include "core/paths.h"
#include "sandbox.h"
#include "update/update_service.h"
#include "update_server.h"

using namespace quorvel;

namespace {

// VmRSS or VmHWM of this process in megabytes.
double statusMb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The peak resident size starts again from the current one (Linux 4.0 and later).
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A package of random bytes written chunk by chunk; returns its SHA-256.
QString writePackage(const QString& path, qint64 megabytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(20261218);
    for (qint64 i = 0; i < megabytes; ++i) {
        generator.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        file.write(chunk);
        hash.addData(chunk);
    }
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

int main(int argc, char** argv) {
    test::enterSandbox();
    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const qint64 megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;

    const QString packageFile = test::sandboxDir() + QStringLiteral("/package.bin");
    const QString digest = writePackage(packageFile, megabytes);

    // The server streams from its own thread, as a real server would be another process.
    QThread serverThread;
    auto* server = new test::UpdateServer;
    test::UpdateServer::Answer package;
    package.bodyFile = packageFile;
    package.contentType = "application/octet-stream";
    server->answer(QStringLiteral("/api/update/package/velmora"), package);
    server->moveToThread(&serverThread);
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    serverThread.start();
    bool started = false;
    QMetaObject::invokeMethod(server, "start", Qt::BlockingQueuedConnection,
                              Q_RETURN_ARG(bool, started),
                              Q_ARG(QString, test::sandboxDir() + QStringLiteral("/tls")));
    if (!started)
        qFatal("the local update server did not start");
    qputenv("QUORVEL_UPDATE_URL", server->baseUrl().toUtf8());
    qputenv("QUORVEL_UPDATE_CA", server->caFile().toUtf8());

    UpdateService service;
    const UpdateInfo info{true, QStringLiteral("1.41"), {}, digest};
    std::vector<double> total, download, verify, growth;
    for (int i = 0; i < samples; ++i) {
        resetPeak();
        const double idle = statusMb("VmRSS");
        QElapsedTimer clock;
        clock.start();
        qint64 downloadedAt = 0;
        const std::unique_ptr<InstallerFile> file =
            QCoro::waitFor(service.downloadInstaller(info, [&](double progress) {
            if (progress >= 1.0)
                downloadedAt = clock.nsecsElapsed();
        }));
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        growth.push_back(statusMb("VmHWM") - idle);
        total.push_back(double(megabytes) / seconds);
        download.push_back(double(megabytes) / (double(downloadedAt) / 1e9));
        verify.push_back(double(megabytes) / (seconds - double(downloadedAt) / 1e9));
        if (QFileInfo(file->path()).fileName() != UpdateService::installerName(info.latest))
            qFatal("unexpected installer path %s", qPrintable(file->path()));
    }
    const QString input = QStringLiteral("%1 MB package over HTTPS on 127.0.0.1").arg(megabytes);
    const int threads = QThread::idealThreadCount();
    bench::report("update_download_verify", total, "MB/s", threads, input);
    bench::report("update_download", download, "MB/s", threads, input);
    bench::report("update_verify", verify, "MB/s", threads, input);
    bench::report("update_peak_growth", growth, "MB", threads, input);

    serverThread.quit();
    serverThread.wait();
    return 0;
}
