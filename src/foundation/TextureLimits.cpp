#include "foundation/TextureLimits.h"

#include <atomic>

namespace kv::util {
namespace {

// Two values read together by decoding threads: one atomic word keeps them consistent.
std::atomic<int> packedLimits{TextureLimits::kDefaultMaxSide << 1};

}  // namespace

TextureLimits TextureLimits::current() {
    const int packed = packedLimits.load();
    TextureLimits limits;
    limits.maxSide = packed >> 1;
    limits.powerOfTwo = (packed & 1) != 0;
    return limits;
}

void TextureLimits::setCurrent(TextureLimits limits) {
    // GL reports sizes as GLint; half the range is far above any context's largest texture.
    constexpr int kLargestSide = 1 << 24;
    const int side =
        limits.maxSide > 0 && limits.maxSide < kLargestSide ? limits.maxSide : kLargestSide;
    packedLimits.store(side << 1 | (limits.powerOfTwo ? 1 : 0));
}

}  // namespace kv::util
