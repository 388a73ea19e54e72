#pragma once
// Test support: every test process runs in a fresh sandbox folder that stands in for the
// user's home, application data and temporary folder, so tests never touch real files.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace quorvel::test {

// Creates the sandbox and points HOME, USERPROFILE, XDG_DATA_HOME, XDG_CONFIG_HOME and
// TMPDIR into it, and the update service's address at a closed local port. Call before the
// QCoreApplication is made. Returns the sandbox folder.
QString enterSandbox();
QString sandboxDir();

// A photo from the shared test data; QFAIL-worthy empty string when it is missing.
QString testPhoto(const QString& name);

// Folder of the built programs (bin/).
QString binDir();

// The boot log's messages, without their time stamps, in order.
QStringList bootLogMessages();

// One run of the quorvel tool: its exit status (-1 when it did not finish within two
// minutes), each line it printed as a JSON object, and what it wrote to stderr.
struct ToolRun {
    int exitCode = -1;
    QList<QJsonObject> lines;
    QByteArray errorOutput;
};
ToolRun runQuorvel(const QStringList& args);

// Runs a task to its end and returns the text of the exception it threw, "" when none.
// (QCoro::waitFor itself never returns from a task that throws.)
template <typename T>
QString waitForError(QCoro::Task<T>&& task) {
    auto guarded = [](QCoro::Task<T> inner) -> QCoro::Task<QString> {
        try {
            co_await inner;
        } catch (const std::exception& e) {
            co_return QString::fromUtf8(e.what());
        }
        co_return QString();
    };
    return QCoro::waitFor(guarded(std::move(task)));
}

}  // namespace quorvel::test

// Like QTEST_MAIN / QTEST_GUILESS_MAIN, inside a sandbox.
#define QUORVEL_TEST_MAIN_IMPL(TestObject, AppType)          \
    int main(int argc, char** argv) {                        \
        quorvel::test::enterSandbox();                       \
        AppType app(argc, argv);                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);             \
        TestObject tc;                                       \
        QTEST_SET_MAIN_SOURCE_PATH                           \
        return QTest::qExec(&tc, argc, argv);                \
    }
#define QUORVEL_TEST_GUILESS_MAIN(TestObject) QUORVEL_TEST_MAIN_IMPL(TestObject, QCoreApplication)
#define QUORVEL_TEST_WIDGETS_MAIN(TestObject) QUORVEL_TEST_MAIN_IMPL(TestObject, QApplication)
