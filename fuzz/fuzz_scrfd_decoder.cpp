// The SCRFD decoder on outputs of random shapes and values, NaN and infinities included:
// it either refuses them with an exception or returns finite faces, best first.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

#include "inference/scrfd_decoder.h"

using namespace quorvel;

namespace {

// Three of the sixteen draws are not finite, one may be any finite float and the other twelve lie
// in -8 to 8. Once the input is used up, the provider returns the lower bound 0, so the value is
// NaN.
float value(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return std::numeric_limits<float>::infinity();
    case 2: return -std::numeric_limits<float>::infinity();
    case 3: return in.ConsumeFloatingPoint<float>();
    default: return in.ConsumeFloatingPointInRange(-8.0f, 8.0f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int frameWidth = in.ConsumeIntegralInRange(1, 4000);
    const int frameHeight = in.ConsumeIntegralInRange(1, 4000);
    // The shipped model's row counts, and any others.
    static const std::int64_t kRows[] = {6272, 1568, 392, 1, 2, 98, 3136, 12544, 7};
    const int outputs = in.ConsumeIntegralInRange(0, 12);
    std::vector<std::vector<float>> buffers;
    std::vector<FloatTensor> tensors;
    // With room for all outputs, the outer vector never reallocates, so each buffer stays where it
    // is after a tensor is made over it.
    buffers.reserve(std::size_t(outputs));
    for (int o = 0; o < outputs; ++o) {
        const std::int64_t rows = in.ConsumeBool() ? kRows[in.ConsumeIntegralInRange(0, 8)]
                                                   : in.ConsumeIntegralInRange<std::int64_t>(1, 700);
        static const std::int64_t kLast[] = {1, 4, 10, 2, 5};
        const std::int64_t last = kLast[in.ConsumeIntegralInRange(0, 4)];
        // The largest choice is 12544 rows of 10, or 125440 floats.
        std::vector<float>& buffer = buffers.emplace_back(std::size_t(rows * last));
        // Mostly rejected anchors, with random values where the input says so.
        std::fill(buffer.begin(), buffer.end(), last == 1 ? -10.0f : 1.0f);
        const int touched = in.ConsumeIntegralInRange(0, 64);
        // Positions may repeat, so touched is an upper limit on the changed values.
        for (int t = 0; t < touched && !buffer.empty(); ++t)
            buffer[in.ConsumeIntegralInRange<std::size_t>(0, buffer.size() - 1)] = value(in);
        // The same data may carry a leading 1: 392 rows of 4 become {1, 392, 4} or {392, 4}.
        const std::vector<std::int64_t> shape =
            in.ConsumeBool() ? std::vector<std::int64_t>{1, rows, last} : std::vector<std::int64_t>{rows, last};
        tensors.emplace_back(floatTensorOver(buffer, shape));
    }
    std::vector<DetectedFace> faces;
    try {
        // Only std::out_of_range counts as a refusal; any other exception escapes and stops the
        // fuzzer.
        faces = decodeScrfdOutputs(tensors, frameWidth, frameHeight);
    } catch (const std::out_of_range&) {
        return 0;  // a malformed length is refused
    }
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const DetectedFace& f = faces[i];
        // The score test is negated so that NaN, for which >= is false, aborts too. Equal
        // neighbours pass: 0.9, 0.9, 0.6 is in order; 0.6, 0.9 is not.
        if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.w) || !std::isfinite(f.h) ||
            !(f.score >= 0.5) || (i > 0 && faces[i - 1].score < f.score))
            std::abort();
    }
    return 0;
}
