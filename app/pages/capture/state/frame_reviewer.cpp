#include "pages/capture/state/frame_reviewer.h"

#include "detection/scrfd_service.h"

namespace quorvel {

void ScrfdReviewer::setHandlers(OnReview onReview, OnReviewError onReviewError) {
    m_service.onReview = std::move(onReview);
    m_service.onReviewError = std::move(onReviewError);
}

void ScrfdReviewer::review(QByteArray bytes, int width, int height) {
    m_service.review(std::move(bytes), width, height);
}

}  // namespace quorvel
