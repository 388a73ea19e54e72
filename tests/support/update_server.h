#pragma once
// A local HTTPS update service for tests and benchmarks: a QSslServer on 127.0.0.1 whose
// certificate (for 127.0.0.1) is signed by a certificate authority made for this run with the
// openssl program. It serves the answers a test sets per path and keeps the request heads it
// received. Lives on the thread that calls start(); every connection is closed after its
// answer.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

class QHostAddress;
class QTcpServer;

namespace quorvel::test {

class UpdateServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QString bodyFile;  // when set, the body is streamed from this file instead
        QByteArray contentType = "application/json";
        bool announceLength = true;  // false: no Content-Length; the body ends with the connection
        bool silent = false;         // accepts the request and never answers it
        int stallAfter = -1;  // >= 0: only this many bytes of the body are sent, then nothing
        bool closeWhenStalled = false;  // ... and then the connection is closed
        QByteArray location;  // when set, a Location header: with a 3xx status, a redirect
    };

    explicit UpdateServer(QObject* parent = nullptr);
    ~UpdateServer() override;

    // Makes the certificates in `folder` (once per folder) and starts listening. False, with
    // a warning saying why, when that fails.
    Q_INVOKABLE bool start(const QString& folder);
    // Plain HTTP on every interface instead: for the checks of which addresses the station
    // refuses to talk to without TLS.
    bool startPlain();

    QString baseUrl() const;  // https://127.0.0.1:<port> (http:// when plain)
    quint16 port() const;
    QString caFile() const;  // the PEM of the authority that signed the server's certificate

    // The answer for a path (without the query); paths without one get a 404.
    void answer(const QString& path, const Answer& answer) { m_answers[path] = answer; }
    void clear();
    // Sends the rest of every stalled body (not the closed ones) and ends those answers.
    void resumeStalled();
    QList<QByteArray> requests() const { return m_requests; }

private:
    bool listen(const QHostAddress& address);
    void accept();
    void serve(QTcpSocket* socket, const QByteArray& head);
    void pump(QTcpSocket* socket);

    QTcpServer* m_server = nullptr;
    bool m_tls = true;
    QString m_caFile;
    QHash<QString, Answer> m_answers;
    QList<QByteArray> m_requests;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_stalled;  // socket, the rest of its body
};

}  // namespace quorvel::test
