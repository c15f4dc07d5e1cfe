/*
 * Checks that the accumulator reports done and total together after each change, and that ticks
 * from several threads reach the callback one at a time, with done never going back. The threaded
 * test counts breaches in atomics inside the callback and reads them after the threads have
 * joined.
 */
#include "viewer/ProgressAccumulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {
namespace {

TEST(ProgressAccumulator, ReportsBothCountsAfterEachChange) {
    std::vector<std::pair<int, int>> reports;
    ProgressAccumulator progress([&](int done, int total) { reports.emplace_back(done, total); });
    progress.addTotal(1);
    progress.addTotal(3);
    progress.tick();
    progress.add(ProgressAccumulator::Counter::Done, 3);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 1}, {0, 4}, {1, 4}, {4, 4}}));
}

TEST(ProgressAccumulator, CountsWithoutCallbackAndReportsInOrderAcrossThreads) {
    ProgressAccumulator silent({});
    silent.addTotal(2);
    silent.tick();

    // Reports come one at a time and in order, so that the last one is the final count.
    std::atomic<int> lastDone{0};
    std::atomic<int> lastTotal{0};
    std::atomic<int> sawBalanced{0};
    std::atomic<int> inside{0};
    std::atomic<int> overlapping{0};
    std::atomic<int> backwards{0};
    ProgressAccumulator progress([&](int done, int total) {
        // A second thread entering before the first has left would raise the count above 1.
        if (++inside > 1) ++overlapping;
        if (done < lastDone) ++backwards;
        lastDone = done;
        lastTotal = total;
        if (done == total) ++sawBalanced;
        --inside;
    });
    // The whole total goes in before any tick, so done meets it only at the last of 4 * 1000 ticks
    // and exactly one report is balanced.
    progress.addTotal(4000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) progress.tick();
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(lastDone.load(), 4000);
    EXPECT_EQ(lastTotal.load(), 4000);
    EXPECT_EQ(sawBalanced.load(), 1);
    EXPECT_EQ(overlapping.load(), 0);
    EXPECT_EQ(backwards.load(), 0);
}

}  // namespace
}  // namespace kv::viewer
