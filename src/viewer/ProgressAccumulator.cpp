#include "viewer/ProgressAccumulator.h"

#include <utility>

namespace kv::viewer {

ProgressAccumulator::ProgressAccumulator(ProgressFunction callback)
    : callback_(std::move(callback)) {}

void ProgressAccumulator::add(Counter counter, int n) {
    int done = 0;
    int total = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        (counter == Counter::Total ? total_ : done_) += n;
        done = done_;
        total = total_;
    }
    if (callback_) callback_(done, total);
}

}  // namespace kv::viewer
