#pragma once
// The detector as the capture screen sees it: frames go in without waiting, answers come back
// later on the UI thread through the handlers. The station's own is the detection worker;
// tests hand in a fake.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "compliance/face_checks.h"
#include "models/detected_face.h"

namespace quorvel {

class ScrfdService;

class FrameReviewer {
public:
    using OnReview = std::function<void(const std::vector<DetectedFace>& faces, double brightness,
                                        double sharpness, int ms, const std::optional<LiveChecks>& checks)>;
    using OnReviewError = std::function<void(const QString& message)>;

    virtual ~FrameReviewer() = default;
    // Empty handlers drop the answers that still arrive.
    virtual void setHandlers(OnReview onReview, OnReviewError onReviewError) = 0;
    // B, G, R bytes, rows packed, width × height × 3 of them. Exactly one handler is called
    // later for each frame.
    virtual void review(QByteArray bytes, int width, int height) = 0;
};

// The station's detection worker behind this interface.
class ScrfdReviewer : public FrameReviewer {
public:
    explicit ScrfdReviewer(ScrfdService& service) : m_service(service) {}
    void setHandlers(OnReview onReview, OnReviewError onReviewError) override;
    void review(QByteArray bytes, int width, int height) override;

private:
    ScrfdService& m_service;
};

}  // namespace quorvel
