#pragma once
// Helpers shared by the benchmarks: percentiles of a sample and the JSON line they print.
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMetaObject>
#include <QString>
#include <opencv2/core.hpp>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "camera/camera.h"
#include "pages/capture/state/review_handoff.h"

namespace quorvel {
class DesktopCapturePage;
class DesktopCapturePageState;
class StationServices;
class StorageService;
}

namespace quorvel::bench {

// Seconds of an empty seat between two students in a camera video: long enough for the
// station to count the seat empty and take the next student.
inline constexpr double kEmptySeatSeconds = ReviewHandoff::kLeaveSpanMs / 1000.0 + 0.5;

double percentile(std::vector<double> samples, double p);  // p in [0, 1], nearest rank

// {"name":…,"median":…,"p90":…,"unit":…,"threads":…,"input":…} plus `extra`, one line.
void report(const QString& name, const std::vector<double>& samples, const QString& unit,
            int threads, const QString& input, const QJsonObject& extra = {});

// Peak resident memory of this process in megabytes.
double peakMemoryMb();

// Resident memory now, and the peak since the last resetPeakResident(), in megabytes (Linux;
// 0 where /proc is missing).
double residentMb();
double peakResidentMb();
void resetPeakResident();

// Makes camera 0 a 30 fps video of the test portrait (too far away to be captured) written
// into `folder` (QUORVEL_CAMERA), `frameSize` pixels. False, with a message on stderr, when the
// video cannot be written.
bool usePortraitVideoCamera(const QString& folder, cv::Size frameSize = {1280, 720});

// For a StationScreen, before the QApplication is made: the offscreen platform unless one is
// named, and an update address on a closed port, so that the start-up check ends at once.
void prepareStationProcess();

// What a USB camera hands the station with nobody seated: 1280 × 720 MJPEG frames at 30 fps
// of the empty backdrop, each with a sensor's noise of its own (σ 3 grey levels; 30 frames in
// turn), JPEG quality 90, decoded at each read with imdecode as OpenCV's V4L2 back-end decodes
// an MJPEG camera's frames. Camera 0 only, the other devices absent. kMjpegCameraSource says
// so in a benchmark's output.
CameraOpener emptySeatMjpegCamera();
inline const QString kMjpegCameraSource =
    QStringLiteral("USB camera as V4L2 delivers it: 1280x720 MJPEG q90 30 fps, sensor noise, decoded by imdecode");

// The capture screen as the operator has it, shown 1280 × 800, saving into `folder`, camera 0
// a 30 fps 1280 × 720 video written there of `scenes` (seconds of the student sitting at the
// right distance, true, or of the empty seat, false; it loops), or `camera` when one is given.
// ready() is false, with a message on stderr, when the video cannot be written.
class StationScreen {
public:
    StationScreen(const QString& folder, const std::vector<std::pair<bool, double>>& scenes,
                  CameraOpener camera = {});
    ~StationScreen();
    StationScreen(const StationScreen&) = delete;
    StationScreen& operator=(const StationScreen&) = delete;

    bool ready() const { return m_ready; }
    DesktopCapturePageState& state();

private:
    bool m_ready = false;
    std::unique_ptr<StorageService> m_storage;
    std::unique_ptr<StationServices> m_services;  // before the page, which uses them
    std::unique_ptr<DesktopCapturePage> m_page;
};

// A camera frame of `size` with the test portrait standing on its bottom edge in the middle,
// 17/18 of the frame's height (a student at the right distance), in front of random noise
// (`noiseBehind`: the costliest case for scaling and JPEG) or of a plain grey wall. Empty when
// the portrait cannot be read.
cv::Mat portraitFrame(cv::Size size, bool noiseBehind);

// "1920x1080" as a size; none for anything else.
std::optional<cv::Size> parseFrameSize(const QString& text);

// Handles the events that come within `ms` milliseconds, sleeping while none is pending. (A
// loop around processEvents with a time limit keeps a core busy: that returns at once when no
// event is pending, and the benchmark would take one of the two cores from the station.)
void processEventsFor(int ms);

// QUORVEL_BENCH_SECONDS when it is a positive number, otherwise `fallback`.
int benchSeconds(int fallback);

// Milliseconds from each capture's trigger (processing starts) to its photo being saved (the
// wait for the seat to empty that follows), gathered while `state` runs. A failed save is not
// counted.
class CaptureTimes {
public:
    explicit CaptureTimes(DesktopCapturePageState& state);
    ~CaptureTimes();
    CaptureTimes(const CaptureTimes&) = delete;
    CaptureTimes& operator=(const CaptureTimes&) = delete;

    const std::vector<double>& samples() const { return m_samples; }

private:
    QMetaObject::Connection m_connection;
    std::vector<double> m_samples;
    QElapsedTimer m_sinceTrigger;
    bool m_capturing = false;
};

}  // namespace quorvel::bench
