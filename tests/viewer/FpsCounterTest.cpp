/*
 * Checks that FpsCounter logs one line when a frame ends an interval of over a second, then counts
 * from zero again. The test moves intervalStart back instead of waiting.
 */
#include "viewer/FpsCounter.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/LogCapture.h"

namespace kv::viewer {
namespace {

using namespace std::chrono_literals;

TEST(FpsCounter, ReportsOncePerIntervalAndStartsAfresh) {
    test::LogCapture log(util::LogLevel::Debug);
    FpsCounter counter;
    counter.frame(7);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(counter.frames, 1);

    // The next frame ends an interval that began more than a second ago.
    counter.intervalStart -= 1010ms;
    counter.frame(12);
    ASSERT_EQ(log.lines().size(), 1u);
    const auto line = log.lines()[0];
    EXPECT_EQ(line.tag, "FPS");
    EXPECT_EQ(line.text.rfind("Frames per second: ", 0), 0u) << line.text;
    // Matched only as far as "10", because the test's own running time is added to the 1010 ms.
    EXPECT_NE(line.text.find(" (2 frames in 10"), std::string::npos) << line.text;
    EXPECT_NE(line.text.find("ms) (12 items)"), std::string::npos) << line.text;
    EXPECT_EQ(counter.frames, 0);
    EXPECT_EQ(counter.intervalStart, counter.lastFrame);

    // The new interval has only just begun, so no second line appears.
    counter.frame(3);
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace kv::viewer
