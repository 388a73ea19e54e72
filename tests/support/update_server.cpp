/*
 * Serves prepared answers over HTTPS or plain HTTP from inside the test process, one request per
 * connection. start makes a certificate chain with the openssl program before it listens;
 * startPlain skips that. accept collects the request head of a connection, and serve then records
 * it, looks up the answer by path and sends it whole, in part or not at all. In-memory bodies are
 * written in serve, while files are fed by pump as the socket drains, so a running event loop is
 * needed.
 */
#include "update_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QtTest>

namespace quorvel::test {

namespace {

// The refill mark for a file body: pump adds chunks of 262,144 bytes while fewer than 1,048,576
// bytes wait to be sent.
constexpr qint64 kStreamWindow = 1 << 20;

// The folder is the working directory, so the bare file names in args are read and written there.
bool runOpenssl(const QString& folder, const QStringList& args) {
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), args);
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        qWarning("openssl %s failed: %s %s", qPrintable(args.join(' ')),
                 qPrintable(openssl.errorString()), openssl.readAllStandardError().constData());
        return false;
    }
    return true;
}

// ca.pem/ca.key, and server.pem/server.key for IP 127.0.0.1 signed by it, all P-256.
bool makeCertificates(const QString& folder) {
    // server.pem is the last file made, so finding it means the earlier steps went through and the
    // folder's certificates are reused.
    if (QFileInfo::exists(folder + "/server.pem"))
        return true;
    QDir().mkpath(folder);
    QFile extensions(folder + "/server.ext");
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    extensions.write(
        "basicConstraints=critical,CA:FALSE\n"
        "keyUsage=critical,digitalSignature\n"
        "extendedKeyUsage=serverAuth\n"
        "subjectAltName=IP:127.0.0.1\n");
    extensions.close();
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The files fix the order: the third run signs server.csr from the second with ca.pem and
    // ca.key from the first, and && stops at the first failure.
    return runOpenssl(folder, QStringList{"req", "-x509"} + ec +
                                  QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "3",
                                              "-subj", "/CN=Quorvel Test Update CA", "-addext",
                                              "basicConstraints=critical,CA:TRUE", "-addext",
                                              "keyUsage=critical,keyCertSign,cRLSign"}) &&
           runOpenssl(folder, QStringList{"req"} + ec +
                                  QStringList{"-keyout", "server.key", "-out", "server.csr",
                                              "-subj", "/CN=127.0.0.1"}) &&
           runOpenssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey",
                               "ca.key", "-CAcreateserial", "-out", "server.pem", "-days", "3",
                               "-extfile", "server.ext"});
}

QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

UpdateServer::UpdateServer(QObject* parent) : QObject(parent) {}

UpdateServer::~UpdateServer() = default;

bool UpdateServer::start(const QString& folder) {
    if (!makeCertificates(folder))
        return false;
    QFile keyFile(folder + "/server.key");
    if (!keyFile.open(QIODevice::ReadOnly))
        return false;
    const QSslKey key(&keyFile, QSsl::Ec);
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(folder + "/server.pem");
    if (key.isNull() || chain.isEmpty()) {
        qWarning("test certificate or key unreadable in %s", qPrintable(folder));
        return false;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPrivateKey(key);
    tls.setLocalCertificateChain(chain);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // the server asks no client certificate
    auto* server = new QSslServer(this);
    server->setSslConfiguration(tls);
    // QSslServer queues a connection only after its TLS handshake, so accept gets sockets that are
    // already encrypted.
    connect(server, &QSslServer::pendingConnectionAvailable, this, &UpdateServer::accept);
    m_server = server;
    m_caFile = folder + "/ca.pem";
    return listen(QHostAddress::LocalHost);
}

bool UpdateServer::startPlain() {
    m_tls = false;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &UpdateServer::accept);
    return listen(QHostAddress::Any);
}

bool UpdateServer::listen(const QHostAddress& address) {
    if (m_server->listen(address))
        return true;
    qWarning("test update server cannot listen: %s", qPrintable(m_server->errorString()));
    return false;
}

QString UpdateServer::baseUrl() const {
    return (m_tls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1"))
        .arg(port());
}

// Zero before start or startPlain. listen passes no port number, so the system picks a free one
// and baseUrl is usable only afterwards.
quint16 UpdateServer::port() const {
    return m_server ? m_server->serverPort() : 0;
}

QString UpdateServer::caFile() const {
    return m_caFile;
}

// Leaves the server listening. Stalled connections are dropped from the list, not closed, so
// resumeStalled can no longer finish them.
void UpdateServer::clear() {
    m_answers.clear();
    m_requests.clear();
    m_stalled.clear();
}

void UpdateServer::resumeStalled() {
    for (const auto& [socket, rest] : std::as_const(m_stalled)) {
        if (!socket)
            continue;
        socket->write(rest);
        socket->disconnectFromHost();
    }
    m_stalled.clear();
}

void UpdateServer::accept() {
    while (m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A request head may arrive over several readyRead signals; the shared buffer outlives
        // this call and keeps the pieces together until the blank line.
        auto head = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
            if (head->endsWith("\r\n\r\n"))
                return;  // one request per connection
            head->append(socket->readAll());
            if (head->contains("\r\n\r\n"))
                serve(socket, head->left(head->indexOf("\r\n\r\n") + 4));
        });
    }
}

void UpdateServer::serve(QTcpSocket* socket, const QByteArray& head) {
    m_requests << head;
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.value(1);
    // The query is cut off for the lookup: /latest?os=win finds the answer set for /latest, while
    // the recorded head keeps the query.
    const QString path = QString::fromUtf8(
        target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
    const auto found = m_answers.constFind(path);
    Answer answer =
        found != m_answers.constEnd() ? *found : Answer{404, "not found", {}, "text/plain"};
    // The connection stays open without a byte sent; it is not added to m_stalled, so
    // resumeStalled does not reach it.
    if (answer.silent)
        return;

    auto* file = answer.bodyFile.isEmpty() ? nullptr : new QFile(answer.bodyFile, socket);
    if (file && !file->open(QIODevice::ReadOnly)) {
        qWarning("test update server cannot read %s", qPrintable(answer.bodyFile));
        socket->disconnectFromHost();
        return;
    }
    const qint64 length = file ? file->size() : answer.body.size();
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                          reason(answer.status) + "\r\nContent-Type: " + answer.contentType +
                          "\r\nConnection: close\r\n";
    if (answer.announceLength)
        response += "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (!answer.location.isEmpty())
        response += "Location: " + answer.location + "\r\n";
    response += "\r\n";
    socket->write(response);
    if (!file) {
        // With a 10-byte body and stallAfter 4, the client gets 4 bytes, under a Content-Length of
        // 10 if announced; the other 6 wait for resumeStalled, or are dropped when
        // closeWhenStalled is set. A negative stallAfter sends the whole body.
        socket->write(answer.stallAfter < 0 ? answer.body : answer.body.left(answer.stallAfter));
        if (answer.stallAfter < 0 || answer.closeWhenStalled)
            socket->disconnectFromHost();
        else
            m_stalled.append({socket, answer.body.mid(answer.stallAfter)});
        return;
    }
    file->setObjectName(QStringLiteral("body"));
    // Over TLS, encryptedBytesWritten is the signal that tells when data has left for the network,
    // so it drives the refill.
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
        connect(tls, &QSslSocket::encryptedBytesWritten, this, [this, socket] { pump(socket); });
    else
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pump(socket); });
    pump(socket);
}

// Keeps a few megabytes of the file in flight, never the whole file.
void UpdateServer::pump(QTcpSocket* socket) {
    auto* file = socket->findChild<QFile*>(QStringLiteral("body"), Qt::FindDirectChildrenOnly);
    if (!file)
        return;
    const auto* tls = qobject_cast<QSslSocket*>(socket);
    while (socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0) < kStreamWindow) {
        const QByteArray chunk = file->read(256 << 10);
        // Nothing more to read. Deleting the file makes pump calls from later write signals return
        // at the check above, while disconnectFromHost still sends what is buffered.
        if (chunk.isEmpty()) {
            delete file;
            socket->disconnectFromHost();
            return;
        }
        socket->write(chunk);
    }
}

}  // namespace quorvel::test
