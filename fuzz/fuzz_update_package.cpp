// The update package receiver on any answer: a loopback server in this process answers the
// package request with the input's bytes as they stand (status line, headers, body) and
// closes. The download either fails with an operator text and leaves no download folder, or
// gives the package file whose digest was asked for; memory stays bounded (the body goes to
// disk in chunks) and time within the shortened limits.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "bounded_run.h"
#include "core/sha256.h"
#include "update/update_service.h"

using namespace quorvel;

namespace {

// Answers every request with the current input once its head has arrived.
class RawServer : public QTcpServer {
public:
    QByteArray answer;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->property("head").toByteArray().append(socket->readAll()).contains("\r\n\r\n"))
                return;
            socket->write(answer);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

// The downloaded file's content, or the failure's text (QCoro::waitFor never returns from a
// task that throws); the file and its folder are gone by then.
struct Outcome {
    QByteArray content;
    QString failure;
};

QCoro::Task<Outcome> download(UpdateInfo info) {
    try {
        static UpdateService service;
        QCoro::Task<std::unique_ptr<InstallerFile>> downloading = service.downloadInstaller(info, {});
        const std::unique_ptr<InstallerFile> installer = co_await downloading;
        QFile file(installer->path());
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        co_return Outcome{file.readAll(), {}};
    } catch (const std::runtime_error& e) {
        co_return Outcome{{}, QString::fromUtf8(e.what())};
    }
}

bool noDownloadFolders(const QString& temp) {
    return QDir(temp).entryList({QStringLiteral("Quorvel-update-*")}, QDir::Dirs | QDir::NoDotAndDotDot)
        .isEmpty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir tmp;
    static RawServer* server = [] {
        qputenv("TMPDIR", tmp.path().toUtf8());
        // A fiftieth of the limits: 0.6 s to the package's head.
        qputenv("QUORVEL_UPDATE_TIME_SCALE", "0.02");
        qunsetenv("QUORVEL_UPDATE_CA");
        static int argc = 1;
        static char name[] = "fuzz_update_package";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        auto* made = new RawServer;
        if (!made->listen(QHostAddress::LocalHost))
            std::abort();
        qputenv("QUORVEL_UPDATE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(made->serverPort()));
        return made;
    }();
    server->answer = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    // The digest asked for: of the text after the answer's head, so that a well-formed
    // answer can also succeed.
    const qsizetype head = server->answer.indexOf("\r\n\r\n");
    UpdateInfo info;
    info.hasUpdate = true;
    info.latest = QStringLiteral("9.9");
    const QByteArray body = head < 0 ? QByteArray() : server->answer.mid(head + 4);
    info.packageSha256 =
        QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    fuzz::runWithinBounds(size, fuzz::kImportBounds, [&] {
        const Outcome got = QCoro::waitFor(download(info));
        // A failure says why; a success is the very bytes whose digest was asked for. Either
        // way no download folder stays behind.
        if (got.failure.isEmpty() && got.content != body)
            std::abort();
        if (!noDownloadFolders(tmp.path()))
            std::abort();
    });
    return 0;
}
