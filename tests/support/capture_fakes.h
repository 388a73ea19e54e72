#pragma once
// Fakes at the edges of the capture screen's state: cameras, the detector, the clock and the
// photo processing, plus builders for detector answers.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <opencv2/core.hpp>
#include <vector>

#include "models/detected_face.h"
#include "pages/capture/state/desktop_capture_page_state.h"

namespace quorvel::test {

using Flag = std::shared_ptr<std::atomic<bool>>;

// A camera that delivers copies of one frame at about 100 frames a second, nothing once
// unplugged, and throws as a broken driver does once failing. Used on the camera's thread.
class FakeCamera : public Camera {
public:
    FakeCamera(cv::Mat frame, bool opened, Flag unplugged, Flag failing, Flag stalling)
        : m_frame(std::move(frame)),
          m_opened(opened),
          m_unplugged(std::move(unplugged)),
          m_failing(std::move(failing)),
          m_stalling(std::move(stalling)) {}
    bool isOpened() const override { return m_opened; }
    bool read(cv::Mat& frame) override {
        // A stalled driver: the read blocks for 3 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(*m_stalling ? 3000 : 10));
        if (*m_failing)
            throw cv::Exception(cv::Error::StsError, "camera driver failed", "read", __FILE__, __LINE__);
        if (!m_opened || *m_unplugged)
            return false;
        m_frame.copyTo(frame);
        return true;
    }

private:
    cv::Mat m_frame;
    bool m_opened;
    Flag m_unplugged;
    Flag m_failing;
    Flag m_stalling;
};

// Devices that exist at the given indices; every open is recorded. Opened on the camera's
// thread: set `present` and `frame` before the state starts; the flags may change any time.
struct FakeDevices {
    QSet<int> present;
    cv::Mat frame = cv::Mat(720, 1280, CV_8UC3, cv::Scalar(90, 120, 150));
    Flag unplugged = std::make_shared<std::atomic<bool>>(false);
    Flag failing = std::make_shared<std::atomic<bool>>(false);
    Flag stalling = std::make_shared<std::atomic<bool>>(false);

    // (index, configured) of every open so far.
    QList<QPair<int, bool>> opens() const {
        const std::lock_guard lock(m_mutex);
        return m_opens;
    }
    void clearOpens() {
        const std::lock_guard lock(m_mutex);
        m_opens.clear();
    }
    // A device plugged in while the state runs.
    void plugIn(int index) {
        const std::lock_guard lock(m_mutex);
        present.insert(index);
    }

    CameraOpener opener() {
        return [this](int index, bool configured) -> std::unique_ptr<Camera> {
            const std::lock_guard lock(m_mutex);
            m_opens.append({index, configured});
            return std::make_unique<FakeCamera>(frame, present.contains(index), unplugged, failing, stalling);
        };
    }

private:
    mutable std::mutex m_mutex;
    QList<QPair<int, bool>> m_opens;
};

// Records the frames handed to the detector; answers only when the test says so.
class FakeReviewer : public FrameReviewer {
public:
    void setHandlers(Handlers handlers) override {
        onReview = std::move(handlers.review);
        onChecks = std::move(handlers.checks);
        onReviewError = std::move(handlers.error);
    }
    void review(QByteArray bytes, int width, int height) override {
        frames.append({width, height});
        lastBytes = std::move(bytes);
    }
    OnReview onReview;
    OnChecks onChecks;
    OnReviewError onReviewError;
    QList<QPair<int, int>> frames;
    QByteArray lastBytes;
};

// A face that passes every framing rule in a W × H image: centred, 30 % of the width, level
// eyes, nose midway.
inline DetectedFace passingFace(int width, int height) {
    DetectedFace f;
    f.w = 0.3 * width;
    f.h = 0.36 * height;
    f.x = (width - f.w) / 2;
    f.y = height / 2.0 - f.h / 2;
    f.score = 0.9;
    const double eyeY = f.y + 0.4 * f.h;
    f.landmarks = {QPointF(f.x + 0.3 * f.w, eyeY), QPointF(f.x + 0.7 * f.w, eyeY),
                   QPointF(f.x + 0.5 * f.w, eyeY + 0.2 * f.h), QPointF(f.x + 0.35 * f.w, f.y + 0.8 * f.h),
                   QPointF(f.x + 0.65 * f.w, f.y + 0.8 * f.h)};
    return f;
}

}  // namespace quorvel::test
