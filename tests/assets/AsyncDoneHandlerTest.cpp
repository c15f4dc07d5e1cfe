/*
 * Pins down when AsyncDoneHandler runs its callback: once, after add and done have balanced and
 * the last shared holder has let go. The creators' hold counts like one more unit, which the final
 * release ends.
 */
#include "assets/AsyncDoneHandler.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

namespace kv::util {
namespace {

TEST(AsyncDoneHandler, FinishesOnceAfterTheLastUnitAndTheLastHolder) {
    int runs = 0;
    auto counter = std::make_shared<AsyncDoneHandler>([&] { ++runs; });
    counter->add();
    counter->add();
    std::shared_ptr<AsyncDoneHandler> work = counter;
    counter.reset();
    work->done();
    EXPECT_EQ(runs, 0);
    work->done();
    EXPECT_EQ(runs, 0) << "a holder is left";
    work.reset();
    EXPECT_EQ(runs, 1);
}

TEST(AsyncDoneHandler, FinishesOnReleaseWhenNothingStarted) {
    int runs = 0;
    std::make_shared<AsyncDoneHandler>([&] { ++runs; }).reset();
    EXPECT_EQ(runs, 1);
    std::make_shared<AsyncDoneHandler>(nullptr).reset();  // nothing to call
}

TEST(AsyncDoneHandler, ExtraDoneCallsFinishEarlyButNeverTwice) {
    int runs = 0;
    auto counter = std::make_shared<AsyncDoneHandler>([&] { ++runs; });
    // The first done only balances the add; the second uses up the holders' own unit and finishes
    // early. The later add, done calls and release change nothing.
    counter->add();
    counter->done();
    counter->done();
    EXPECT_EQ(runs, 1);
    counter->add();
    counter->done();
    counter->done();
    counter.reset();
    EXPECT_EQ(runs, 1);
}

TEST(AsyncDoneHandler, ReleasesWhatTheCallbackHeldOnceItRan) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    // The token now lives in the callback alone, so its weak pointer shows when the callback
    // itself is dropped.
    auto counter = std::make_shared<AsyncDoneHandler>([token = std::move(token)] {});
    counter->add();
    counter->done();
    EXPECT_FALSE(watch.expired());
    counter->done();  // finishes while the creator still holds it
    EXPECT_TRUE(watch.expired());
}

TEST(AsyncDoneHandler, CountsUnitsFromManyThreads) {
    std::atomic<int> runs{0};
    auto counter = std::make_shared<AsyncDoneHandler>([&] { ++runs; });
    constexpr int kThreads = 4;
    constexpr int kUnits = 2000;
    // All 8000 units are added before a thread starts, so the count cannot reach its end early.
    for (int i = 0; i < kThreads * kUnits; ++i) counter->add();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([work = counter] {
            for (int i = 0; i < kUnits; ++i) work->done();
        });
    }
    counter.reset();
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace kv::util
