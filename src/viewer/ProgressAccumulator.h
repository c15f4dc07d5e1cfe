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
/// runs. Reports reach the callback one at a time and in order, so that the last one carries the
/// final counts: a change made while another thread reports is reported by that thread after its
/// own report, merged with any others that came meanwhile.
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
    /// Reports the counts until no change is left unreported. The thread that set `reporting_`.
    void report();

    int32_t total_ = 0;
    int32_t done_ = 0;
    uint64_t changes_ = 0;
    uint64_t reportedChanges_ = 0;
    bool reporting_ = false;  ///< A thread is in `report`.
    std::mutex mutex_;
    ProgressFunction callback_;
};

}  // namespace kv::viewer
