#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv::util {

/// The bytes of a file; nothing if it cannot be read.
std::optional<std::string> readFile(const std::string& path);

/// Creates or replaces a file. Returns whether all bytes were written.
bool writeFile(const std::string& path, std::string_view bytes);

}  // namespace kv::util
