#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "documents/Design.h"
#include "foundation/Json.h"

/// How every member of the JSON project format is read.
///
/// A member is found by its exact name, the first of equal names winning. A missing member, or one
/// of a kind that an accessor does not take, gives the caller's default. Looking a member up in a
/// value that is no object finds nothing, so such a value reads as an object without members.
/// Lengths are centimetres in the format; callers divide by 100, except where a reader below says
/// that it does so itself. Nothing here reports or throws for bad input.
namespace kv::engine {

using kv::util::JsonValue;

/// A number without its fraction, or the leading integer of a text (0 when it has none); a value
/// beyond the range is clamped to it.
int32_t readInt(const JsonValue& object, std::string_view name, int32_t fallback);

/// A number, or the leading number of a text (0 when it has none). A value that is not finite as a
/// float gives the default.
float readFloat(const JsonValue& object, std::string_view name, float fallback);

/// A boolean; a number is true from 1 up; a text is true only when it is "1", "true", "TRUE" or
/// "True".
bool readBool(const JsonValue& object, std::string_view name, bool fallback);

/// A text, or a number written as an integer.
std::string readString(const JsonValue& object, std::string_view name, std::string_view fallback);

/// A text up to its first NUL character, or the decimal integer of a number; the default for any
/// other kind.
std::string valueToString(const JsonValue& value, std::string_view fallback);

/// A number or a leading number of a text, as `readFloat` takes it, from a value itself.
float valueToFloat(const JsonValue& value, float fallback);

/// Calls `visit` with every element of the array member `name`, in order; nothing when the member
/// is missing or no array.
template <class Visit>
void forEachInArray(const JsonValue& object, std::string_view name, Visit&& visit) {
    if (const JsonValue* array = kv::util::findArray(object, name)) {
        for (const JsonValue& element : array->GetArray()) visit(element);
    }
}

/// The catalogue reference of an item: "refid", else "assetId", else the "id" of "asset". The
/// first of them that is present decides, whatever its kind.
std::string readAssetId(const JsonValue& object);

/// "x", "y" and "z", each 0 when missing, not scaled.
kv::util::Vec3 readPoint(const JsonValue& object);

/// Appends the outline "poly" in metres and links every point to the next, the last to the first.
void readPoly(const JsonValue& object, std::vector<model::PolyPoint>& points);

/// Fills one side of a wall from its decoration object, in metres. Without a "texture" object the
/// picture fields stay as they are.
void readWallDecor(const JsonValue& object, model::WallDecor& decor);

}  // namespace kv::engine
