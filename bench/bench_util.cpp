/*
 * Supplies benchmarks with statistics, Linux memory readings, synthetic camera input and a working
 * capture page. Camera input takes two forms: a video file named in an environment variable, or a
 * CameraOpener that replays JPEG frames; StationScreen accepts either and builds the page on it.
 * CaptureTimes then collects durations from the page's state signal, and report condenses such
 * samples into one line of JSON on standard output.
 */
#include "bench_util.h"

#include "pages/capture/state/desktop_capture_page_state.h"
#include "pages/capture/view/desktop_capture_page.h"
#include "portrait_video.h"
#include "station/station_services.h"
#include "storage/storage_service.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>
#include <QTimer>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace quorvel::bench {

double percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Nearest rank, without interpolation: 10 samples at p = 0.9 give rank 9, the second largest,
    // and 4 samples at 0.5 give the lower of the middle two. The clamp lifts rank 0, from p = 0,
    // to the smallest sample.
    const size_t rank = size_t(std::ceil(p * double(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

void report(const QString& name, const std::vector<double>& samples, const QString& unit,
            int threads, const QString& input, const QJsonObject& extra) {
    // Starting from extra means the standard fields below win over keys of the same name.
    QJsonObject line = extra;
    line.insert("name", name);
    line.insert("median", percentile(samples, 0.5));
    line.insert("p90", percentile(samples, 0.9));
    line.insert("unit", unit);
    line.insert("threads", threads);
    line.insert("input", input);
    line.insert("samples", int(samples.size()));
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    // Output to a pipe is buffered in blocks; flushing hands over each result as soon as it is
    // measured.
    std::fflush(stdout);
}

double peakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes.
    return double(usage.ru_maxrss) / 1024.0;
}

namespace {
// A "VmRSS:   1234 kB" line of /proc/self/status, in megabytes.
double statusMb(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
}  // namespace

double residentMb() { return statusMb("VmRSS:"); }
double peakResidentMb() { return statusMb("VmHWM:"); }

void resetPeakResident() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");  // resets the peak resident set size to the current one
}

bool usePortraitVideoCamera(const QString& folder, cv::Size frameSize) {
    const QString video = folder + QStringLiteral("/camera.avi");
    if (!test::writePortraitVideo(video, QStringLiteral(QUORVEL_TESTDATA "/portrait_uniform.jpg"), {{true, 3}}, 30,
                                  300, frameSize)) {
        std::fprintf(stderr, "cannot write the test video\n");
        return false;
    }
    qputenv("QUORVEL_CAMERA", video.toUtf8());
    return true;
}

void prepareStationProcess() {
    // Qt reads this variable when the application object is created, so this function has to run
    // before that. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A loopback address, so requests to this URL stay on the machine.
    qputenv("QUORVEL_UPDATE_URL", "https://127.0.0.1:9");
}

namespace {

// Replays JPEG frames from memory in a loop at 30 a second, decoding inside read so that the
// reader bears that cost. An empty list stands for a camera that did not open; read must not be
// called on it, since it takes the index modulo the number of frames.
class MjpegCamera : public Camera {
public:
    explicit MjpegCamera(std::vector<std::vector<uchar>> frames) : m_frames(std::move(frames)) {}
    bool isOpened() const override { return !m_frames.empty(); }
    bool read(cv::Mat& frame) override {
        using Clock = std::chrono::steady_clock;
        const auto now = Clock::now();
        // The default time point marks the first read, which returns without waiting and starts
        // the schedule.
        if (m_due == Clock::time_point{})
            m_due = now;
        // A camera delivers at its own pace: a late reader gets the frame due now.
        std::this_thread::sleep_until(m_due);
        // Slots already past are dropped, not made up in a burst: with a frame due at 0 ms but
        // read at 70 ms, the next is due at about 100 ms.
        while (m_due <= Clock::now())
            m_due += std::chrono::microseconds(1'000'000 / 30);
        frame = cv::imdecode(m_frames[m_next++ % m_frames.size()], cv::IMREAD_COLOR);
        return !frame.empty();
    }

private:
    std::vector<std::vector<uchar>> m_frames;
    size_t m_next = 0;
    std::chrono::steady_clock::time_point m_due{};
};

}  // namespace

CameraOpener emptySeatMjpegCamera() {
    const cv::Mat backdrop = test::emptySeatBackdrop({1280, 720});
    auto frames = std::make_shared<std::vector<std::vector<uchar>>>();
    // The fixed seed gives each run the same noise.
    cv::RNG random(34);
    for (int i = 0; i < 30; ++i) {
        cv::Mat noise(backdrop.size(), CV_16SC3), noisy;
        random.fill(noise, cv::RNG::NORMAL, 0, 3);
        // Summed in signed 16 bits because the noise is often negative; the conversion to 8 bits
        // then saturates, so 254 + 5 becomes 255.
        cv::add(noise, backdrop, noise, cv::noArray(), CV_16SC3);
        noise.convertTo(noisy, CV_8UC3);
        frames->emplace_back();
        cv::imencode(".jpg", noisy, frames->back(), {cv::IMWRITE_JPEG_QUALITY, 90});
    }
    // The captured shared_ptr keeps the frames alive for as long as the opener exists, while each
    // camera gets its own copy. An index other than 0 yields a camera that reports itself as not
    // open.
    return [frames](int index, bool) -> std::unique_ptr<Camera> {
        return std::make_unique<MjpegCamera>(index == 0 ? *frames : std::vector<std::vector<uchar>>{});
    };
}

StationScreen::StationScreen(const QString& folder, const std::vector<std::pair<bool, double>>& scenes,
                             CameraOpener camera) {
    // If the video cannot be written, construction ends early without a page. state() dereferences
    // m_page, so it may be used only once m_ready is set.
    if (!camera) {
        const QString video = folder + QStringLiteral("/camera.avi");
        if (!test::writePortraitVideo(video, QStringLiteral(QUORVEL_TESTDATA "/portrait_uniform.jpg"), scenes)) {
            std::fprintf(stderr, "cannot write the test video\n");
            return;
        }
        qputenv("QUORVEL_CAMERA", video.toUtf8());
    }
    m_storage = std::make_unique<StorageService>(folder + QStringLiteral("/photos"));
    m_services = std::make_unique<StationServices>();
    CaptureEnvironment env = m_services->captureEnvironment();
    if (camera)
        env.openCamera = std::move(camera);
    // A bare pointer: m_storage stays the owner and has to live as long as the page uses it.
    env.storage = m_storage.get();
    m_page = std::make_unique<DesktopCapturePage>(env, m_services->windows(), m_services->thumbs());
    m_page->resize(1280, 800);
    m_page->show();
    m_ready = true;
}

// Defined here because destroying the unique_ptr members needs their complete types.
StationScreen::~StationScreen() = default;

DesktopCapturePageState& StationScreen::state() { return m_page->state(); }

cv::Mat portraitFrame(cv::Size size, bool noiseBehind) {
    const cv::Mat photo = cv::imread(QUORVEL_TESTDATA "/portrait_uniform.jpg");
    if (photo.empty())
        return {};
    cv::Mat frame(size, CV_8UC3, cv::Scalar::all(170));
    if (noiseBehind)
        cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::Mat scaled;
    // The portrait takes 17/18 of the height and stands on the bottom edge: in a frame 720 high it
    // is 680 rows tall with 40 rows of background above. Its scaled width must fit the frame, or
    // OpenCV rejects the rectangle.
    const double scale = size.height * 17.0 / 18.0 / photo.rows;
    cv::resize(photo, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    scaled.copyTo(frame(cv::Rect((size.width - scaled.cols) / 2, size.height - scaled.rows, scaled.cols, scaled.rows)));
    return frame;
}

std::optional<cv::Size> parseFrameSize(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    bool wide = false, high = false;
    const int width = parts.size() == 2 ? parts[0].toInt(&wide) : 0;
    const int height = parts.size() == 2 ? parts[1].toInt(&high) : 0;
    // Accepts "1280x720"; "1280", "1280x" and "8x720" give nullopt.
    if (!wide || !high || width < 16 || height < 16 || width > 8192 || height > 8192)
        return std::nullopt;
    return cv::Size(width, height);
}

int benchSeconds(int fallback) {
    // An unset or non-numeric variable reads as 0 and so selects the fallback.
    const int seconds = qEnvironmentVariableIntValue("QUORVEL_BENCH_SECONDS");
    return seconds > 0 ? seconds : fallback;
}

void processEventsFor(int ms) {
    // A local event loop keeps timers, queued calls and painting going, which a sleep would block.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

CaptureTimes::CaptureTimes(DesktopCapturePageState& state) {
    // Times the span between two edges of ui.processing: its rise starts the clock and its fall
    // stops it. The sample, in milliseconds, is kept only if the capture ended in waitLeave
    // without a save error, so failed captures do not distort the figures.
    m_connection = QObject::connect(&state, &DesktopCapturePageState::uiChanged, [this, &state] {
        const UiState& ui = state.ui();
        if (!m_capturing && ui.processing) {
            m_capturing = true;
            m_sinceTrigger.start();
        } else if (m_capturing && !ui.processing) {
            m_capturing = false;
            if (ui.waitLeave && ui.saveError.isEmpty())
                m_samples.push_back(double(m_sinceTrigger.nsecsElapsed()) / 1e6);
        }
    });
}

// The lambda captures this, so the connection must not outlive the object while the state can
// still emit.
CaptureTimes::~CaptureTimes() { QObject::disconnect(m_connection); }

}  // namespace quorvel::bench
