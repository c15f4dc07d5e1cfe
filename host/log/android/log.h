#pragma once

#include <cstdarg>

/// The one call of the Android log that the engine makes. See HostLog.h for where the text goes.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the platform chose the name.
extern "C" int __android_log_vprint(int priority, const char* tag, const char* format,
                                    va_list arguments);
