#include "update/update_service.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>
#include <chrono>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

#include "platform/installer.h"
#include "core/off_thread.h"
#include "core/paths.h"
#include "core/sha256.h"
#include "core/app_config.h"

namespace quorvel {

namespace {

using std::chrono::milliseconds;

constexpr const char* kSlug = "velmora";
constexpr milliseconds kCheckLimit{8000};
// To the package's head, and then between two parts of its body.
constexpr milliseconds kPackageQuietLimit{30000};
constexpr qint64 kChunkSize = 256 << 10;
constexpr qsizetype kMaxVersionInName = 64;

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

milliseconds scaled(milliseconds limit) {
    return milliseconds(
        qMax<qint64>(1, qRound64(double(limit.count()) * AppConfig::updateTimeScale())));
}

bool isLoopback(const QString& host) {
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

// The service's address for a path, or nothing when the setting is not an https:// address
// (plain http is accepted on a loopback address only).
std::optional<QUrl> serviceUrl(const QString& path, const QUrlQuery& query = {}) {
    QUrl url(AppConfig::updateBaseUrl() + path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") &&
        !(scheme == QLatin1String("http") && isLoopback(url.host())))
        return std::nullopt;
    url.setQuery(query);
    return url;
}

// The system's certificates plus those of the file, read once per file: reading the
// system's store takes a noticeable fraction of a second. UI thread only.
const QList<QSslCertificate>& trustedCertificates(const QString& caFile) {
    static QString loadedFrom;
    static QList<QSslCertificate> trusted;
    if (loadedFrom != caFile || trusted.isEmpty()) {
        trusted = QSslConfiguration::systemCaCertificates();
        trusted += QSslCertificate::fromPath(caFile, QSsl::Pem);
        loadedFrom = caFile;
    }
    return trusted;
}

QNetworkRequest serviceRequest(const QUrl& url) {
    QNetworkRequest request(url);
    const QString caFile = AppConfig::updateCaFile();
    if (!caFile.isEmpty()) {
        // Setting CA certificates switches off loading the system's on demand: list both.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(trustedCertificates(caFile));
        request.setSslConfiguration(tls);
    }
    return request;
}

// Waits for the reply's end. The resumption is queued: a reply aborted from inside one of its
// own signals (a time limit, a failed write) is not destroyed under its own feet.
QCoro::Task<> finished(QNetworkReply* reply) {
    if (reply->isFinished())
        co_return;
    auto end = qCoro(reply, &QNetworkReply::finished);  // named: GCC 12 and co_await temporaries
    co_await end;
}

int statusOf(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString networkFailureText(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::OperationCanceledError:
        case QNetworkReply::TimeoutError:
            return QStringLiteral("连接更新服务器超时");
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("找不到更新服务器，请检查网络");
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("更新服务器拒绝连接");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("更新服务器的证书未通过验证");
        case QNetworkReply::InsecureRedirectError:
            return QStringLiteral("更新服务器把下载转到了不安全的地址");
        case QNetworkReply::TooManyRedirectsError:
            return QStringLiteral("更新服务器的转向过多");
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            return QStringLiteral("网络连接中断");
        default:
            return QStringLiteral("网络错误（%1）").arg(int(error));
    }
}

// Writes one package response into its file as it arrives: the file is made only once the
// response has said 200, every chunk goes straight to disk, and a failure aborts the response
// with its text kept for the caller.
class PackageReceiver : public QObject {
public:
    PackageReceiver(QNetworkReply* reply, QString path, std::function<void(double)> onProgress)
        : m_reply(reply), m_file(std::move(path)), m_onProgress(std::move(onProgress)) {
        m_quietLimit.setSingleShot(true);
        connect(&m_quietLimit, &QTimer::timeout, this, [this] {
            m_failure = m_headSeen ? QStringLiteral("下载中断：更新服务器长时间没有发来数据")
                                   : QStringLiteral("连接更新服务器超时");
            stop();
        });
        // A body that stops coming (a stalled server, or a malformed one Qt waits on for
        // good) ends the download as surely as a head that never comes.
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            m_headSeen = true;
            m_quietLimit.start(scaled(kPackageQuietLimit));
        });
        connect(reply, &QNetworkReply::readyRead, this, &PackageReceiver::receive);
        m_quietLimit.start(scaled(kPackageQuietLimit));
    }

    // After the reply has finished: the rest of the body, then the file closed. Throws the
    // failure's text; a half-written file is removed.
    void finish() {
        m_quietLimit.stop();
        const int status = statusOf(m_reply);
        // No response at all, or a redirect whose next exchange failed (its status is the
        // last one heard): the network's failure is the one to tell.
        const bool redirected = status >= 300 && status < 400 &&
                                m_reply->error() != QNetworkReply::NoError;
        if (m_failure.isEmpty() && (status == 0 || redirected)) {
            m_failure = networkFailureText(m_reply->error());
        } else if (m_failure.isEmpty() && acceptStatus()) {
            receive();
            if (m_failure.isEmpty() && m_reply->error() != QNetworkReply::NoError)
                m_failure = networkFailureText(m_reply->error());  // the body was cut off
            if (m_failure.isEmpty() && !m_file.isOpen())
                openFile();  // an empty body still gives a file, which then fails verification
            if (m_failure.isEmpty() && !m_file.flush())
                m_failure = writeFailure();
        }
        const bool made = m_file.isOpen();
        m_file.close();
        if (m_failure.isEmpty())
            return;
        if (made)
            m_file.remove();
        fail(m_failure);
    }

private:
    void receive() {
        if (!m_failure.isEmpty() || m_reply->bytesAvailable() <= 0 || !acceptStatus())
            return;
        m_quietLimit.start(scaled(kPackageQuietLimit));
        if (!m_file.isOpen() && !openFile())
            return;
        while (m_reply->bytesAvailable() > 0) {
            const QByteArray chunk = m_reply->read(kChunkSize);
            if (m_file.write(chunk) != chunk.size()) {
                m_failure = writeFailure();
                stop();
                return;
            }
            m_received += chunk.size();
        }
        if (m_length > 0 && m_onProgress)
            m_onProgress(double(m_received) / double(m_length));
    }

    // True once the response is a 200; any other status fails before a file is made.
    bool acceptStatus() {
        const int status = statusOf(m_reply);
        if (status == 200)
            return true;
        m_failure = QStringLiteral("下载失败（HTTP %1）").arg(status);
        stop();
        return false;
    }

    bool openFile() {
        m_length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return true;
        m_failure = QStringLiteral("无法写入安装包文件：") + m_file.fileName();
        stop();
        return false;
    }

    // Ends the exchange early; a reply that has finished already is left alone.
    void stop() {
        if (!m_reply->isFinished())
            m_reply->abort();
    }

    QString writeFailure() const {
        return QStringLiteral("写入安装包失败，请检查磁盘空间：") + m_file.fileName();
    }

    QNetworkReply* m_reply;
    QFile m_file;
    std::function<void(double)> m_onProgress;
    QTimer m_quietLimit;
    bool m_headSeen = false;
    QString m_failure;
    qint64 m_length = 0;
    qint64 m_received = 0;
};

}  // namespace

UpdateService& UpdateService::instance() {
    static UpdateService service;
    return service;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::check() {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("slug"), QString::fromLatin1(kSlug));
    query.addQueryItem(
        QStringLiteral("version"),
        QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(kAppVersion))));
    const std::optional<QUrl> url = serviceUrl(QStringLiteral("/api/update/check"), query);
    if (!url)
        co_return std::nullopt;

    QNetworkAccessManager http;
    QNetworkRequest request = serviceRequest(*url);
    request.setHeader(
        QNetworkRequest::UserAgentHeader,
        QString::fromLatin1(kSlug) + QLatin1Char('/') + QString::fromLatin1(kAppVersion));
    QNetworkReply* reply = http.get(request);
    // The limit covers the whole exchange, body included.
    QTimer::singleShot(scaled(kCheckLimit), reply, &QNetworkReply::abort);
    QCoro::Task<> end = finished(reply);
    co_await end;
    if (reply->error() != QNetworkReply::NoError || statusOf(reply) != 200)
        co_return std::nullopt;
    co_return UpdateInfo::fromCheckAnswer(reply->readAll(), reply->rawHeader("Content-Type"));
}

QCoro::Task<QString> UpdateService::downloadInstaller(UpdateInfo info,
                                                      std::function<void(double)> onProgress) {
    const std::optional<QUrl> url =
        serviceUrl(QStringLiteral("/api/update/package/") + QString::fromLatin1(kSlug));
    if (!url)
        fail(QStringLiteral("更新服务地址无效，必须以 https:// 开头"));
    const QString path = installerPath(info.latest);
    {
        QNetworkAccessManager http;
        QNetworkReply* reply = http.get(serviceRequest(*url));
        // Qt stops reading the socket while this much is unread: the package never piles up in
        // memory when the disk is slower than the network.
        reply->setReadBufferSize(kChunkSize * 4);
        PackageReceiver receiver(reply, path, std::move(onProgress));
        QCoro::Task<> end = finished(reply);
        co_await end;
        receiver.finish();
    }
    if (info.packageSha256.isEmpty())
        fail(QStringLiteral("更新包校验信息缺失"));
    QCoro::Task<QString> digest = sha256File(path);
    if (co_await digest != info.packageSha256.toLower())
        fail(QStringLiteral("安装包校验失败"));
    co_return path;
}

QCoro::Task<QString> UpdateService::sha256File(QString path) {
    QCoro::Task<QString> digest = runOffThread([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("无法读取安装包文件：") + path);
        Sha256 hash;
        QByteArray chunk(kChunkSize, Qt::Uninitialized);
        qint64 count = 0;
        while ((count = file.read(chunk.data(), chunk.size())) > 0)
            hash.addData(QByteArrayView(chunk.constData(), count));
        if (count < 0)
            fail(QStringLiteral("读取安装包失败：") + path);
        return hash.hexDigest();
    });
    co_return co_await digest;  // a named task: see runOffThread
}

QCoro::Task<> UpdateService::launchInstaller(QString path) {
    startInstaller(path, {QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS")});
    co_return;
}

QString UpdateService::installerPath(const QString& latest) {
    QString safe;
    safe.reserve(latest.size());
    for (const QChar c : latest) {
        const bool reserved =
            QStringView(u"\\/:*?\"<>|").contains(c) || c.category() == QChar::Other_Control;
        safe += reserved ? QLatin1Char('_') : c;
    }
    // A file name has room for about 255 bytes: a long version text is cut, never a surrogate
    // pair in half.
    if (safe.size() > kMaxVersionInName) {
        safe.truncate(kMaxVersionInName);
        if (safe.back().isHighSurrogate())
            safe.chop(1);
    }
    return tempFolder() + QLatin1Char('/') + installerFileName(safe);
}

}  // namespace quorvel
