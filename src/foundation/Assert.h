#pragma once

/// `KV_ASSERT(condition, "why")` checks a precondition that the engine's own code must keep: an
/// index in range, a lock the caller was to take. When it fails, it logs the place, the condition
/// and the reason at the fatal level and aborts. Builds with asserts (the sanitizer and fuzz
/// builds, without NDEBUG) check; release builds compile it out, condition and all, so it costs
/// nothing there and must not have effects that the code needs. Outside data never reaches an
/// assert: it is checked at the door, in every build, and handled as an error.
#ifdef NDEBUG
#define KV_ASSERT(condition, why) static_cast<void>(0)
#else
#define KV_ASSERT(condition, why)       \
    ((condition) ? static_cast<void>(0) \
                 : ::kv::util::failAssertion(#condition, why, __FILE__, __LINE__))
#endif

namespace kv::util {

/// Writes the failed assertion to the log, whatever its level, and to standard error; then aborts.
[[noreturn]] void failAssertion(const char* condition, const char* why, const char* file, int line);

}  // namespace kv::util
