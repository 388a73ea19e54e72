#include "sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "core/boot_log.h"

namespace quorvel::test {

namespace {
// Removed with everything in it when the test program ends: a sandbox left behind by every run
// fills the disk.
std::unique_ptr<QTemporaryDir>& sandbox() {
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
}  // namespace

QString enterSandbox() {
    if (!sandbox()) {
        sandbox() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvel-test-XXXXXX"));
        const QString root = sandbox()->path();
        for (const char* sub : {"home", "data", "config", "cache", "tmp"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        qputenv("HOME", (root + "/home").toUtf8());
        qputenv("USERPROFILE", (root + "/home").toUtf8());
        qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
        qputenv("TMPDIR", (root + "/tmp").toUtf8());
        // Tests never reach the real update service: nothing listens on this port, so every
        // update check of a station under test fails at once, unless a test points it at its
        // own server.
        qputenv("QUORVEL_UPDATE_URL", "https://127.0.0.1:9");
    }
    return sandbox()->path();
}

QString sandboxDir() { return enterSandbox(); }

QString testPhoto(const QString& name) {
    const QString path = QStringLiteral(QUORVEL_TESTDATA) + QLatin1Char('/') + name;
    return QFileInfo::exists(path) ? path : QString();
}

QStringList bootLogMessages() {
    QFile file(bootLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList messages;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        messages << line.section(QLatin1Char(' '), 1);
    return messages;
}

QString binDir() {
    const QString fromEnv = qEnvironmentVariable("QUORVEL_BIN");
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() : fromEnv;
}

ToolRun runQuorvel(const QStringList& args) {
    QProcess tool;
    tool.start(binDir() + QStringLiteral("/quorvel"), args);
    ToolRun run;
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tool.exitCode();
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            run.lines << QJsonDocument::fromJson(line).object();
    run.errorOutput = tool.readAllStandardError();
    return run;
}

}  // namespace quorvel::test
