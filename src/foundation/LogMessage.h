#pragma once

#include <memory>
#include <sstream>

namespace kv::util {

enum class LogLevel : int { None = 0, Error = 1, Warning = 2, Info = 3, Debug = 4, Verbose = 5 };

/// Messages above this level are dropped. It is 0 at load, which is silent. Any thread.
void setLogLevel(int level);
int getLogLevel();

/// Writes one line to the Android log if `level` passes. A null `tag` is "NDK".
[[gnu::format(printf, 3, 4)]] void writeAndroidLog(int level, const char* tag, const char* format,
                                                   ...);

/// One log line, written when the message goes out of scope:
///
///     LogMessage(LogLevel::Error) << "Failed to load: " << url;
///
/// A message whose level does not pass allocates and formats nothing.
class LogMessage {
public:
    /// `tag` has to outlive the message.
    explicit LogMessage(int level, const char* tag = nullptr);
    explicit LogMessage(LogLevel level, const char* tag = nullptr)
        : LogMessage(static_cast<int>(level), tag) {}
    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;
    ~LogMessage() { flush(); }

    template <class T>
    LogMessage& operator<<(const T& value) {
        if (stream_ && passes()) *stream_ << value;
        return *this;
    }

    /// Starts the text afresh, if the level passes.
    void openStream();
    /// Writes the text collected so far, if the level passes.
    void flush();

private:
    bool passes() const { return level_ <= getLogLevel(); }

    int level_;
    const char* tag_;
    std::unique_ptr<std::ostringstream> stream_;
};

}  // namespace kv::util
