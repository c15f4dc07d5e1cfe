#pragma once

#include <memory>
#include <mutex>

#include "viewer/ProgressAccumulator.h"

namespace kv::test {

/// What a load's progress function reported, from any thread: the furthest (done, total) and the
/// number of reports. The furthest is the one that a load ends on, since its total only grows.
struct ProgressRecord {
    std::mutex mutex;
    int done = -1;
    int total = -1;
    int reports = 0;

    /// A progress function that writes here; this record must outlive the load's reports.
    viewer::ProgressFunction function() {
        return [this](int d, int t) { record(d, t); };
    }

    /// A progress function that keeps `record` alive as long as the load holds it.
    static viewer::ProgressFunction into(const std::shared_ptr<ProgressRecord>& record) {
        return [record](int d, int t) { record->record(d, t); };
    }

    /// Whether the load has reported all of more than `leastSteps` steps done.
    bool balanced(int leastSteps = 0) {
        const std::lock_guard lock(mutex);
        return total > leastSteps && done == total;
    }

private:
    void record(int d, int t) {
        const std::lock_guard lock(mutex);
        if (t > total || (t == total && d > done)) {
            done = d;
            total = t;
        }
        ++reports;
    }
};

}  // namespace kv::test
