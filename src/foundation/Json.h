#pragma once

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>

namespace kv::util {

using JsonValue = rapidjson::Value;
using JsonDocument = rapidjson::Document;

/// Why and where a text does not parse.
struct ParseError {
    std::string message;
    size_t offset = 0;  ///< In bytes from the start of the text.
};

/// Parses standard JSON, skipping a byte-order mark. Every JSON text that the engine reads goes
/// through here, because no depth of nesting can overflow the stack. A text that does not parse
/// leaves a null value and fills `error`, if given.
JsonDocument parseJson(std::string_view text, std::optional<ParseError>* error = nullptr);

/// The member `name`; null if there is none or `object` is no object.
const JsonValue* findMember(const JsonValue& object, std::string_view name);

// A member of another type counts as absent.
const JsonValue* findObject(const JsonValue& object, std::string_view name);
const JsonValue* findArray(const JsonValue& object, std::string_view name);
std::optional<std::string_view> findString(const JsonValue& object, std::string_view name);
std::optional<bool> findBool(const JsonValue& object, std::string_view name);
std::optional<float> findFloat(const JsonValue& object, std::string_view name);
std::optional<int> findInt(const JsonValue& object, std::string_view name);

// Nothing for a value of another type. A string view lives as long as its document.
std::optional<std::string_view> asString(const JsonValue& value);
/// Any number; one beyond the range of a float becomes an infinity.
std::optional<float> asFloat(const JsonValue& value);
/// Any number within the range of an int, without its fraction.
std::optional<int> asInt(const JsonValue& value);

}  // namespace kv::util
