#pragma once
// The capture screen's camera: which device is used, probing for the others, the frame loop
// and its frame rate. Owns the open camera; UI thread only.
//
// The loop runs one iteration per event-loop turn, so other UI work (answers, painting, the
// capture sequence's awaits) runs between two frames; its pace is set by the camera's read.
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <qcoro/qcorotask.h>

#include "platform/camera.h"

namespace quorvel {

class CameraSession : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;  // microseconds

    CameraSession(CameraOpener openCamera, Clock nowMicros, QObject* parent = nullptr);
    ~CameraSession() override;

    // Opens camera 0 (configured) or else the first of 1…4 that a probe finds, and starts the
    // loop; with camera 0 open the other devices are probed afterwards, one per event-loop
    // turn. Emits failed() when no camera is found or opening throws.
    QCoro::Task<> start();
    // The next device of the list; nothing with one device or none.
    void switchDevice();
    // The loop stops and the camera is released. Final.
    void stop();
    bool disposed() const { return m_stopped; }

    const QList<int>& devices() const { return m_devices; }
    // A fresh full-resolution frame for a capture (up to three reads); empty when the camera
    // is gone or delivers nothing. Throws what the camera's read throws.
    cv::Mat grab();

    int frameWidth() const { return m_frameWidth; }
    int frameHeight() const { return m_frameHeight; }
    double fps() const { return m_fps; }

signals:
    // A frame of the loop. The frame belongs to the session: copy what must outlive the call.
    void frameRead(const cv::Mat& frame);
    void devicesChanged();  // probing found the cameras
    void deviceOpened();    // another device was opened: what was judged on the old one goes
    void failed(const QString& status);
    void fpsChanged();      // about once a second while frames arrive

private:
    bool probe(int index) const;
    void openDevice(int index);
    QCoro::Task<> probeExtraDevices();
    void scheduleLoop(int delayMs);
    void loopIteration();
    void tickFps(int width, int height);

    CameraOpener m_openCamera;
    Clock m_nowMicros;
    std::unique_ptr<Camera> m_camera;
    QList<int> m_devices;
    int m_deviceIndex = 0;
    bool m_stopped = false;
    bool m_loopRunning = false;
    bool m_firstFrameLogged = false;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_frameCount = 0;
    double m_fps = 0;
    qint64 m_fpsSince = 0;
};

}  // namespace quorvel
