#pragma once

#include <memory>
#include <string>

#include "documents/Kvml.h"

namespace kv::jni {

/// Reads project text by its first character that is not white space: "{" for the JSON project
/// format, "<" for the markup; anything else holds no project. JSON that does not parse holds no
/// project either, and gets an error line with the place where parsing stopped.
std::unique_ptr<engine::Kvml> readProjectText(const std::string& text);

/// The first character of `text` that is not white space, widened with its sign; 0 if none.
int firstNonSpaceChar(const std::string& text);

}  // namespace kv::jni
