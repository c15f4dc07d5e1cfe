#include "viewer/ProgressAccumulator.h"

#include <utility>

namespace kv::viewer {

ProgressAccumulator::ProgressAccumulator(ProgressFunction callback)
    : callback_(std::move(callback)) {}

void ProgressAccumulator::add(Counter counter, int n) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        (counter == Counter::Total ? total_ : done_) += n;
        ++changes_;
        // Reports made side by side could reach the callback in any order, and an older pair
        // would be the last word: the thread already reporting reports this change too.
        if (!callback_ || reporting_) return;
        reporting_ = true;
    }
    report();
}

void ProgressAccumulator::report() {
    try {
        for (;;) {
            int done = 0;
            int total = 0;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (reportedChanges_ == changes_) {
                    reporting_ = false;
                    return;
                }
                reportedChanges_ = changes_;
                done = done_;
                total = total_;
            }
            callback_(done, total);
        }
    } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex_);
        reporting_ = false;
        throw;
    }
}

}  // namespace kv::viewer
