// The roster screen over a roster of 3 000 students (numbers beyond 999 included): opening
// the screen (made, laid out and painted once), one keystroke in its search field (the
// filter, the list's reset and a repaint of the visible rows, all on the UI thread), and
// saving a recognised page of 45 names to the store (both files written). The review screen
// over a batch of 3 000 rows (a class list without a class column): opening it, and removing
// or adding one row (the state's change, the rows' widgets, layout and a repaint).
//   bench_roster_screen [ROUNDS]
#include <qcoro/qcorotask.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include "bench_util.h"
#include "widgets/window_manager.h"
#include "widgets/navigation_stack.h"
#include "pages/roster/view/roster_list_view.h"
#include "pages/roster/view/roster_page.h"
#include "pages/roster_review/view/roster_review_page.h"
#include "roster_pages.h"
#include "sandbox.h"
#include "core/paths.h"
#include "roster/roster_service.h"

using namespace quorvel;

namespace {

double msSince(const QElapsedTimer& clock) {
    return clock.nsecsElapsed() / 1e6;
}

void resetRoster(RosterService& store) {
    store.waitForSaves();
    QFile::remove(store.file());
    QCoro::waitFor(store.load());
}

RosterSources noSources() {
    return {[](ImageSource, QWidget*) -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            },
            [](QString) -> QCoro::Task<OcrRosterResult> { co_return OcrRosterResult{}; },
            [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    test::enterSandbox();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    RosterService store;
    WindowManager windows;

    // Saving one page of 45 names into an empty roster.
    const QStringList page = test::commonNames(45, 7);
    std::vector<double> saves;
    for (int i = 0; i < rounds; ++i) {
        resetRoster(store);
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(store.addNames(QStringLiteral("71"), page));
        saves.push_back(msSince(clock));
    }
    bench::report("roster_save_page", saves, "ms", 1, "45 names, empty roster");

    // 3 000 students of classes 71…79 (about 67 pages).
    resetRoster(store);
    const QStringList names = test::commonNames(300, 11);
    for (int batch = 0; batch < 10; ++batch)
        QCoro::waitFor(store.addNames(QString::number(71 + batch % 9), names));
    for (const StudentPtr& s : store.students())
        if (s->seq % 3 == 0)
            QCoro::waitFor(store.markPhotoed(s, QStringLiteral("/photos/%1.jpg").arg(s->fileBaseName())));
    store.waitForSaves();
    if (store.students().last()->seqPadded() != QStringLiteral("3000"))
        qFatal("unexpected numbering: %s", qPrintable(store.students().last()->seqPadded()));

    // Saving the same page on top of the 3 000.
    std::vector<double> bigSaves;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(store.addNames(QStringLiteral("72"), page));
        bigSaves.push_back(msSince(clock));
    }
    bench::report("roster_save_page_large", bigSaves, "ms", 1, "45 names onto 3000 students");
    resetRoster(store);
    for (int batch = 0; batch < 10; ++batch)
        QCoro::waitFor(store.addNames(QString::number(71 + batch % 9), names));

    NavigationStack stack;
    stack.push(new QWidget);
    stack.resize(1200, 800);
    stack.show();
    QCoreApplication::processEvents();

    std::vector<double> opens;
    RosterPage* screen = nullptr;
    for (int i = 0; i < rounds; ++i) {
        if (screen) {
            stack.popTop();
            QCoreApplication::processEvents();
        }
        QElapsedTimer clock;
        clock.start();
        screen = new RosterPage(noSources(), std::make_unique<RosterPageState>(store), photoRoot(), windows);
        stack.push(screen);
        screen->repaint();
        opens.push_back(msSince(clock));
    }
    bench::report("roster_screen_open", opens, "ms", 1, "3000 students");

    // Keystrokes as an operator types and corrects searches.
    const QStringList typed{"1",   "12",   "123", "12", "1", "", "0",  "07", "007", "07",
                            "0",   "",     "7",   "73", "7", "", "学", "",   "2",   "29",
                            "299", "2999", "299", "29", "2", "", "9",  "99", "9",   ""};
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("rosterSearch"));
    std::vector<double> keys;
    for (int i = 0; i < std::max(1, rounds / 10); ++i)
        for (const QString& text : typed) {
            QElapsedTimer clock;
            clock.start();
            search->setText(text);
            screen->list()->viewport()->repaint();
            keys.push_back(msSince(clock));
        }
    bench::report("roster_search_keystroke", keys, "ms", 1, "3000 students");

    // The review screen over one batch of 3 000 names.
    const QStringList batch = test::commonNames(3000, 13);
    std::vector<double> reviewOpens;
    RosterReviewPage* review = nullptr;
    for (int i = 0; i < std::max(1, rounds / 10); ++i) {
        if (review) {
            stack.popTop();
            QCoreApplication::processEvents();
        }
        QElapsedTimer clock;
        clock.start();
        review = new RosterReviewPage(
            std::make_unique<RosterReviewState>(RosterReviewParams{batch, std::nullopt, "71", "", 0}, store),
            noSources(), windows);
        stack.push(review);
        review->repaint();
        reviewOpens.push_back(msSince(clock));
    }
    bench::report("roster_review_open", reviewOpens, "ms", 1, "3000 rows");
    // An edit is done once the old widgets are gone and the screen is laid out and painted.
    const auto settle = [review] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        review->repaint();
    };
    settle();
    std::vector<double> removes;
    std::vector<double> adds;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        review->state().removeRow(1500);
        settle();
        removes.push_back(msSince(clock));
        clock.restart();
        review->state().addRow();
        settle();
        adds.push_back(msSince(clock));
    }
    bench::report("roster_review_remove_row", removes, "ms", 1, "3000 rows");
    bench::report("roster_review_add_row", adds, "ms", 1, "3000 rows");
    return 0;
}
