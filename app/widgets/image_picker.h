#pragma once
// The image picker of the roster screens: one image from the photo library (a file dialog
// filtered to images) or from the station's camera (a dialog with its live picture and a
// "拍照" button). Either way the image is handed over as a temporary JPEG at most 1920 pixels
// wide (imaging/picked_image.h); cancelling gives nothing. UI thread only.
//
// The station has one camera with one owner, the capture screen's camera session: the camera
// dialog shows the frames that session reads and never opens the device itself.
#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <optional>

#include "camera/camera_session.h"

class QWidget;

namespace quorvel {

enum class ImageSource { Camera, PhotoLibrary };

class ImagePicker {
public:
    // camera: the running session whose frames the camera dialog shows; null when there is
    // none (the dialog then says so).
    explicit ImagePicker(CameraSession* camera = nullptr) : m_camera(camera) {}

    // The picked image's path, or nothing when the operator cancelled. Throws
    // std::runtime_error with an operator-facing text when the image cannot be used.
    QCoro::Task<std::optional<QString>> pick(ImageSource source, QWidget* parent) const;

private:
    QPointer<CameraSession> m_camera;
};

}  // namespace quorvel
