#include "update/update_service.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrlQuery>
#include <chrono>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

#include "core/off_thread.h"
#include "core/paths.h"
#include "core/sha256.h"
#include "core/app_config.h"
#include "core/boot_log.h"
#include "update/download_cancel.h"

namespace quorvel {

namespace {

using std::chrono::milliseconds;

constexpr const char* kSlug = "velmora";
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

// A redirect is followed only to an https:// address; one to plain http is refused, whatever
// the address it came from.
void refuseInsecureRedirects(QNetworkReply* reply) {
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
            emit reply->redirectAllowed();
            return;
        }
        reply->setProperty("insecureRedirect", true);
        reply->abort();
    });
}

bool redirectedInsecurely(const QNetworkReply* reply) {
    return reply->property("insecureRedirect").toBool();
}

QNetworkRequest serviceRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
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
            return QStringLiteral("更新服务器转向了不安全的地址");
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

// Writes one package response into its installer file as it arrives: the file is made only
// once the response has said 200, every chunk goes straight to disk and into the digest, and a
// failure aborts the response with its text kept for the caller. Stops when no byte has come
// for the stall limit, when more arrives than the bound allows, or when the operator cancels.
class PackageReceiver : public QObject {
public:
    PackageReceiver(QNetworkReply* reply, QString fileName, const UpdateLimits& limits,
                    std::function<void(double)> onProgress, const DownloadCancel* cancel)
        : m_reply(reply),
          m_fileName(std::move(fileName)),
          m_limits(limits),
          m_onProgress(std::move(onProgress)) {
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, [this] {
            m_failure = m_headArrived ? QStringLiteral("下载超时")
                                      : QStringLiteral("连接更新服务器超时");
            stop();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            m_headArrived = true;
            m_limit.start(scaled(m_limits.stall));
        });
        connect(reply, &QNetworkReply::readyRead, this, &PackageReceiver::receive);
        if (cancel)
            connect(cancel, &DownloadCancel::cancelled, this, [this] {
                m_failure = QStringLiteral("已取消下载");
                stop();
            });
        m_limit.start(scaled(m_limits.packageHead));
    }

    // After the reply has finished: the rest of the body, then the file closed and its digest.
    // Throws the failure's text; a half-written file goes with its folder.
    std::unique_ptr<InstallerFile> finish() {
        m_limit.stop();
        const int status = statusOf(m_reply);
        // No response at all, or a redirect whose next exchange failed (its status is the
        // last one heard): the network's failure is the one to tell.
        const bool redirected = status >= 300 && status < 400 &&
                                m_reply->error() != QNetworkReply::NoError;
        if (m_failure.isEmpty() && redirectedInsecurely(m_reply)) {
            m_failure = QStringLiteral("更新服务器转向了不安全的地址");
        } else if (m_failure.isEmpty() && (status == 0 || redirected)) {
            m_failure = networkFailureText(m_reply->error());
        } else if (m_failure.isEmpty() && acceptStatus()) {
            receive();
            if (m_failure.isEmpty() && m_reply->error() != QNetworkReply::NoError)
                m_failure = networkFailureText(m_reply->error());  // the body was cut off
            if (m_failure.isEmpty() && !m_file)
                openFile();  // an empty body still gives a file, which then fails verification
            if (m_failure.isEmpty() && !m_file->finishWriting())
                m_failure = writeFailure();
        }
        if (!m_failure.isEmpty())
            fail(m_failure);
        return std::move(m_file);
    }

    QString digest() { return m_hash.hexDigest(); }

private:
    void receive() {
        if (!m_failure.isEmpty() || m_reply->bytesAvailable() <= 0 || !acceptStatus())
            return;
        m_limit.start(scaled(m_limits.stall));
        if (!m_file && !openFile())
            return;
        while (m_reply->bytesAvailable() > 0) {
            const QByteArray chunk = m_reply->read(kChunkSize);
            m_received += chunk.size();
            if (m_received > m_bound) {
                m_failure = QStringLiteral("安装包大小超出预期");
                stop();
                return;
            }
            if (!m_file->write(chunk)) {
                m_failure = writeFailure();
                stop();
                return;
            }
            m_hash.addData(chunk);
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
        m_length = qMax<qint64>(0, m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        m_bound = (m_length > 0 ? m_length : m_limits.unannouncedPackageBytes) + m_limits.packageSlack;
        try {
            m_file = std::make_unique<InstallerFile>(m_fileName);
            return true;
        } catch (const std::exception& e) {
            m_failure = QString::fromUtf8(e.what());
            stop();
            return false;
        }
    }

    // Ends the exchange early; a reply that has finished already is left alone.
    void stop() {
        m_limit.stop();
        if (!m_reply->isFinished())
            m_reply->abort();
    }

    QString writeFailure() const {
        return QStringLiteral("写入安装包失败，请检查磁盘空间：") + m_file->path();
    }

    QNetworkReply* m_reply;
    QString m_fileName;
    const UpdateLimits& m_limits;
    std::function<void(double)> m_onProgress;
    QTimer m_limit;  // the head's limit, then the stall limit
    bool m_headArrived = false;
    std::unique_ptr<InstallerFile> m_file;
    Sha256 m_hash;
    QString m_failure;
    qint64 m_length = 0;
    qint64 m_bound = 0;
    qint64 m_received = 0;
};

// Reads a check answer up to its bound; a longer one is aborted unread and gives nothing.
class CheckReader : public QObject {
public:
    CheckReader(QNetworkReply* reply, qint64 bound) : m_reply(reply), m_bound(bound) {
        connect(reply, &QNetworkReply::readyRead, this, &CheckReader::receive);
    }

    // After the reply has finished: the whole answer, or nothing when it was too long.
    std::optional<QByteArray> body() {
        receive();
        return m_tooLong ? std::nullopt : std::optional(m_body);
    }

private:
    void receive() {
        if (m_tooLong)
            return;
        m_body += m_reply->read(m_bound + 1 - m_body.size());
        if (m_body.size() <= m_bound)
            return;
        m_tooLong = true;
        m_body.clear();
        if (!m_reply->isFinished())
            m_reply->abort();
    }

    QNetworkReply* m_reply;
    qint64 m_bound;
    QByteArray m_body;
    bool m_tooLong = false;
};

QList<int> versionParts(const QString& text) {
    QList<int> parts;
    for (const QString& part : text.split(QLatin1Char('.'))) {
        bool ok = false;
        const int number = part.toInt(&ok);
        if (!ok || number < 0 || part.isEmpty() || !part.front().isDigit())
            return {};
        parts << number;
    }
    return parts;
}

QString sanitisedVersion(const QString& latest) {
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
    return safe;
}

}  // namespace

UpdateService::UpdateService(UpdateLimits limits) : m_limits(limits) {}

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
    refuseInsecureRedirects(reply);
    CheckReader reader(reply, m_limits.checkAnswerBytes);
    // Why a certificate was refused is said only here; the reply's error just says that it was.
    QStringList refusals;
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&refusals](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            refusals << error.errorString();
    });
    // The limit covers the whole exchange, body included.
    QTimer::singleShot(scaled(m_limits.check), reply, &QNetworkReply::abort);
    QCoro::Task<> end = finished(reply);
    co_await end;
    const std::optional<QByteArray> body = reader.body();
    if (reply->error() != QNetworkReply::NoError || statusOf(reply) != 200 || !body) {
        // The station says only that the check failed; the boot log keeps the reason.
        bootLog(QStringLiteral("update check failed: HTTP %1, %2%3")
                    .arg(statusOf(reply))
                    .arg(body ? reply->errorString() : QStringLiteral("answer too long"),
                         refusals.isEmpty() ? QString() : QStringLiteral(" (") + refusals.join(QStringLiteral("; ")) + ')'));
        co_return std::nullopt;
    }
    std::optional<UpdateInfo> info =
        UpdateInfo::fromCheckAnswer(*body, reply->rawHeader("Content-Type"));
    if (info && !isNewer(info->latest, QString::fromLatin1(kAppVersion)))
        info->hasUpdate = false;  // never an older or the same version
    co_return info;
}

QCoro::Task<std::unique_ptr<InstallerFile>> UpdateService::downloadInstaller(
    UpdateInfo info, std::function<void(double)> onProgress, const DownloadCancel* cancel) {
    const std::optional<QUrl> url =
        serviceUrl(QStringLiteral("/api/update/package/") + QString::fromLatin1(kSlug));
    if (!url)
        fail(QStringLiteral("更新服务地址无效，必须以 https:// 开头"));
    if (info.packageSha256.isEmpty())
        fail(QStringLiteral("更新包校验信息缺失"));
    std::unique_ptr<InstallerFile> file;
    QString digest;
    {
        QNetworkAccessManager http;
        QNetworkReply* reply = http.get(serviceRequest(*url));
        refuseInsecureRedirects(reply);
        // Qt stops reading the socket while this much is unread: the package never piles up in
        // memory when the disk is slower than the network.
        reply->setReadBufferSize(kChunkSize * 4);
        PackageReceiver receiver(reply, installerName(info.latest), m_limits,
                                 std::move(onProgress), cancel);
        QCoro::Task<> end = finished(reply);
        co_await end;
        file = receiver.finish();
        digest = receiver.digest();
    }
    if (digest != info.packageSha256.toLower())
        fail(QStringLiteral("安装包校验失败"));
    co_return file;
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

QCoro::Task<> UpdateService::launchInstaller(InstallerFile& installer) {
    installer.start({QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS")});
    co_return;
}

QString UpdateService::installerName(const QString& latest) {
    return installerFileName(sanitisedVersion(latest));
}

bool UpdateService::isNewer(const QString& offered, const QString& running) {
    QList<int> a = versionParts(offered);
    QList<int> b = versionParts(running);
    if (a.isEmpty() || b.isEmpty())
        return false;
    while (a.size() < b.size()) a << 0;
    while (b.size() < a.size()) b << 0;
    return a > b;
}

}  // namespace quorvel
