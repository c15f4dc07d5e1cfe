#include "export/JsonText.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>

namespace kv::gltf {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

/// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when there is none.
size_t sequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };

    const uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // The range of the second byte, which rules out the rest.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (!continuation(i)) return 0;
    }
    return length;
}

/// RapidJSON's compact writer, made total: it can no longer stop half way through a document.
/// `Accept` calls these by the handler's own type, so they hide the base class's.
class SafeWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
public:
    using Base = rapidjson::Writer<rapidjson::StringBuffer>;
    using Base::Base;

    bool Double(double value) { return Base::Double(std::isfinite(value) ? value : 0.0); }

    bool String(const Ch* text, rapidjson::SizeType length, bool copy = false) {
        const std::string_view view(text, length);
        if (isValidUtf8(view)) return Base::String(text, length, copy);
        const std::string valid = toValidUtf8(view);
        return Base::String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()), true);
    }

    bool Key(const Ch* text, rapidjson::SizeType length, bool copy = false) {
        return String(text, length, copy);
    }
};

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string toValidUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text.substr(i));
        if (length == 0) {
            valid += kReplacement;
            ++i;
        } else {
            valid.append(text.substr(i, length));
            i += length;
        }
    }
    return valid;
}

std::string toCompactJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    SafeWriter writer(buffer);
    value.Accept(writer);
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace kv::gltf
