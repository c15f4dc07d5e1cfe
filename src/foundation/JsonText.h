#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace kv::gltf {

/// The compact JSON text of `value`, with no white space between tokens. The text is always
/// complete and valid: a number that JSON cannot express (NaN, an infinity) is written as 0, and
/// a string or key that is not valid UTF-8 is repaired by `toValidUtf8`.
std::string toCompactJson(const rapidjson::Value& value);

/// `text` with every byte that does not begin a well-formed UTF-8 sequence (a stray continuation
/// byte, a cut or overlong sequence, a surrogate, a code point past U+10FFFF) replaced by U+FFFD.
/// Valid text comes back unchanged.
std::string toValidUtf8(std::string_view text);

/// Whether `text` is well-formed UTF-8 in the sense of `toValidUtf8`.
bool isValidUtf8(std::string_view text);

}  // namespace kv::gltf
