#include "foundation/Assert.h"

#include <android/log.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kv::util {
namespace {

constexpr int kFatalPriority = 7;

void logFatal(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    __android_log_vprint(kFatalPriority, "NDK", format, arguments);
    va_end(arguments);
}

}  // namespace

void failAssertion(const char* condition, const char* why, const char* file, int line) {
    // Standard error as well: a test may have taken over the log, and on a phone it goes nowhere.
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, condition, why);
    logFatal("%s:%d: assertion failed: %s (%s)", file, line, condition, why);
    std::abort();
}

}  // namespace kv::util
