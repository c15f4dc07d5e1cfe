#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Json.h"
#include "models/gltf/GlTF.h"

/// How the glTF readers take values from JSON. A member of the wrong JSON type counts as absent,
/// and a setter leaves its target alone when the member is absent.
namespace kv::gltf::json {

using util::JsonValue;

/// A string member's text up to its first NUL.
inline std::optional<std::string> text(const JsonValue& object, std::string_view name) {
    const auto value = util::findString(object, name);
    if (!value) return std::nullopt;
    return std::string(value->substr(0, value->find('\0')));
}

inline void set(const JsonValue& object, std::string_view name, std::string& target) {
    if (auto value = text(object, name)) target = std::move(*value);
}
inline void set(const JsonValue& object, std::string_view name, int& target) {
    if (const auto value = util::findInt(object, name)) target = *value;
}
inline void set(const JsonValue& object, std::string_view name, float& target) {
    if (const auto value = util::findFloat(object, name)) target = *value;
}
inline void set(const JsonValue& object, std::string_view name, bool& target) {
    if (const auto value = util::findBool(object, name)) target = *value;
}

/// The id that a reference names: a string as written, an integer in decimal.
inline std::optional<std::string> id(const JsonValue& value) {
    if (value.IsString()) {
        const std::string_view s(value.GetString(), value.GetStringLength());
        return std::string(s.substr(0, s.find('\0')));
    }
    if (const auto index = util::asInt(value)) return std::to_string(*index);
    return std::nullopt;
}

inline std::optional<std::string> id(const JsonValue& object, std::string_view name) {
    const JsonValue* value = util::findMember(object, name);
    return value ? id(*value) : std::nullopt;
}

/// The inserting look-up: an id that the map lacks gains an empty entry.
template <class T>
std::shared_ptr<T> resolve(IdMap<T>& map, const std::string& id) {
    return map[id];
}

/// Fills up to `n` floats from a JSON array; elements that are no numbers keep their value.
inline void floats(const JsonValue* array, float* out, unsigned n) {
    if (!array || !array->IsArray()) return;
    for (unsigned i = 0; i < n && i < array->Size(); ++i) {
        if (const auto value = util::asFloat((*array)[i])) out[i] = *value;
    }
}

template <class V>
void vector(const JsonValue& object, std::string_view name, V& target, unsigned n) {
    float values[4] = {target[0], target[1], n > 2 ? target[2] : 0, n > 3 ? target[3] : 0};
    floats(util::findArray(object, name), values, n);
    for (unsigned i = 0; i < n; ++i) target[i] = values[i];
}

}  // namespace kv::gltf::json
