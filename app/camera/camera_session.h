#pragma once
// The capture screen's camera as the UI thread sees it: which device is used, the cameras
// found, the newest frame of each read on the camera's own thread, already prepared there
// (older ones are dropped, one frame in flight), the frame rate, and the camera's state in the
// operator's words. The UI thread never blocks on the device.
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <qcoro/qcorotask.h>

#include "camera/camera_frame.h"
#include "camera/camera_reader.h"
#include "camera/camera.h"

namespace quorvel {

class CameraSession : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;  // microseconds

    CameraSession(CameraOpener openCamera, Clock nowMicros, CameraTimings timings = {},
                  QObject* parent = nullptr);
    ~CameraSession() override;

    // Starts the camera thread: camera 0 with the station's settings or else the first of 1…4
    // that a probe finds, looking again while there is none.
    void start();
    // The next device of the list; nothing with one device or none.
    void switchDevice();
    // The camera thread ends and the camera is released. Final.
    void stop();
    bool disposed() const { return m_stopped; }

    const QList<int>& devices() const { return m_devices; }
    // A full-resolution frame for a capture: the newest one the camera delivered, at once (the
    // detector's answer that sets off a capture is about an older one), or, when there is none
    // (none yet from this device, or the camera reported trouble since), the next one it
    // delivers. Empty when none comes within a second; throws the read's error text when the
    // camera's reads fail.
    QCoro::Task<cv::Mat> grab();

    int frameWidth() const { return m_frameWidth; }
    int frameHeight() const { return m_frameHeight; }
    double fps() const { return m_fps; }

signals:
    // A frame of the camera with its analysis image and preview, on the UI thread.
    void frameRead(const CameraFrame& frame);
    void devicesChanged();  // the cameras were found
    void deviceOpened();    // another device was opened: what was judged on the old one goes
    // The camera's state in the operator's words ("摄像头断开，等待恢复…"); empty once frames flow.
    void statusChanged(const QString& status);
    void fpsChanged();  // about once a second while frames arrive

private:
    void deliver();
    void tickFps(int width, int height);

    CameraOpener m_openCamera;
    Clock m_nowMicros;
    CameraTimings m_timings;
    std::unique_ptr<CameraReader> m_reader;
    QList<int> m_devices;
    int m_deviceIndex = 0;
    bool m_stopped = false;
    bool m_firstFrameLogged = false;
    cv::Mat m_lastFrame;      // the newest frame delivered (full resolution), for a capture
    quint64 m_delivered = 0;  // frames delivered so far
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_frameCount = 0;
    double m_fps = 0;
    qint64 m_fpsSince = 0;
};

}  // namespace quorvel
