#pragma once

#include <functional>
#include <string>

namespace kv::host {

struct LogLine {
    int priority = 0;  ///< Android's numbers: 2 verbose to 6 error.
    std::string tag;
    std::string text;
};

using LogSink = std::function<void(const LogLine&)>;

/// Sends log lines to `sink`, one at a time, instead of to standard error. An empty sink restores
/// standard error. Any thread.
void setLogSink(LogSink sink);

}  // namespace kv::host
