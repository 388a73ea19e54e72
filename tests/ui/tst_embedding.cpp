// The application module's embedding interface driven the way the Windows host drives it,
// through the exported C table, on this platform's toolkit (offscreen).
#include <QApplication>
#include <QFile>
#include <QStackedWidget>
#include <QTest>
#include <QWidget>

#include "embedding/quorvel_embedding.h"
#include "sandbox.h"

namespace {

// Drives the exported embedding table through one engine in one process, from start to teardown.
// main sets up the sandbox and platform, starts the engine and passes it to the test object, whose
// slots Qt Test runs in declaration order. That order carries state: the second slot creates the
// controller kept in m_controller, and the last one destroys it and the application with it. A
// slot that needs the application therefore has to be declared before the last.
const QvEmbeddingApi* api() { return quorvelEmbeddingApi(); }

// The paths are static so their pointers outlive the call. The argument pointers stay the
// caller's, and an empty list passes a count of 0.
QvEngine* startEngine(const std::vector<const char*>& arguments) {
    static const std::wstring assets = L"data/assets", icu = L"data/icudtl.dat", module = L"data/app.so";
    QvEngineProject project{};
    project.assetsPath = assets.c_str();
    project.icuDataPath = icu.c_str();
    project.modulePath = module.c_str();
    project.entryPoint = "";
    project.argumentCount = static_cast<int32_t>(arguments.size());
    project.arguments = arguments.data();
    return api()->createEngine(&project);
}

// Drops the first token of each line, so "12 main start" gives "main start". Lines without a
// space, or starting with one, are skipped, and a missing file gives an empty list, which lets
// callers poll.
QStringList bootLogMessages() {
    QFile file(quorvel::test::sandboxDir() + "/tmp/tnv_boot.log");
    QStringList messages;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (const auto blank = line.indexOf(' '); blank > 0)
                messages << QString::fromUtf8(line.mid(blank + 1));
    return messages;
}

}  // namespace

class TestEmbedding : public QObject {
    Q_OBJECT
public:
    explicit TestEmbedding(QvEngine* engine) : m_engine(engine) {}

private slots:
    void engineStartsTheApplicationWithTheHostsArguments();
    void viewRunsTheStationAndShowsAfterItsFirstFrame();
    void registrarsAreOnePerPlugin();
    void destroyingTheViewEndsTheApplication();

private:
    QvEngine* m_engine;
    QvViewController* m_controller = nullptr;
};

void TestEmbedding::engineStartsTheApplicationWithTheHostsArguments() {
    QVERIFY(m_engine);
    QVERIFY(QCoreApplication::instance());
    // The module path takes the place of argv[0], and the trailing empty argument has to survive
    // as an argument of its own.
    QCOMPARE(QCoreApplication::arguments(), (QStringList{"data/app.so", "--first", "学生", ""}));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quorvel"));
    // One application per process: a second engine is refused.
    QCOMPARE(startEngine({}), nullptr);
    QCOMPARE(bootLogMessages().value(0), QStringLiteral("main start"));
}

void TestEmbedding::viewRunsTheStationAndShowsAfterItsFirstFrame() {
    QCOMPARE(api()->createViewController(0, 720, startEngine({})), nullptr);
    m_controller = api()->createViewController(1280, 720, m_engine);
    QVERIFY(m_controller);
    QvView* view = api()->getView(m_controller);
    QVERIFY(api()->getViewNativeWindow(view));

    int shown = 0;
    // The captureless lambda converts to a plain function pointer, so the counter travels through
    // the void pointer. The counter is a local, so the callback has to fire before this slot
    // returns.
    api()->setNextFrameCallback(
        m_engine, [](void* count) { ++*static_cast<int*>(count); }, &shown);
    QCOMPARE(shown, 0);
    // The host's window is still hidden: the frame is painted all the same, and shows it.
    api()->forceRedraw(m_controller);
    QTRY_COMPARE(shown, 1);
    api()->forceRedraw(m_controller);
    QTest::qWait(50);
    QCOMPARE(shown, 1);  // once only

    // The station starts inside the host's loop: roster first, then the root.
    QTRY_VERIFY(bootLogMessages().contains("roster load done, runApp"));
    const QStringList messages = bootLogMessages();
    QVERIFY(messages.indexOf("roster load begin") < messages.indexOf("roster load done, runApp"));
    QTRY_VERIFY([] {
        for (const QWidget* window : QApplication::topLevelWidgets())
            if (window->findChild<QStackedWidget*>())
                return true;
        return false;
    }());
}

void TestEmbedding::registrarsAreOnePerPlugin() {
    QvPluginRegistrar* windows = api()->getPluginRegistrar(m_engine, "window_manager");
    QVERIFY(windows);
    QCOMPARE(api()->getPluginRegistrar(m_engine, "window_manager"), windows);
    QVERIFY(api()->getPluginRegistrar(m_engine, "text_to_speech") != windows);
    api()->registerWindowManagerPlugin(windows);
    api()->registerTextToSpeechPlugin(api()->getPluginRegistrar(m_engine, "text_to_speech"));
    QCOMPARE(api()->dpiForMonitor(nullptr), 96u);
}

void TestEmbedding::destroyingTheViewEndsTheApplication() {
    // Uses the controller stored by the second slot, so this slot cannot be run on its own.
    api()->destroyViewController(m_controller);
    QCOMPARE(QCoreApplication::instance(), nullptr);
}

int main(int argc, char** argv) {
    quorvel::test::enterSandbox();
    // Must be set before the engine starts, because Qt picks its platform plugin when the
    // application object is created.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::vector<const char*> arguments{"--first", "学生", ""};
    TestEmbedding test(startEngine(arguments));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_embedding.moc"
