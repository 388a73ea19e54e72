#pragma once
// The capture screen's state, without any widget: the coordinator of the camera session, the
// review hand-off with its evaluation, and the capture sequence, and the owner of the
// observable values the view shows. Lives on the UI thread for as long as the screen;
// everything here runs on that thread.
//
// Observable values are properties with a change signal; each view piece listens only to the
// ones it shows.
#include <QImage>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "models/detected_face.h"
#include "models/student.h"
#include "camera/camera_frame.h"
#include "camera/camera_session.h"
#include "pages/capture/state/capture_publisher.h"
#include "pages/capture/state/capture_sequence.h"
#include "pages/capture/state/capture_values.h"
#include "pages/capture/state/frame_reviewer.h"
#include "pages/capture/state/next_screens.h"
#include "pages/capture/state/review_handoff.h"
#include "camera/camera.h"

namespace quorvel {

class CaptureModels;
class CaptureWarmUp;
class MattingService;
class RosterOcrService;
class UpdateService;

// The services of the station the capture screen runs on; the station's root owns them and
// they outlive the screen.
struct CaptureServices {
    StorageService& storage;
    RosterService& roster;
    TtsService& tts;
    FrameReviewer& reviewer;  // the detection worker
    MattingService& matting;
    CaptureModels& models;
    CaptureWarmUp& warmUp;
    RosterOcrService& rosterOcr;
    UpdateService& update;
};

// What the state talks to; station() gives the station's own. The photo folder is the
// storage's: the thumbnails show what the captures save.
struct CaptureEnvironment {
    CameraOpener openCamera;
    FrameReviewer* reviewer = nullptr;
    PhotoPipeline process;
    std::function<qint64()> nowMicros;  // local wall clock, microseconds since the epoch
    StorageService* storage = nullptr;
    RosterService* roster = nullptr;
    TtsService* tts = nullptr;
    RosterOcrService* rosterOcr = nullptr;  // reads the paper class lists of the roster screen
    UpdateService* update = nullptr;        // the automatic update check; none: no check
    CameraTimings cameraTimings;  // how patient the camera's thread is (tests shorten it)
    PreviewSide previewSide = PreviewSide::AsCamera;  // the station's: the mirrored-preview setting
    // Called once, right after the first preview is shown, with the camera's frame size:
    // starts loading what the first capture needs, never waiting for it. May be empty.
    std::function<void(cv::Size frame)> warmUp;
    // Called on each detector answer that leaves no capture to come soon (an empty seat, or
    // a photographed student who has yet to leave): loading that would slow a capture may
    // run now. May be empty.
    std::function<void()> captureIdle;

    static CaptureEnvironment station(const CaptureServices& services);
};

class DesktopCapturePageState : public QObject, public CapturePublisher {
    Q_OBJECT
public:
    explicit DesktopCapturePageState(CaptureEnvironment environment, QObject* parent = nullptr);
    ~DesktopCapturePageState() override;

    // Observable values.
    const QImage& preview() const { return m_preview; }
    const UiState& ui() const override { return m_ui; }
    const Stats& stats() const { return m_stats; }
    const StudentPtr& subject() const { return m_subject; }
    const std::optional<DetectedFace>& face() const { return m_face; }
    const QStringList& thumbs() const { return m_thumbs; }
    const std::optional<QString>& viewing() const { return m_viewing; }
    void setViewing(std::optional<QString> path);

    const QList<int>& devices() const { return m_camera.devices(); }
    bool batch() const { return m_sequence.batch(); }
    int passCount() const { return m_review.passCount(); }
    bool reviewBusy() const { return m_review.busy(); }
    bool disposed() const override { return m_disposed; }
    // Whether the voice calls can be heard, as far as the station can tell (speechChanged).
    bool speechAvailable() const;
    // How the live view shows the camera's picture (and its face); the reasons' left and
    // right follow it.
    PreviewSide previewSide() const { return m_env.previewSide; }

    // Screen created: registers the detector's handlers and starts the camera. "准备中…" shows
    // until the first detector answer.
    void initState();
    // Screen torn down: the loop stops, late answers are dropped, speech stops.
    void dispose();

    void switchDevice() { m_camera.switchDevice(); }

    // Roster mode: the chosen student (batch: called by voice, then every unphotographed one
    // in turn, of `batchClass` only when it names a class), or back to free mode. A choice made
    // while a capture runs is taken up when it has finished.
    void chooseStudent(StudentPtr student, bool batch, QString batchClass = QString()) {
        m_sequence.chooseStudent(std::move(student), batch, std::move(batchClass));
    }
    void clearStudent() { m_sequence.clearStudent(); }
    // The side panel's mode actions. Free mode: only while a student is current and no
    // capture runs; silences a call still being spoken. A student from the roster screen, also
    // one chosen while a capture ran underneath: as chooseStudent.
    void switchToFree();
    void chooseFromRoster(StudentPtr student, bool batch, QString batchClass = QString());

    // The side panel's view of what the screen runs on: the camera session (whose frames the
    // image picker shows), the roster, the photo folder, and what the screens it opens run on.
    CameraSession& camera() { return m_camera; }
    QList<StudentPtr> rosterStudents() const;
    // What the operator must be told about the roster's last load; empty without a roster.
    QStringList rosterDamageNotices() const;
    const QString& photoFolder() const;
    const NextScreens& nextScreens() const { return m_next; }

    // The viewer's actions. deletePhoto moves the photo into the photo folder's "已删除"
    // (it is never deleted), clears the photoLabel of the roster students it was theirs,
    // closes the viewer on it and lists the folder again. Throws std::runtime_error with the
    // operator's text when the photo cannot be moved (nothing changed then) or the roster
    // cannot be saved (the photo is moved).
    QCoro::Task<> deletePhoto(QString path);
    // The roster student the photo at `path` belongs to, or null.
    StudentPtr studentOfPhoto(const QString& path) const;
    // That student becomes current again to be photographed anew (not as a batch); the viewer
    // closes. Nothing happens while a capture runs.
    void retake(StudentPtr student);

    // One frame of the loop, prepared on the camera's thread: its preview shown, its analysis
    // image offered to the detector. Public so that the frame-loop benchmark measures exactly
    // what the loop does on the UI thread.
    void processFrame(const CameraFrame& frame);

    // A detector answer: judged, then the capture trigger, unless the frame's face checks
    // follow. Installed as the reviewer's handler.
    QCoro::Task<> onReview(std::vector<DetectedFace> faces, double brightness, double sharpness,
                           int ms, bool checksFollow = false);
    // The face checks that follow such an answer: its judgement finished, then the trigger.
    QCoro::Task<> onChecks(LiveChecks checks, int ms);
    void onReviewError(const QString& message) { m_review.fail(message); }

    // The guide overlay's colour for a state.
    static QRgb guideColor(const UiState& state);
    // "20250314_093012" for that local time.
    static QString timeStamp(const QDateTime& time) { return CaptureSequence::timeStamp(time); }

    QCoro::Task<> refreshTotal() override;

signals:
    void previewChanged();
    void uiChanged();
    void statsChanged();
    void subjectChanged();
    void faceChanged();
    void thumbsChanged();
    void viewingChanged();
    void speechChanged();
    void devicesChanged();  // probing found the cameras; the view may show the switch button
    // A capture has written its ID photo to `path` (the view shows it for a moment).
    void photoSaved(const QString& path);

private:
    void setUi(const UiState& state) override;
    void setStatus(const QString& text) override;
    void setFace(std::optional<DetectedFace> face) override;
    void setSubject(StudentPtr student) override;
    void announceSaved(const QString& path) override { emit photoSaved(path); }
    void pushStats() override;
    void onCameraStatus(const QString& status);

    CaptureEnvironment m_env;
    CameraSession m_camera;
    ReviewHandoff m_review;
    CaptureSequence m_sequence;
    NextScreens m_next;

    QImage m_preview;
    UiState m_ui = UiState::initial();
    Stats m_stats;
    StudentPtr m_subject;
    std::optional<DetectedFace> m_face;
    QStringList m_thumbs;
    std::optional<QString> m_viewing;
    int m_previewWidth = 0;
    int m_previewHeight = 0;
    int m_folderCount = 0;
    QString m_cameraStatus;  // the camera's latest complaint, empty while frames flow
    bool m_warmUpStarted = false;
    bool m_disposed = false;
};

}  // namespace quorvel
