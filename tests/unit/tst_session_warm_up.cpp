// Sessions loaded ahead of need: start() never waits for the loading, the jobs run in order
// on a thread of their own, one that throws does not stop the others, and stopping skips
// what has not begun.
#include <QtTest>
#include <atomic>
#include <future>
#include <thread>

#include "sandbox.h"
#include "core/session_warm_up.h"

using namespace quorvel;

class TestSessionWarmUp : public QObject {
    Q_OBJECT
private slots:
    void startReturnsBeforeTheJobsEnd() {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> ranElsewhere = false;
        QStringList order;
        std::mutex orderMutex;
        const auto note = [&](const QString& name) {
            const std::lock_guard lock(orderMutex);
            order << name;
        };
        const std::thread::id caller = std::this_thread::get_id();
        SessionWarmUp warmUp({{"slow", [&] {
                                   ranElsewhere = std::this_thread::get_id() != caller;
                                   released.wait();
                                   note("slow");
                               }},
                              {"failing", [&] {
                                   note("failing");
                                   // The exception must not leave the worker thread: "last" in the
                                   // final order shows that the thread went on.
                                   throw std::runtime_error("model missing");
                               }},
                              {"last", [&] { note("last"); }}});
        warmUp.start();
        warmUp.start();  // once only
        // True whatever the timing, since "slow" cannot return before the promise is set.
        QVERIFY(!warmUp.finished());
        release.set_value();
        QTRY_VERIFY(warmUp.finished());
        QVERIFY(ranElsewhere);
        QCOMPARE(order, QStringList({"slow", "failing", "last"}));
    }

    void aHeldJobWaitsForItsRelease() {
        std::atomic<int> first = 0;
        std::atomic<int> held = 0;
        SessionWarmUp warmUp({{"first", [&] { ++first; }}, {"held", [&] { ++held; }, true}});
        warmUp.start();
        QTRY_COMPARE(first.load(), 1);
        QTest::qWait(100);  // time enough for a held job that does not wait
        QCOMPARE(held.load(), 0);
        QVERIFY(!warmUp.finished());
        warmUp.release();
        QTRY_VERIFY(warmUp.finished());
        QCOMPARE(held.load(), 1);

        // Released before it starts: nothing is held back.
        std::atomic<int> early = 0;
        SessionWarmUp released({{"held", [&] { ++early; }, true}});
        released.release();
        released.start();
        QTRY_VERIFY(released.finished());
        QCOMPARE(early.load(), 1);
    }

    void stopEndsAWaitForRelease() {
        std::atomic<int> first = 0;
        std::atomic<int> held = 0;
        SessionWarmUp warmUp({{"first", [&] { ++first; }}, {"held", [&] { ++held; }, true}});
        warmUp.start();
        QTRY_COMPARE(first.load(), 1);
        warmUp.stop();  // returns although nothing released the held job
        QVERIFY(warmUp.finished());
        warmUp.release();
        QCOMPARE(held.load(), 0);
    }

    void stopSkipsWhatHasNotBegun() {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> began = false;
        std::atomic<int> later = 0;
        SessionWarmUp warmUp({{"in hand", [&] {
                                   began = true;
                                   released.wait();
                               }},
                              {"skipped", [&] { ++later; }}});
        warmUp.start();
        // Without this wait stop() could come before the first job has begun, with nothing in hand
        // to wait for.
        QTRY_VERIFY(began);
        // stop() blocks this thread, so another one must release the job. The 50 ms let stop() be
        // entered first; otherwise "skipped" might begin.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release.set_value();
        });
        warmUp.stop();  // waits for the job in hand
        releaser.join();
        QCOMPARE(later.load(), 0);
        QVERIFY(warmUp.finished());
        warmUp.start();  // a stopped warm-up stays stopped
        QCOMPARE(later.load(), 0);
    }
};

int main(int argc, char** argv) {
    test::enterSandbox();
    QCoreApplication app(argc, argv);
    TestSessionWarmUp tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_session_warm_up.moc"
