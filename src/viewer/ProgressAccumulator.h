#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace kv::viewer {

/// Told (done, total) steps of a design load each time either count changes; may be empty.
using ProgressFunction = std::function<void(int done, int total)>;

/// The progress of one design load, shared by the load and every completion that counts into it.
/// Each step announced with `addTotal` is finished exactly once, so done equals total only when the
/// whole load has ended.
///
/// Any thread. The mutex is a leaf: held only while the counts change, never while the callback
/// runs, so reports made on different threads may reach the callback out of order.
class ProgressAccumulator {
public:
    enum class Counter { Total, Done };

    explicit ProgressAccumulator(ProgressFunction callback);

    void addTotal(int n) { add(Counter::Total, n); }
    void addDone(int n) { add(Counter::Done, n); }
    /// Finishes one step.
    void tick() { addDone(1); }
    void add(Counter counter, int n);

private:
    int32_t total_ = 0;
    int32_t done_ = 0;
    std::mutex mutex_;
    ProgressFunction callback_;
};

}  // namespace kv::viewer
