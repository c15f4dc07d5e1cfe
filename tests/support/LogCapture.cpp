/*
 * Collects host log lines under a mutex, from construction until the destructor restores the level
 * and removes the sink.
 */
#include "support/LogCapture.h"

namespace kv::test {

LogCapture::LogCapture(util::LogLevel level) {
    host::setLogSink([this](const host::LogLine& line) {
        const std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
    util::setLogLevel(static_cast<int>(level));
}

LogCapture::~LogCapture() {
    // The member initialiser read this level before the constructor body changed it.
    util::setLogLevel(previousLevel_);
    host::setLogSink({});
}

std::vector<host::LogLine> LogCapture::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> result;
    for (const host::LogLine& line : lines()) result.push_back(line.text);
    return result;
}

}  // namespace kv::test
