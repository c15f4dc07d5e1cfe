/*
 * Filters log lines by one process-wide level and passes the rest to Android's log. A message gets
 * its stream only if its level passes at that moment, and the level is checked again before the
 * text is written, so lowering it in between drops the line.
 */
#include "foundation/LogMessage.h"

#include <android/log.h>

#include <atomic>
#include <cstdarg>

namespace kv::util {
namespace {

std::atomic<int> processLevel{0};

int androidPriority(int level) {
    // Android's priorities: fatal is 7 and silent 8; error is 6 and falls by one for each level.
    constexpr int kFatal = 7;
    constexpr int kSilent = 8;
    // A warning, level 2, becomes priority 5; a level outside 1 to 5 is silent.
    const bool known =
        level >= static_cast<int>(LogLevel::Error) && level <= static_cast<int>(LogLevel::Verbose);
    return known ? kFatal - level : kSilent;
}

}  // namespace

void setLogLevel(int level) {
    processLevel.store(level, std::memory_order_relaxed);
}

int getLogLevel() {
    return processLevel.load(std::memory_order_relaxed);
}

void writeAndroidLog(int level, const char* tag, const char* format, ...) {
    if (level == 0 || level > getLogLevel()) return;
    va_list arguments;
    va_start(arguments, format);
    __android_log_vprint(androidPriority(level), tag ? tag : "NDK", format, arguments);
    va_end(arguments);
}

LogMessage::LogMessage(int level, const char* tag) : level_(level), tag_(tag) {
    openStream();
}

void LogMessage::openStream() {
    if (passes()) stream_ = std::make_unique<std::ostringstream>();
}

void LogMessage::flush() {
    // The text goes in as an argument, so percent signs in it are not taken for conversions.
    if (stream_ && passes()) writeAndroidLog(level_, tag_, "%s", stream_->str().c_str());
}

}  // namespace kv::util
