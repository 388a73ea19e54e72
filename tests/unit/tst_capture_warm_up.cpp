// The capture's warm-up: matting, the longest step, starts at once beside the others instead of
// behind them; the other steps come in the order a capture needs them, and what a usual
// capture never needs waits until no capture is to come soon.
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "pages/capture/state/capture_pipeline.h"

using namespace quorvel;

namespace {

// The steps a warm-up ran, in order, with the thread of each, and a way to wait for one of them
// on another thread.
class Journal {
public:
    void note(const QString& step) {
        {
            const std::lock_guard lock(m_mutex);
            m_steps << step;
            m_threads.push_back(std::this_thread::get_id());
        }
        m_changed.notify_all();
    }
    // Whether `step` has run within a few seconds (long enough for any thread to get its turn).
    bool waitFor(const QString& step) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_steps.contains(step); });
    }
    // The steps run on the thread that ran `step`, in their order.
    QStringList besides(const QString& step) const {
        const std::lock_guard lock(m_mutex);
        const std::thread::id thread = m_threads.at(std::size_t(m_steps.indexOf(step)));
        QStringList same;
        for (qsizetype i = 0; i < m_steps.size(); ++i)
            if (m_threads.at(std::size_t(i)) == thread)
                same << m_steps.at(i);
        return same;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_steps;
    std::vector<std::thread::id> m_threads;
};

CaptureWarmUpSteps noted(Journal& journal) {
    const auto step = [&journal](QString name) { return [&journal, name] { journal.note(name); }; };
    return {.matting = [&journal](cv::Size stage) {
                journal.note(QStringLiteral("matting %1x%2").arg(stage.width).arg(stage.height));
            },
            .levelling = step("levelling"),
            .colourTables = step("colour tables"),
            .finishedPhotoChecks = step("checks"),
            .fallbackMatting = step("fallback"),
            .textRecognizer = step("text")};
}

}  // namespace

class TestCaptureWarmUp : public QObject {
    Q_OBJECT
private slots:
    void mattingRunsBesideTheLevellingDetector() {
        // Each of the two waits for the other to have begun: one thread for both never ends.
        Journal journal;
        CaptureWarmUpSteps steps = noted(journal);
        bool mattingSawLevelling = false;
        bool levellingSawMatting = false;
        steps.matting = [&](cv::Size) {
            journal.note("matting");
            mattingSawLevelling = journal.waitFor("levelling");
        };
        steps.levelling = [&] {
            journal.note("levelling");
            levellingSawMatting = journal.waitFor("matting");
        };
        {
            CaptureWarmUp warmUp(std::move(steps));
            warmUp.start(cv::Size(1280, 720));
            QVERIFY(journal.waitFor("checks"));
        }
        QVERIFY(mattingSawLevelling);
        QVERIFY(levellingSawMatting);
    }

    void stepsComeInTheOrderACaptureNeedsThem() {
        Journal journal;
        {
            CaptureWarmUp warmUp(noted(journal));
            warmUp.start(cv::Size(1280, 720));
            warmUp.start(cv::Size(640, 480));  // once only
            QVERIFY(journal.waitFor("checks"));
            QVERIFY(journal.waitFor("matting 560x720"));  // at the staged size of the 7:9 cut
            QTest::qWait(100);
            QCOMPARE(journal.besides("checks"), (QStringList{"levelling", "colour tables", "checks"}));
            QCOMPARE(journal.besides("matting 560x720"), QStringList{"matting 560x720"});
            warmUp.captureIdle();
            QVERIFY(journal.waitFor("text"));
        }
        QCOMPARE(journal.besides("checks"),
                 (QStringList{"levelling", "colour tables", "checks", "fallback", "text"}));
    }
};

QTEST_GUILESS_MAIN(TestCaptureWarmUp)
#include "tst_capture_warm_up.moc"
