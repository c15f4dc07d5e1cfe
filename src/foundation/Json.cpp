/*
 * Parses text into a RapidJSON document and reads typed values out of it. The find functions look
 * a member up by name and pass its value through a type check, so a missing member, a parent that
 * is no object and a value of the wrong type end in the same empty result. Pointers and string
 * views refer into the document, which has to outlive them unchanged.
 */
#include "foundation/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>

#include <limits>

namespace kv::util {

JsonDocument parseJson(std::string_view text, std::optional<ParseError>* error) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // `substr` clamps to the text, so one shorter than the mark just compares unequal and is
    // parsed from byte 0.
    const size_t start =
        text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;

    rapidjson::MemoryStream stream(text.data() + start, text.size() - start);
    JsonDocument document;
    document.ParseStream<rapidjson::kParseIterativeFlag>(stream);
    // A successful parse leaves `error` as it was, so the caller should pass an empty optional.
    // RapidJSON counts from behind the mark: its offset 5 becomes 8 in a text that has one.
    if (error && document.HasParseError()) {
        *error = {rapidjson::GetParseError_En(document.GetParseError()),
                  start + document.GetErrorOffset()};
    }
    return document;
}

const JsonValue* findMember(const JsonValue& object, std::string_view name) {
    if (!object.IsObject()) return nullptr;
    for (const auto& member : object.GetObject()) {
        // The search is linear, and the first of several members with the same name wins.
        if (std::string_view(member.name.GetString(), member.name.GetStringLength()) == name) {
            return &member.value;
        }
    }
    return nullptr;
}

const JsonValue* findObject(const JsonValue& object, std::string_view name) {
    const JsonValue* value = findMember(object, name);
    return value && value->IsObject() ? value : nullptr;
}

const JsonValue* findArray(const JsonValue& object, std::string_view name) {
    const JsonValue* value = findMember(object, name);
    return value && value->IsArray() ? value : nullptr;
}

std::optional<std::string_view> findString(const JsonValue& object, std::string_view name) {
    const JsonValue* value = findMember(object, name);
    return value ? asString(*value) : std::nullopt;
}

std::optional<bool> findBool(const JsonValue& object, std::string_view name) {
    const JsonValue* value = findMember(object, name);
    if (!value || !value->IsBool()) return std::nullopt;
    return value->GetBool();
}

std::optional<float> findFloat(const JsonValue& object, std::string_view name) {
    const JsonValue* value = findMember(object, name);
    return value ? asFloat(*value) : std::nullopt;
}

std::optional<int> findInt(const JsonValue& object, std::string_view name) {
    const JsonValue* value = findMember(object, name);
    return value ? asInt(*value) : std::nullopt;
}

std::optional<std::string_view> asString(const JsonValue& value) {
    if (!value.IsString()) return std::nullopt;
    return std::string_view(value.GetString(), value.GetStringLength());
}

std::optional<float> asFloat(const JsonValue& value) {
    static_assert(std::numeric_limits<float>::is_iec559, "narrowing has to overflow to infinity");
    if (!value.IsNumber()) return std::nullopt;
    return static_cast<float>(value.GetDouble());
}

std::optional<int> asInt(const JsonValue& value) {
    if (!value.IsNumber()) return std::nullopt;
    const double number = value.GetDouble();
    using Limits = std::numeric_limits<int>;
    // Written as a negation so that NaN, which fails both comparisons, is refused too. The check
    // comes before the cast because casting a double outside the range is undefined; the cast then
    // drops the fraction towards zero, so -3.9 gives -3.
    if (!(number >= Limits::min() && number <= Limits::max())) return std::nullopt;
    return static_cast<int>(number);
}

}  // namespace kv::util
