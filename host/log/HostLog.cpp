/*
 * Implements the Android log call for a host: each message is formatted in full, then goes under
 * one mutex to the installed sink, or to standard error when there is none.
 */
#include "HostLog.h"

#include <android/log.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string_view>

namespace kv::host {
namespace {

std::mutex sinkMutex;
LogSink currentSink;

std::string formatted(const char* format, va_list arguments) {
    // Measuring uses up an argument list, so it works on a copy and leaves `arguments` for the
    // second pass.
    va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);

    std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

char priorityLetter(int priority) {
    constexpr std::string_view kLetters = "??VDIWEF";
    // A negative priority wraps to a huge index and gives '?', as 8 does; 4 gives 'I'.
    const auto index = static_cast<size_t>(priority);
    return index < kLetters.size() ? kLetters[index] : '?';
}

void write(const LogLine& line) {
    const std::lock_guard lock(sinkMutex);
    if (currentSink) {
        // The sink runs with the mutex held, so it must not log or call `setLogSink` itself.
        currentSink(line);
    } else {
        std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(line.priority), line.tag.c_str(),
                     line.text.c_str());
    }
}

}  // namespace

void setLogSink(LogSink sink) {
    const std::lock_guard lock(sinkMutex);
    currentSink = std::move(sink);
}

}  // namespace kv::host

int __android_log_vprint(int priority, const char* tag, const char* format, va_list arguments) {
    kv::host::write({priority, tag, kv::host::formatted(format, arguments)});
    return 1;
}
