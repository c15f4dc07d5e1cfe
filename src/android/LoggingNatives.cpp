// The natives of com.korvandel.ziraravuverazev.util.NativeLogging.

#include "com_korvandel_ziraravuverazev_util_NativeLogging.h"
#include "foundation/LogMessage.h"

namespace {
/// Verbose, the most that the log levels go to; a level beyond it is ignored.
constexpr unsigned kHighestLevel = 5;
}  // namespace

extern "C" JNIEXPORT void JNICALL
Java_com_korvandel_ziraravuverazev_util_NativeLogging_setLogLevel(JNIEnv*, jclass, jint level) {
    // Negative levels are huge when unsigned, so they change nothing either.
    if (static_cast<unsigned>(level) <= kHighestLevel) kv::util::setLogLevel(level);
}
