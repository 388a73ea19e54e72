// The frameless main window: options before the first show, and its maximize events.
#include <QApplication>
#include <QScreen>
#include <QSignalSpy>

#include "core/window_size.h"
#include "sandbox.h"
#include "widgets/host_frame.h"
#include "widgets/window_manager.h"

using namespace quorvel;

namespace {

// A host's window that records what the window manager asked of it.
class RecordingHostFrame : public HostFrame {
public:
    explicit RecordingHostFrame(QStringList& calls) : m_calls(calls) {}
    void applyOptions(const WindowOptions&) override { m_calls << "applyOptions"; }
    void show() override { m_calls << "show"; }
    bool isMaximized() const override { return m_maximized; }
    void minimize() override { m_calls << "minimize"; }
    void maximize() override {
        m_calls << "maximize";
        m_maximized = true;
    }
    void unmaximize() override { m_calls << "unmaximize"; }
    void close() override { m_calls << "close"; }
    void startDragging() override { m_calls << "startDragging"; }
    void startResizing(Qt::Edges) override { m_calls << "startResizing"; }

private:
    QStringList& m_calls;
    bool m_maximized = false;
};

}  // namespace

class TestWindowManager : public QObject {
    Q_OBJECT
private slots:
    void optionsAndShowAction();
    // Runs last: the window manager stays bound to the host.
    void showInsideAHostWindow();

private:
    WindowManager m_windows;
};

void TestWindowManager::optionsAndShowAction() {
    WindowManager& wm = m_windows;
    wm.applyOptions({QSize(1280, 760), kMinimumWindowSize, QStringLiteral("Quorvel")});
    QWidget* window = wm.window();
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvel"));
    QCOMPARE(window->size(), QSize(1280, 760));
    window->resize(500, 300);
    QCOMPARE(window->size(), QSize(900, 620));  // never smaller than the minimum
    wm.applyOptions({QSize(1280, 760), kMinimumWindowSize, QStringLiteral("Quorvel")});

    QSignalSpy maximized(&wm, &WindowManager::maximized);
    QSignalSpy unmaximized(&wm, &WindowManager::unmaximized);
    wm.show();
    QVERIFY(window->isVisible());
    QTRY_VERIFY(wm.isMaximized());
    QTRY_COMPARE(maximized.count(), 1);
    QTRY_VERIFY(window->size() != QSize(1280, 760));
    wm.unmaximize();
    QTRY_COMPARE(unmaximized.count(), 1);
    QVERIFY(!wm.isMaximized());
    // Back to the size and the centred place it was given, and it maximizes again.
    QTRY_COMPARE(window->size(), QSize(1280, 760));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        QCOMPARE(window->geometry().center(), screen->availableGeometry().center());
    wm.maximize();
    QTRY_VERIFY(wm.isMaximized());
    QTRY_COMPARE(maximized.count(), 2);
}

void TestWindowManager::showInsideAHostWindow() {
    WindowManager& wm = m_windows;
    QWidget* window = wm.window();
    window->hide();
    QStringList calls;
    wm.bindHostFrame(std::make_unique<RecordingHostFrame>(calls));
    wm.show();
    // Without a shown child the host's window would appear empty.
    QVERIFY(window->isVisible());
    QCOMPARE(calls, QStringList({"show", "maximize"}));
    QVERIFY(wm.isMaximized());
}

QUORVEL_TEST_WIDGETS_MAIN(TestWindowManager)
#include "tst_window_manager.moc"
