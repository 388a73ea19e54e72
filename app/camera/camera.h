#pragma once
// Cameras for the capture screen: an OpenCV VideoCapture behind a small interface, so that
// tests can hand the screen fake devices. UI thread only; a read blocks until the next frame.
#include <functional>
#include <memory>
#include <opencv2/core.hpp>

namespace quorvel {

class Camera {
public:
    virtual ~Camera() = default;
    virtual bool isOpened() const = 0;
    // Reads the next frame into `frame`; false when none came (unplugged, no frame yet).
    virtual bool read(cv::Mat& frame) = 0;
};

// How a camera is opened: `configured` asks for MJPG at 1280 × 720 with a one-frame buffer
// (the station's own camera); otherwise it is a plain open, used to probe for devices.
using CameraOpener = std::function<std::unique_ptr<Camera>(int index, bool configured)>;

// The real opener. When QUORVEL_CAMERA is set it replaces camera 0: an integer is a device
// index, anything else a path or address that VideoCapture opens. A file plays like a
// camera: one frame per frame time of the file, starting over at its end.
std::unique_ptr<Camera> openCamera(int index, bool configured);

}  // namespace quorvel
