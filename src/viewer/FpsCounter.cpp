/*
 * Each call adds one frame, and the first call at or past the interval logs the count over the
 * time that really passed, then restarts both.
 */
#include "viewer/FpsCounter.h"

#include "foundation/LogMessage.h"

namespace kv::viewer {

FpsCounter::FpsCounter() : intervalStart(Clock::now()), lastFrame(intervalStart) {}

void FpsCounter::frame(int frameItems) {
    items = frameItems;
    ++frames;
    lastFrame = Clock::now();
    const auto elapsedMs = static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(lastFrame - intervalStart).count() /
        1000000);
    if (elapsedMs < intervalMs) return;
    // Uses the measured time, not intervalMs: 60 frames in 1200 ms give 60 * 1000 / 1200 = 50.
    const float rate = static_cast<float>(frames) * 1000.0f / static_cast<float>(elapsedMs);
    util::LogMessage(util::LogLevel::Debug, "FPS")
        << "Frames per second: " << rate << " (" << frames << " frames in " << elapsedMs << "ms) ("
        << items << " items)";
    frames = 0;
    intervalStart = Clock::now();
    lastFrame = intervalStart;
}

}  // namespace kv::viewer
