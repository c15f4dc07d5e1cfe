#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "HostLog.h"
#include "foundation/LogMessage.h"

namespace kv::test {

/// Sets the log level and collects the lines of all threads while it lives.
class LogCapture {
public:
    explicit LogCapture(util::LogLevel level = util::LogLevel::Error);
    ~LogCapture();

    std::vector<host::LogLine> lines() const;
    std::vector<std::string> texts() const;

private:
    int previousLevel_ = util::getLogLevel();
    mutable std::mutex mutex_;
    std::vector<host::LogLine> lines_;
};

}  // namespace kv::test
