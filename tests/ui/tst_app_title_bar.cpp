// The title bar over the real window manager: maximize and restore by double click and by
// the middle button with its symbol following the window, the back arrow, the hover tints.
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>

#include "sandbox.h"
#include "station/station_services.h"
#include "station/tarnavo_app.h"
#include "widgets/theme.h"
#include "widgets/app_title_bar.h"
#include "widgets/window_manager.h"

using namespace quorvel;

namespace {

// A screen with nothing but its title bar.
QWidget* screenWith(AppTitleBar* bar) {
    auto* screen = new QWidget;
    bar->setParent(screen);
    // No layout holds the bar, so its size is set by hand; 900 matches the width the window gets
    // in initTestCase().
    bar->setGeometry(0, 0, 900, AppTitleBar::kHeight);
    return screen;
}

// Source-over mixing for an opaque `below`: each channel keeps 1 - a of the lower colour and takes
// a of the upper one. With a = 0.2, a channel of 100 under white gives 100 * 0.8 + 255 * 0.2 =
// 131.
QColor blend(const QColor& below, const QColor& above) {
    const qreal a = above.alphaF();
    return QColor::fromRgbF(below.redF() * (1 - a) + above.redF() * a,
                            below.greenF() * (1 - a) + above.greenF() * a,
                            below.blueF() * (1 - a) + above.blueF() * a);
}

}  // namespace

// Qt Test runs initTestCase() once, then init() before every test function and every data row, so
// all tests share one window and one root screen.
class TestAppTitleBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void maximizeAndRestore_data();
    void maximizeAndRestore();
    void barMadeWhileMaximizedShowsRestore();
    void backArrowReturnsToTheScreenBelow();
    void hoverTint_data();
    void hoverTint();

private:
    StationServices services;
    // Bound to a part of `services`, so it must stay declared after it: members are initialised in
    // declaration order.
    WindowManager& windows = services.windows();
    TarnavoApp* root = nullptr;
};

void TestAppTitleBar::initTestCase() {
    root = new TarnavoApp(services);
    windows.setContent(root);
    windows.window()->resize(900, 620);
    windows.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(windows.window()));
}

void TestAppTitleBar::cleanupTestCase() {
    // The capture screen looks for cameras on a thread of its own; deleting the screens ends
    // that thread before the process ends (an exit in the middle of a probe aborts inside
    // GStreamer's plugin loading).
    delete root;
}

// Undoes what the previous test left behind, even one that failed halfway: its pushed screens and
// a maximized window.
void TestAppTitleBar::init() {
    while (root->canPop()) root->popTop();
    windows.unmaximize();
    // The window manager answers in its own time, so the state is polled; a test starting earlier
    // could still see the old one.
    QTRY_VERIFY(!windows.isMaximized());
}

// Each value is the object name that findChild() looks up; "caption" also selects the double
// click.
void TestAppTitleBar::maximizeAndRestore_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("double click on the caption") << "caption";
    QTest::newRow("middle window button") << "maximize";
}

void TestAppTitleBar::maximizeAndRestore() {
    QFETCH(QString, control);
    auto* bar = new AppTitleBar(windows, "Quorvel");
    root->push(screenWith(bar));
    auto* middle = bar->findChild<WindowButton*>("maximize");
    auto* target = bar->findChild<QWidget*>(control);
    QVERIFY(middle && target);
    QCOMPARE(middle->icon(), LineIcon::Maximize);

    // The same gesture is used in both directions, so the test also proves that it toggles.
    const auto operate = [&] {
        if (control == "caption")
            QTest::mouseDClick(target, Qt::LeftButton);
        else
            QTest::mouseClick(target, Qt::LeftButton);
    };
    operate();
    QTRY_VERIFY(windows.isMaximized());
    // The bar keeps its own flag, which may follow the window later. Waiting for it first lets the
    // icon be compared without polling.
    QTRY_VERIFY(bar->maximized());
    QCOMPARE(middle->icon(), LineIcon::Restore);
    operate();
    QTRY_VERIFY(!windows.isMaximized());
    QTRY_VERIFY(!bar->maximized());
    QCOMPARE(middle->icon(), LineIcon::Maximize);
}

// The bar is made after the change of state, so it has to read the current state itself instead of
// waiting for a change.
void TestAppTitleBar::barMadeWhileMaximizedShowsRestore() {
    windows.maximize();
    QTRY_VERIFY(windows.isMaximized());
    auto* bar = new AppTitleBar(windows, "花名册", true);
    root->push(screenWith(bar));
    QCOMPARE(bar->findChild<WindowButton*>("maximize")->icon(), LineIcon::Restore);
    QTest::mouseClick(bar->findChild<WindowButton*>("maximize"), Qt::LeftButton);
    QTRY_VERIFY2(!windows.isMaximized(), "the first click restores the window");
}

void TestAppTitleBar::backArrowReturnsToTheScreenBelow() {
    auto* homeBar = new AppTitleBar(windows, "Quorvel");
    QWidget* home = screenWith(homeBar);
    root->push(home);
    // Without the third constructor argument the bar has no back button at all, not a hidden one.
    QCOMPARE(homeBar->findChild<WindowButton*>("back"), nullptr);

    auto* action = new QLabel("操作");
    auto* pushedBar = new AppTitleBar(windows, "花名册", true, {action});
    // Becomes null when the screen is destroyed, which is how the end of this test sees the
    // deletion.
    QPointer<QWidget> pushed = screenWith(pushedBar);
    root->push(pushed);
    // The bar has become the label's parent, so the label is deleted along with it.
    QCOMPARE(action->parentWidget(), pushedBar);
    const int depth = root->count();
    auto* back = pushedBar->findChild<WindowButton*>("back");
    QVERIFY(back);
    QCOMPARE(back->icon(), LineIcon::Back);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(root->count(), depth - 1);
    QCOMPARE(root->currentWidget(), home);
    // The stack shrinks within the click, but the popped screen may be deleted later, hence the
    // wait.
    QTRY_VERIFY(pushed.isNull());
}

// The tints are listed opaque; hoverTint() gives them their alpha.
void TestAppTitleBar::hoverTint_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QColor>("tint");
    QTest::newRow("minimize") << "minimize" << QColor(Qt::white);
    QTest::newRow("maximize") << "maximize" << QColor(Qt::white);
    QTest::newRow("close") << "close" << QColor(0xF4, 0x43, 0x36);
}

void TestAppTitleBar::hoverTint() {
    QFETCH(QString, button);
    QFETCH(QColor, tint);
    auto* bar = new AppTitleBar(windows, "Quorvel", true);
    root->push(screenWith(bar));
    auto* hovered = bar->findChild<WindowButton*>(button);
    QVERIFY(hovered);
    // A corner of the button, away from its icon.
    const QPoint corner = hovered->geometry().topLeft() + QPoint(3, 3);
    const QColor primary = primaryColor();
    // The untinted colour is checked first, so that the later difference can only come from
    // hovering.
    QCOMPARE(bar->grab().toImage().pixelColor(corner), primary);

    // Sent straight to the button, so the result does not hang on where the real pointer is.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(hovered, &enter);
    QVERIFY(hovered->hovered());
    QColor expected = tint;
    expected.setAlphaF(0.2);
    QCOMPARE(hovered->highlight(), expected);
    const QColor shown = bar->grab().toImage().pixelColor(corner);
    const QColor wanted = blend(primary, expected);
    // Painting rounds to 8 bits per channel while blend() works in fractions, so each channel may
    // differ by up to 2.
    QVERIFY2(std::abs(shown.red() - wanted.red()) <= 2 &&
                 std::abs(shown.green() - wanted.green()) <= 2 &&
                 std::abs(shown.blue() - wanted.blue()) <= 2,
             qPrintable(shown.name() + " instead of " + wanted.name()));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(hovered, &leave);
    // Nothing is blended once the pointer has left, so the colour must match exactly again.
    QCOMPARE(bar->grab().toImage().pixelColor(corner), primary);
}

QUORVEL_TEST_WIDGETS_MAIN(TestAppTitleBar)
#include "tst_app_title_bar.moc"
