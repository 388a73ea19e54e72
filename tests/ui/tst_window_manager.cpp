// The frameless main window: options before the first show, and its maximize events.
#include <QApplication>
#include <QScreen>
#include <QSignalSpy>

#include "platform/window_size.h"
#include "sandbox.h"
#include "widgets/window_manager.h"

using namespace quorvel;

class TestWindowManager : public QObject {
    Q_OBJECT
private slots:
    void optionsAndShowAction();
};

void TestWindowManager::optionsAndShowAction() {
    WindowManager& wm = WindowManager::instance();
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

QUORVEL_TEST_WIDGETS_MAIN(TestWindowManager)
#include "tst_window_manager.moc"
