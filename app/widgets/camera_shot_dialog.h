#pragma once
// The image picker's camera: the live picture of the capture screen's camera session and a
// "拍照" button that takes the next full-resolution frame the session reads; "取消" or Escape
// closes it without a frame (a click beside it does not, so a stray one keeps the framing).
// UI thread only.
#include <qcoro/qcorotask.h>
#include <QImage>
#include <QPointer>
#include <opencv2/core.hpp>
#include <optional>

#include "camera/camera_session.h"
#include "widgets/modal_overlay.h"

class QLabel;
class QPushButton;

namespace quorvel {

class CameraShotDialog : public ModalOverlay {
    Q_OBJECT
public:
    CameraShotDialog(CameraSession* camera, QWidget* anchor);

    // Opens the dialog and waits: the frame taken (BGR, full resolution), or nothing when
    // the operator cancelled. The dialog deletes itself.
    QCoro::Task<std::optional<cv::Mat>> shoot();

private:
    void onFrame(const CameraFrame& camera);

    QPointer<CameraSession> m_camera;
    QLabel* m_view;
    QPushButton* m_shoot;
    bool m_shotRequested = false;
    std::optional<cv::Mat> m_shot;
};

}  // namespace quorvel
