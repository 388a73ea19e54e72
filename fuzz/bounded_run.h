#pragma once
// For the fuzz targets that read whole files: runs the work on one input and aborts (a
// finding) when it took more time or more memory than a fixed multiple of the input's size,
// so that an amplification shows as a crash, not as a slow run. Memory is the peak of the
// bytes allocated through malloc/new while the work runs, beyond what was live before it,
// counted on every thread through the sanitizer's allocation hooks.
#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quorvel::fuzz {

struct Bounds {
    std::uint64_t bytesPerInputByte;  // memory: this many bytes per input byte …
    std::uint64_t fixedBytes;         // … plus these
    double secondsPerMegabyte;        // time: this much per megabyte of input …
    double fixedSeconds;              // … plus this (the sanitizers slow everything 2–5 times)
};

// The import targets: 64 × input + 32 MB, and 3 s (five fuzzers share four cores) plus 10 s per
// megabyte.
inline constexpr Bounds kImportBounds{64, std::uint64_t(32) << 20, 10.0, 3.0};

namespace detail {

inline std::atomic<std::int64_t> live{0};
inline std::atomic<std::int64_t> peak{0};

inline void onMalloc(const volatile void*, std::size_t size) {
    const std::int64_t now = live.fetch_add(std::int64_t(size)) + std::int64_t(size);
    std::int64_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

inline void onFree(const volatile void* pointer) {
    live.fetch_sub(std::int64_t(__sanitizer_get_allocated_size(const_cast<const void*>(pointer))));
}

inline bool installed = [] {
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    return true;
}();

}  // namespace detail

template <typename Work>
void runWithinBounds(std::size_t inputSize, const Bounds& bounds, Work&& work) {
    const std::int64_t before = detail::live.load();
    detail::peak.store(before);
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::int64_t grown = detail::peak.load() - before;
    const double allowedSeconds = bounds.fixedSeconds + bounds.secondsPerMegabyte * double(inputSize) / 1e6;
    const std::uint64_t allowedBytes = bounds.fixedBytes + bounds.bytesPerInputByte * inputSize;
    if (grown > std::int64_t(allowedBytes)) {
        std::fprintf(stderr, "amplification: %zu input bytes took %lld bytes of memory (allowed %llu)\n",
                     inputSize, static_cast<long long>(grown), static_cast<unsigned long long>(allowedBytes));
        std::abort();
    }
    if (seconds > allowedSeconds) {
        std::fprintf(stderr, "amplification: %zu input bytes took %.2f s (allowed %.2f s)\n", inputSize,
                     seconds, allowedSeconds);
        std::abort();
    }
}

}  // namespace quorvel::fuzz
