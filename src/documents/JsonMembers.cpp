/*
 * Converts members of a parsed JSON object into plain values, outlines and wall decoration without
 * ever failing. The read functions look a member up by name and pass what they find to a
 * conversion chosen by its JSON kind; the two valueTo functions do the same for a value already in
 * hand. Numbers pass through range checks before they are narrowed, so no cast can overflow. The
 * composite readers at the end are built from these and turn centimetres into metres, except for
 * the point reader, which leaves scaling to its caller.
 */
#include "documents/JsonMembers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/Units.h"

namespace kv::engine {

using kv::util::findMember;
using kv::util::kCentimetresPerMetre;

namespace {

// Casting a double outside the range of int32_t is undefined, so both limits are tested first: 3e9
// gives 2147483647 and -2.7 gives -2.
int32_t clampToInt(double number) {
    using Limits = std::numeric_limits<int32_t>;
    // The negated comparison is also true for NaN, which therefore ends here as 0 and never
    // reaches the cast.
    if (!(number > Limits::min())) return std::isnan(number) ? 0 : Limits::min();
    if (!(number < Limits::max())) return Limits::max();
    return static_cast<int32_t>(number);
}

/// The leading integer of a NUL-terminated text, as the C library's atoi reads it, but clamped.
int32_t leadingInt(const char* text) {
    // The C library saturates at the limits of long long, so even a text of thirty digits arrives
    // beyond the int32_t range and is clamped below.
    const long long number = std::strtoll(text, nullptr, 10);
    using Limits = std::numeric_limits<int32_t>;
    if (number < Limits::min()) return Limits::min();
    if (number > Limits::max()) return Limits::max();
    return static_cast<int32_t>(number);
}

/// A double narrowed to a finite float, or nothing.
bool toFiniteFloat(double number, float& result) {
    // Written as a negated "at most" so that NaN fails as well as infinity. On failure the result
    // is left untouched, which the number case of valueToFloat relies on to keep its default.
    if (!(std::fabs(number) <= std::numeric_limits<float>::max())) return false;
    result = static_cast<float>(number);
    return true;
}

bool isTrueText(std::string_view text) {
    return text == "1" || text == "true" || text == "TRUE" || text == "True";
}

}  // namespace

float valueToFloat(const JsonValue& value, float fallback) {
    float result = fallback;
    if (value.IsNumber()) {
        toFiniteFloat(value.GetDouble(), result);
    } else if (value.IsString()) {
        // Strings of the document are NUL-terminated; the conversion stops at the first NUL.
        result = 0;
        // "12.5cm" gives 12.5 and "abc" gives 0, but "1e999" becomes infinite and gives the
        // default.
        if (!toFiniteFloat(std::strtod(value.GetString(), nullptr), result)) result = fallback;
    }
    return result;
}

int32_t readInt(const JsonValue& object, std::string_view name, int32_t fallback) {
    const JsonValue* value = findMember(object, name);
    if (!value) return fallback;
    if (value->IsInt()) return value->GetInt();
    // Takes numbers that are fractional or too large for the exact case above: 2.9 gives 2.
    if (value->IsNumber()) return clampToInt(value->GetDouble());
    if (value->IsString()) return leadingInt(value->GetString());
    return fallback;
}

float readFloat(const JsonValue& object, std::string_view name, float fallback) {
    const JsonValue* value = findMember(object, name);
    return value ? valueToFloat(*value, fallback) : fallback;
}

bool readBool(const JsonValue& object, std::string_view name, bool fallback) {
    const JsonValue* value = findMember(object, name);
    if (!value) return fallback;
    if (value->IsBool()) return value->GetBool();
    if (value->IsNumber()) return value->GetDouble() >= 1;
    // A text outside the accepted spellings, such as "yes", is false even when the default is
    // true.
    if (value->IsString()) return isTrueText(value->GetString());
    return fallback;
}

std::string valueToString(const JsonValue& value, std::string_view fallback) {
    if (value.IsString()) return value.GetString();
    // Integer kinds are tried before the double, which cannot hold every integer above 2^53:
    // 9007199254740993 would lose its last digit there.
    if (value.IsInt()) return std::to_string(value.GetInt());
    if (value.IsInt64()) return std::to_string(value.GetInt64());
    if (value.IsUint64()) return std::to_string(value.GetUint64());
    if (value.IsNumber()) {
        // A fractional number gives its integer part.
        const double number = std::trunc(value.GetDouble());
        // The bound lies just under 2^63, about 9.22e18, so the cast stays defined. A larger
        // double gives the default.
        if (std::fabs(number) < 9.2e18) return std::to_string(static_cast<long long>(number));
    }
    return std::string(fallback);
}

std::string readString(const JsonValue& object, std::string_view name, std::string_view fallback) {
    const JsonValue* value = findMember(object, name);
    return value ? valueToString(*value, fallback) : std::string(fallback);
}

std::string readAssetId(const JsonValue& object) {
    // A "refid" that is null gives an empty text and does not fall through to "assetId".
    if (findMember(object, "refid")) return readString(object, "refid", "");
    if (findMember(object, "assetId")) return readString(object, "assetId", "");
    if (const JsonValue* asset = findMember(object, "asset")) return readString(*asset, "id", "");
    return {};
}

kv::util::Vec3 readPoint(const JsonValue& object) {
    return {readFloat(object, "x", 0), readFloat(object, "y", 0), readFloat(object, "z", 0)};
}

void readPoly(const JsonValue& object, std::vector<model::PolyPoint>& points) {
    forEachInArray(object, "poly", [&](const JsonValue& element) {
        model::PolyPoint& point = points.emplace_back();
        point.point = readPoint(element) / kCentimetresPerMetre;
        // "cx" alone marks a curve; an element with only "cy" or "cz" stays straight.
        if (findMember(element, "cx")) {
            point.curved = true;
            point.control = kv::util::Vec3(readFloat(element, "cx", 0), readFloat(element, "cy", 0),
                                           readFloat(element, "cz", 0)) /
                            kCentimetresPerMetre;
        }
    });
    // Linking waits until all points are in, since a point's successor is not known while it is
    // read. With three points, index 2 links to 3 % 3 = 0. An empty outline skips the loop and so
    // the division by zero.
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].next = points[(i + 1) % points.size()].point;
    }
}

void readWallDecor(const JsonValue& object, model::WallDecor& decor) {
    // Colour and asset are overwritten even when missing, unlike the texture fields below.
    decor.color = readString(object, "color", "");
    decor.assetId = readAssetId(object);
    const JsonValue* texture = kv::util::findObject(object, "texture");
    if (!texture) return;
    decor.hasTexture = true;
    decor.tlx = readFloat(*texture, "tlx", 0) / kCentimetresPerMetre;
    decor.tly = readFloat(*texture, "tly", 0) / kCentimetresPerMetre;
    // The default of 1 is in centimetres too, so a missing corner lands at 0.01 m.
    decor.brx = readFloat(*texture, "brx", 1) / kCentimetresPerMetre;
    decor.bry = readFloat(*texture, "bry", 1) / kCentimetresPerMetre;
    decor.src = readString(*texture, "src", "");
    decor.fit = readString(*texture, "fit", "free");
}

}  // namespace kv::engine
