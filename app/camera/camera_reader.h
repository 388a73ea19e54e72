#pragma once
// The camera's own threads: one opens the device, reads frames as fast as the device
// delivers them, finds the cameras at start, keeps looking when there is none, and reopens a
// camera that stopped delivering; a second prepares the newest frame read for the UI thread
// (crop, analysis size, preview image: camera_frame.h) while the next one is read and
// decoded. Only the newest frame is kept at each step, so a read that blocks (a stalled
// driver, an unplugged device) never blocks the UI thread, and a large frame costs the UI
// thread no more than a small one.
//
// Everything the reader reports reaches the UI thread as a queued call on `context` (dropped
// once `context` is gone). The Camera objects are created, used and destroyed on the reader's
// thread only.
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>
#include <thread>

#include "camera/camera_frame.h"
#include "camera/camera.h"

namespace quorvel {

// How long the reader waits before it says so or tries again.
struct CameraTimings {
    // No frame for this long after frames came: the camera counts as gone and is reopened.
    std::chrono::milliseconds lostAfter{1000};
    std::chrono::milliseconds reopenEvery{1000};
    // Opened, but no frame at all for this long: the picture is missing.
    std::chrono::milliseconds silentAfter{5000};
    // No camera found: look again after this long.
    std::chrono::milliseconds searchEvery{2000};
    std::chrono::milliseconds failedReadWait{15};
};

// What the reader says about the camera; the texts are the operator's.
namespace camera_status {
inline const QString kNone = QStringLiteral("未检测到摄像头，请检查连接");
inline const QString kLost = QStringLiteral("摄像头断开，等待恢复…");
inline const QString kSilent = QStringLiteral("摄像头无画面，请检查连接");
inline const QString kInitFailed = QStringLiteral("摄像头初始化失败：");
}  // namespace camera_status

class CameraReader {
public:
    struct Callbacks {
        // A new newest frame is waiting in takeFrame(); called at most once until it is taken.
        std::function<void()> frameReady;
        // The cameras found at start (camera in use first when it is 0); once.
        std::function<void(QList<int> devices, bool fromZero)> devicesFound;
        // A device was opened (after a switch or a reopen).
        std::function<void(int index)> opened;
        // The camera's state in the operator's words; empty when frames flow again.
        std::function<void(QString status)> status;
    };

    CameraReader(CameraOpener openCamera, CameraTimings timings, QObject* context, Callbacks callbacks);
    // Stops and joins the thread: returns once a read that is under way has ended.
    ~CameraReader();
    CameraReader(const CameraReader&) = delete;
    CameraReader& operator=(const CameraReader&) = delete;

    // The newest frame (`full` empty when there is none); the next one is reported anew.
    CameraFrame takeFrame();
    // Makes `index` the camera in use (opened on the reader's thread).
    void use(int index);
    // The shape the previews of the frames prepared from now on are made for.
    void setPreviewShape(PreviewShape shape);
    // The text of the last read that threw, if the last read threw.
    std::optional<QString> lastError() const;

private:
    void run();
    void prepareFrames();
    bool findCameras();
    bool probe(int index);
    void open(int index);
    bool read();
    // Waits for `delay` or until told to stop or to switch; false when stopping.
    bool pause(std::chrono::milliseconds delay);
    void post(std::function<void()> call);
    void report(const QString& status);

    CameraOpener m_openCamera;
    CameraTimings m_timings;
    QObject* m_context;
    Callbacks m_callbacks;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::optional<int> m_wanted;  // a device to switch to
    std::condition_variable m_readWake;  // a frame was read, or stopping
    cv::Mat m_read;                      // the newest frame read, not yet prepared
    CameraFrame m_latest;                // the newest frame prepared
    PreviewShape m_previewShape;
    bool m_framePending = false;
    std::optional<QString> m_lastError;

    // Reader thread only.
    std::unique_ptr<Camera> m_camera;
    int m_index = 0;
    QString m_reported;
    QString m_loggedSearch;  // the boot-log line of the last search for camera 0
    int m_nextProbe = 5;  // extra devices still to probe while camera 0 streams
    QList<int> m_devices;
    std::thread m_preparer;  // started once everything above exists
    std::thread m_thread;    // last
};

}  // namespace quorvel
