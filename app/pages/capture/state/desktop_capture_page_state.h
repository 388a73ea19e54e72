#pragma once
// The capture screen's engine, without any widget: camera start-up and the frame loop, the
// review hand-off to the detector and the framing evaluation, the auto-capture sequence, and
// the observable values the view shows. Lives on the UI thread for as long as the screen;
// everything here runs on that thread, and every step that waits checks afterwards that the
// state has not been disposed.
//
// Observable values are properties with a change signal; each view piece listens only to the
// ones it shows.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "models/detected_face.h"
#include "models/face_box.h"
#include "models/student.h"
#include "pages/capture/state/capture_values.h"
#include "pages/capture/state/frame_reviewer.h"
#include "platform/camera.h"
#include "services/photo_processor.h"

namespace cv {
class Mat;
}

namespace quorvel {

// Processing of one captured photo: staging and rendering of the JPEG with its face box,
// reporting its progress texts through `status` on the UI thread; the finished ID photo's
// JPEG bytes, or an exception with the operator-facing text.
using StatusCallback = PhotoProcessor::StatusCallback;
using PhotoPipeline = std::function<QCoro::Task<QByteArray>(
    QByteArray jpeg, std::optional<FaceBox> box, StatusCallback status)>;

// What the state talks to; the defaults are the station's own.
struct CaptureEnvironment {
    CameraOpener openCamera;
    FrameReviewer* reviewer = nullptr;
    PhotoPipeline process;
    std::function<qint64()> nowMicros;  // local wall clock, microseconds since the epoch
    QString saveDir;                    // the photo folder

    static CaptureEnvironment station();
};

class DesktopCapturePageState : public QObject {
    Q_OBJECT
public:
    explicit DesktopCapturePageState(CaptureEnvironment environment = CaptureEnvironment::station(),
                                     QObject* parent = nullptr);
    ~DesktopCapturePageState() override;

    // Observable values.
    const QImage& preview() const { return m_preview; }
    const UiState& ui() const { return m_ui; }
    const Stats& stats() const { return m_stats; }
    const StudentPtr& subject() const { return m_subject; }
    const std::optional<DetectedFace>& face() const { return m_face; }
    const QStringList& thumbs() const { return m_thumbs; }
    const std::optional<QString>& viewing() const { return m_viewing; }
    void setViewing(std::optional<QString> path);

    const QList<int>& devices() const { return m_devices; }
    bool batch() const { return m_batch; }
    int passCount() const { return m_passCount; }
    bool reviewBusy() const { return m_reviewBusy; }

    // Screen created: registers the detector's handlers and starts the camera and the loop.
    void initState();
    // Screen torn down: the loop stops, late answers are dropped, speech stops.
    void dispose();

    // Cameras.
    QCoro::Task<> start();
    void switchDevice();

    // Roster mode: the chosen student (batch: call every unphotographed one in turn), or back
    // to free mode. Choosing does nothing while a capture runs.
    void chooseStudent(StudentPtr student, bool batch);
    void clearStudent();

    // One frame of the loop after its read: crop, scale, preview, hand-off. Public so that the
    // frame-loop benchmark measures exactly what the loop does.
    void processFrame(const cv::Mat& frame);

    // Detector answers (installed as the reviewer's handlers).
    QCoro::Task<> onReview(std::vector<DetectedFace> faces, double brightness, double sharpness,
                           int ms);
    void onReviewError(const QString& message);

    // The guide overlay's colour for a state.
    static QRgb guideColor(const UiState& state);
    // "20250314_093012" for that local time.
    static QString timeStamp(const QDateTime& time);

    QCoro::Task<> refreshTotal();

signals:
    void previewChanged();
    void uiChanged();
    void statsChanged();
    void subjectChanged();
    void faceChanged();
    void thumbsChanged();
    void viewingChanged();
    void devicesChanged();  // probing found the cameras; the view may show the switch button

private:
    bool probe(int index) const;
    void openDevice(int index);
    // The judged face goes and the pass count starts again.
    void forgetFace();
    QCoro::Task<> probeExtraDevices();
    void scheduleLoop(int delayMs);
    void loopIteration();
    void tickFps(int width, int height);
    void pushStats();
    void pushPreview(const cv::Mat& analysis);
    void handOff(const cv::Mat& analysis);
    QStringList evaluate(const std::vector<DetectedFace>& faces, int width, int height,
                         double brightness, double sharpness);
    void emitState(const UiState& state, const QStringList& reasons,
                   std::optional<bool> waitLeave = std::nullopt);
    void setUi(const UiState& state);
    void setStatus(const QString& text);
    void setFace(std::optional<DetectedFace> face);
    void setSubject(StudentPtr student);
    QCoro::Task<> captureTrigger();
    QCoro::Task<> autoCapture(int previewWidth);
    void publishWaiting(const QString& savedName);
    qint64 nowMicros() const { return m_env.nowMicros(); }

    CaptureEnvironment m_env;

    StudentPtr m_student;
    bool m_leavePending = false;
    bool m_batch = false;
    std::unique_ptr<Camera> m_capture;
    QList<int> m_devices;
    int m_deviceIndex = 0;

    QImage m_preview;
    UiState m_ui = UiState::initial();
    Stats m_stats;
    StudentPtr m_subject;
    std::optional<DetectedFace> m_face;
    QStringList m_thumbs;
    std::optional<QString> m_viewing;

    bool m_disposed = false;
    bool m_reviewBusy = false;
    bool m_firstFrameLogged = false;
    bool m_firstReviewLogged = false;
    bool m_loopRunning = false;
    int m_passCount = 0;
    qint64 m_lastReviewAt = 0;  // microseconds; the epoch until the first hand-off
    std::optional<DetectedFace> m_lastFace;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_previewWidth = 0;
    int m_previewHeight = 0;
    int m_frameCount = 0;
    int m_shotCount = 0;
    int m_folderCount = 0;
    double m_fps = 0;
    double m_reviewMs = 0;
    qint64 m_fpsSince = 0;
};

}  // namespace quorvel
