#pragma once
// The auto-capture sequence of the capture screen: the trigger after two passing answers, a
// newest full-resolution frame, its 7:9 crop, processing, saving, and in roster mode
// the marking, the voice prompts and the batch's walk through the roster. Holds who is being
// photographed. UI thread only; every step that waits checks afterwards that the screen has
// not been torn down.
#include <QObject>
#include <functional>
#include <optional>

#include "models/face_box.h"
#include "models/photo_stage.h"
#include "models/student.h"
#include "pages/capture/state/capture_publisher.h"
#include "photo/capture_frame.h"
#include "photo/stage_preparation.h"
#include "storage/storage_service.h"

namespace quorvel {

class CameraSession;
class ReviewHandoff;
class RosterService;
class TtsService;

// Processing of one captured frame (its crop and face): levelling, staging and rendering,
// reporting its progress texts through `status` on the UI thread; the finished ID photo (its
// JPEG bytes and cut-out), or an exception with the operator-facing text.
using PhotoPipeline = std::function<QCoro::Task<RenderResult>(CapturedFrame captured, StatusCallback status)>;

class CaptureSequence : public QObject {
    Q_OBJECT
public:
    struct Services {
        PhotoPipeline process;
        StorageService* storage = nullptr;
        RosterService* roster = nullptr;
        TtsService* tts = nullptr;
        std::function<qint64()> nowMicros;  // local wall clock, microseconds since the epoch
    };

    CaptureSequence(Services services, CameraSession& camera, ReviewHandoff& review,
                    CapturePublisher& screen, QObject* parent = nullptr);

    // Starts the sequence after the second consecutive pass when no capture runs. The analysis
    // image was `previewWidth` pixels wide (the face box is scaled from it).
    QCoro::Task<> trigger(int previewWidth);

    // Roster mode: the chosen student (batch: called by voice, then every unphotographed one
    // in turn, of `batchClass` only when it names a class), or back to free mode. A choice made
    // while a capture runs is kept and taken up when the capture has finished ("已选择 003
    // 王伟，本张完成后开始" meanwhile). When the current student's record leaves the roster, the
    // station is back in free mode and says so.
    void chooseStudent(StudentPtr student, bool batch, QString batchClass = QString());
    void clearStudent();

    bool batch() const { return m_batch; }
    int shotCount() const { return m_shotCount; }
    bool disposed() const { return m_screen.disposed(); }

    // "20250314_093012" for that local time.
    static QString timeStamp(const QDateTime& time);

private:
    QCoro::Task<> autoCapture(int previewWidth);
    // The saved photo's path, or none when the folder refused it (said by failSave). The
    // photo's cut-out is kept beside it.
    QCoro::Task<std::optional<QString>> save(QString name, RenderResult idPhoto,
                                             StorageService::Existing existing);
    struct Choice {
        StudentPtr student;
        bool batch = false;
        QString batchClass;
    };

    void apply(Choice choice);
    void dropStudentIfGone();
    void publishWaiting(const QString& savedName);
    void publishIdle();
    void fail(const QString& error);
    void failSave(const QString& error);
    // One more photo saved at `path`: counted, announced, the folder listed again.
    void counted(const QString& path);

    Services m_services;
    CameraSession& m_camera;
    ReviewHandoff& m_review;
    CapturePublisher& m_screen;
    StudentPtr m_student;
    bool m_batch = false;
    QString m_batchClass;  // "" for the whole roster
    std::optional<Choice> m_pending;  // chosen while a capture ran
    int m_shotCount = 0;
};

}  // namespace quorvel
