// The decoder of pictures from outside on any bytes: it either refuses them with an operator
// text or gives a non-empty image within the pixel limit. Decoded pixels may legitimately
// outweigh a small file up to kMaxPictureExpansion times; the decode's memory stays within a
// few copies of that, and its time within a fixed multiple of the input.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <opencv2/core/utils/logger.hpp>
#include <stdexcept>

#include "bounded_run.h"
#include "imaging/image_codec.h"

using namespace quorvel;

namespace {

// Decoded 8-bit colour pixels (3 bytes), a working copy of them and the codec's buffers.
constexpr fuzz::Bounds kDecodeBounds{4 * kMaxPictureExpansion, std::uint64_t(64) << 20, 20.0, 3.0};

const bool quiet = [] {
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::runWithinBounds(size, kDecodeBounds, [&] {
        try {
            const cv::Mat image = decodePicture(bytes, cv::IMREAD_COLOR);
            if (image.empty() || qint64(image.total()) > kMaxPicturePixels)
                std::abort();
        } catch (const std::runtime_error&) {
        }
    });
    return 0;
}
