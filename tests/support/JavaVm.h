#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace kv::test {

/// The one Java VM of a test program, started on first use with -Xcheck:jni and the test
/// classes on its class path; the calling thread is attached.
JNIEnv* javaEnv();

/// A new local reference to a new object of a class with a constructor that takes nothing.
jobject newJavaObject(JNIEnv* env, const char* className);

/// Calls a method of `object` that returns `String[]`.
std::vector<std::string> callStrings(JNIEnv* env, jobject object, const char* method);

/// Sets a `String` field of `object`.
void setStringField(JNIEnv* env, jobject object, const char* field, const std::string& value);

}  // namespace kv::test
