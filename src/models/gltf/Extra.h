#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kv::gltf {

enum class ExtraType : int { String = 0, Int = 1, Float = 2, Array = 3, Object = 4 };

/// A tagged value under the key of an extras map: what a JSON value under "extras" would hold.
/// Only the member that `type` names is meaningful. A value type, copied deeply.
struct Extra {
    ExtraType type = ExtraType::String;
    std::string stringValue;
    int intValue = 0;
    float floatValue = 0;
    std::vector<Extra> arrayValue;
    std::map<std::string, Extra> objectValue;
};

inline Extra stringExtra(std::string text) {
    Extra extra;
    extra.type = ExtraType::String;
    extra.stringValue = std::move(text);
    return extra;
}

inline Extra intExtra(int value) {
    Extra extra;
    extra.type = ExtraType::Int;
    extra.intValue = value;
    return extra;
}

inline Extra floatExtra(float value) {
    Extra extra;
    extra.type = ExtraType::Float;
    extra.floatValue = value;
    return extra;
}

/// The extras of a material or of a scene-graph node, by key.
using Extras = std::map<std::string, Extra>;

}  // namespace kv::gltf
