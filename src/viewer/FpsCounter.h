#pragma once

#include <chrono>

namespace kv::viewer {

/// Counts frames and logs the frame rate, with the tag "FPS", at most once per interval. GL thread.
class FpsCounter {
public:
    using Clock = std::chrono::steady_clock;

    FpsCounter();

    /// Counts one frame that drew `items` queue entries; logs and starts a new interval once the
    /// interval has passed.
    void frame(int items);

    int intervalMs = 1000;  ///< Least time between two reports.
    int frames = 0;         ///< Since the last report.
    Clock::time_point intervalStart;
    Clock::time_point lastFrame;
    int items = 0;  ///< Queue entries of the last frame.
};

}  // namespace kv::viewer
