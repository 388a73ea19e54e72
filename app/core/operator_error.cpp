/*
 * Chooses the text by the error's run-time type, so callers must pass the caught exception itself,
 * not a sliced copy.
 */
#include "core/operator_error.h"

#include <opencv2/core.hpp>

namespace quorvel {

QString operatorText(const std::exception& error, const QString& fallback) {
    if (dynamic_cast<const cv::Exception*>(&error))
        return fallback;
    return QString::fromUtf8(error.what());
}

}  // namespace quorvel
