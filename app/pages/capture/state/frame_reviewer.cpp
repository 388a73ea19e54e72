#include "pages/capture/state/frame_reviewer.h"

#include "detection/scrfd_service.h"

namespace quorvel {

namespace {
class ScrfdReviewer : public FrameReviewer {
public:
    void setHandlers(OnReview onReview, OnReviewError onReviewError) override {
        ScrfdService& service = ScrfdService::instance();
        service.onReview = std::move(onReview);
        service.onReviewError = std::move(onReviewError);
    }
    void review(QByteArray bytes, int width, int height) override {
        ScrfdService::instance().review(std::move(bytes), width, height);
    }
};
}  // namespace

FrameReviewer& scrfdReviewer() {
    static ScrfdReviewer reviewer;
    return reviewer;
}

}  // namespace quorvel
