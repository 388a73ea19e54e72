#pragma once
// The detector as the capture screen sees it: frames go in without waiting, answers come back
// later on the UI thread through the handlers. The station's own is the detection worker;
// tests hand in a fake.
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "compliance/face_checks.h"
#include "models/detected_face.h"

namespace quorvel {

class ScrfdService;

class FrameReviewer {
public:
    using OnReview = std::function<void(const std::vector<DetectedFace>& faces, double brightness,
                                        double sharpness, int ms, bool checksFollow)>;
    using OnChecks = std::function<void(const LiveChecks& checks, int ms)>;
    using OnReviewError = std::function<void(const QString& message)>;

    // Where the answers go. Empty handlers drop the answers that still arrive.
    struct Handlers {
        OnReview review;
        OnChecks checks;
        OnReviewError error;
    };

    virtual ~FrameReviewer() = default;
    virtual void setHandlers(Handlers handlers) = 0;
    // B, G, R bytes, rows packed, width × height × 3 of them. Each frame is answered later by
    // `review`, followed by `checks` or `error` when it says checks follow, or by `error`.
    virtual void review(QByteArray bytes, int width, int height) = 0;
};

// The station's detection worker behind this interface.
class ScrfdReviewer : public FrameReviewer {
public:
    explicit ScrfdReviewer(ScrfdService& service) : m_service(service) {}
    void setHandlers(Handlers handlers) override;
    void review(QByteArray bytes, int width, int height) override;

private:
    ScrfdService& m_service;
};

}  // namespace quorvel
