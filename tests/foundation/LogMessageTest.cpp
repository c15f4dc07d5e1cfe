/*
 * Checks which messages reach the Android log, and with what priority, tag and text. A message is
 * collected by streaming and written when the object is destroyed, and it has to pass the
 * process-wide level both when made and when written. The tests capture the lines and change that
 * shared level as they go.
 */
#include "foundation/LogMessage.h"

#include <gmock/gmock.h>

#include <thread>

#include "support/LogCapture.h"

namespace kv::util {
namespace {

using testing::ElementsAre;

TEST(LogMessage, NothingIsWrittenAtLoad) {
    // Read before the capture is made, since the capture is given a level of its own.
    ASSERT_EQ(getLogLevel(), 0);
    test::LogCapture capture(LogLevel::None);
    LogMessage(LogLevel::Error) << "not now";
    EXPECT_TRUE(capture.lines().empty());
}

TEST(LogMessage, LevelsPassUpToTheProcessLevelWithTheirPriorityAndTag) {
    test::LogCapture capture(LogLevel::Debug);
    LogMessage(LogLevel::Debug, "AssetManager") << "loaded " << 3 << " of " << 4.5;
    LogMessage(LogLevel::Verbose) << "too chatty";
    LogMessage(LogLevel::Error) << "100% %s %d";
    LogMessage(LogLevel::None) << "never";
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    // These are Android's priorities, which rise with severity while the process level rises with
    // detail: 3 is debug and 6 is error.
    EXPECT_EQ(lines[0].priority, 3);
    EXPECT_EQ(lines[0].tag, "AssetManager");
    EXPECT_EQ(lines[0].text, "loaded 3 of 4.5");
    EXPECT_EQ(lines[1].priority, 6);
    EXPECT_EQ(lines[1].tag, "NDK");
    EXPECT_EQ(lines[1].text, "100% %s %d");  // the text is no format
}

TEST(LogMessage, TheLevelIsTestedWhenMadeAndWhenWritten) {
    test::LogCapture capture(LogLevel::Error);
    {
        LogMessage silenced(LogLevel::Error);
        silenced << "lost";
        // The message was let through when made, but the level is 0 by the time the block ends and
        // destroys it.
        setLogLevel(0);
    }
    {
        // The level is still 0 here, so raising it to 5 before the block ends comes too late.
        LogMessage early(LogLevel::Warning);
        setLogLevel(5);
        early << "no stream was made";
    }
    setLogLevel(9);
    writeAndroidLog(7, "odd", "%s", "level 7");
    EXPECT_THAT(capture.texts(), ElementsAre("level 7"));
    EXPECT_EQ(capture.lines()[0].priority, 8);
}

TEST(LogMessage, TheLevelCanChangeWhileOtherThreadsLog) {
    test::LogCapture capture(LogLevel::Error);
    std::thread writer([] {
        for (int i = 0; i < 1000; ++i) LogMessage(LogLevel::Error) << i;
    });
    for (int i = 0; i < 1000; ++i) setLogLevel(i % 2);
    writer.join();
    setLogLevel(1);
    // How many messages meet an open level depends on timing, so just the upper bound can be
    // tested.
    EXPECT_LE(capture.lines().size(), 1000u);
}

}  // namespace
}  // namespace kv::util
