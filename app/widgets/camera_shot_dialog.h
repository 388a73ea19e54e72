#pragma once
// The image picker's camera: the live picture of the capture screen's camera session and a
// "拍照" button that takes the next full-resolution frame the session reads. UI thread only.
#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <opencv2/core.hpp>
#include <optional>

#include "pages/capture/state/camera_session.h"

class QLabel;
class QPushButton;

namespace quorvel {

class CameraShotDialog : public QDialog {
    Q_OBJECT
public:
    CameraShotDialog(CameraSession* camera, QWidget* parent);

    // Opens the dialog and waits: the frame taken (BGR, full resolution), or nothing when
    // the operator cancelled. The dialog deletes itself.
    QCoro::Task<std::optional<cv::Mat>> shoot();

signals:
    void shotTaken(const cv::Mat& frame);  // right before the dialog closes with it

private:
    void onFrame(const cv::Mat& frame);

    QPointer<CameraSession> m_camera;
    QLabel* m_view;
    QPushButton* m_shoot;
    bool m_shotRequested = false;
};

}  // namespace quorvel
