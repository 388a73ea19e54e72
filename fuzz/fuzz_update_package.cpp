// The update package receiver on any answer: a loopback server in this process answers the
// package request with the input's bytes as they stand (status line, headers, body) and
// closes. The download either fails with an operator text and leaves no download folder, or
// gives the verified package file whose digest was asked for; memory stays bounded (the body
// goes to disk in chunks) and time within the shortened limits.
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
#include "update/update_service.h"

using namespace quorvel;
using std::chrono::milliseconds;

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
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            socket->setProperty("head", head);
            if (!head.contains("\r\n\r\n"))
                return;
            socket->write(answer);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

// The verified file's bytes, or the failure's text after "!": QCoro::waitFor never returns
// from a task that throws.
QCoro::Task<QByteArray> download(UpdateService& service, UpdateInfo info) {
    try {
        QCoro::Task<std::unique_ptr<InstallerFile>> downloading = service.downloadInstaller(info, {});
        const std::unique_ptr<InstallerFile> file = co_await downloading;
        QFile written(file->path());
        if (!written.open(QIODevice::ReadOnly))
            std::abort();
        co_return written.readAll();
    } catch (const std::runtime_error& e) {
        co_return QByteArray("!") + e.what();
    }
}

UpdateLimits quickLimits() {
    UpdateLimits limits;
    limits.check = milliseconds(300);
    limits.packageHead = milliseconds(600);
    limits.stall = milliseconds(600);
    limits.unannouncedPackageBytes = 1 << 20;
    return limits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir tmp;
    static RawServer* server = [] {
        qputenv("TMPDIR", tmp.path().toUtf8());
        qunsetenv("QUORVEL_UPDATE_TIME_SCALE");
        qunsetenv("QUORVEL_UPDATE_CA");
        static int argc = 1;
        static char name[] = "fuzz_update_package";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        auto* made = new RawServer;
        if (!made->listen(QHostAddress::LocalHost))
            std::abort();
        qputenv("QUORVEL_UPDATE_URL",
                QByteArray("http://127.0.0.1:") + QByteArray::number(made->serverPort()));
        return made;
    }();
    static UpdateService service(quickLimits());
    server->answer = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    // The digest asked for: of the bytes after the answer's head, so that a well-formed
    // answer can also succeed.
    const qsizetype head = server->answer.indexOf("\r\n\r\n");
    const QByteArray body = head < 0 ? QByteArray() : server->answer.mid(head + 4);
    UpdateInfo info;
    info.hasUpdate = true;
    info.latest = QStringLiteral("9.9");
    info.packageSha256 =
        QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    fuzz::runWithinBounds(size, fuzz::kImportBounds, [&] {
        const QByteArray got = QCoro::waitFor(download(service, info));
        // A verified package is the body asked for (when it was sent plainly).
        if (!got.startsWith('!') && QCryptographicHash::hash(got, QCryptographicHash::Sha256).toHex() !=
                                        info.packageSha256.toLatin1())
            std::abort();
        // Every download folder goes with its file, verified or not.
        if (!QDir(tmp.path()).entryList({InstallerFile::folderPattern()}, QDir::Dirs).isEmpty())
            std::abort();
    });
    return 0;
}
