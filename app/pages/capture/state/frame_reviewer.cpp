/*
 * Forwards every call to the detection service and keeps no state: the handlers sit in the
 * service's own callbacks, so setting them again replaces all three.
 */
#include "pages/capture/state/frame_reviewer.h"

#include "detection/scrfd_service.h"

namespace quorvel {

void ScrfdReviewer::setHandlers(Handlers handlers) {
    m_service.onReview = std::move(handlers.review);
    m_service.onChecks = std::move(handlers.checks);
    m_service.onReviewError = std::move(handlers.error);
}

void ScrfdReviewer::review(QByteArray bytes, int width, int height) {
    m_service.review(std::move(bytes), width, height);
}

}  // namespace quorvel
