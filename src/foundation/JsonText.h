#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace kv::util {

/// What `toCompactJson` does with a string or key whose bytes are not valid UTF-8.
enum class InvalidUtf8 {
    Repair,  ///< Replaced as by `toValidUtf8`, so that the text is valid JSON.
    Keep,    ///< Written byte for byte, as a catalogue record keeps what its service sent.
};

/// The compact JSON text of `value`, with no white space between tokens, members in their order
/// and RapidJSON's escapes and number format. Written without recursion, so that no nesting of a
/// value read from outside can exhaust the stack. The text is always complete: a number that JSON
/// cannot express (NaN, an infinity) is written as 0. Any thread.
std::string toCompactJson(const rapidjson::Value& value, InvalidUtf8 strings = InvalidUtf8::Repair);

/// `text` with every byte that does not begin a well-formed UTF-8 sequence (a stray continuation
/// byte, a cut or overlong sequence, a surrogate, a code point past U+10FFFF) replaced by U+FFFD.
/// Valid text comes back unchanged.
std::string toValidUtf8(std::string_view text);

/// Whether `text` is well-formed UTF-8 in the sense of `toValidUtf8`.
bool isValidUtf8(std::string_view text);

}  // namespace kv::util
