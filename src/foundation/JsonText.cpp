/*
 * Writes a JSON value as compact text and checks or repairs UTF-8 on the way. `toCompactJson`
 * walks the value with its own stack of open containers and hands each key, scalar, start and end
 * to `TotalWriter`, which replaces what RapidJSON's writer would refuse. Repair, validation and
 * the writer's strings all rest on `sequenceLength`, so they agree on which bytes are well formed.
 */
#include "foundation/JsonText.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace kv::util {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

/// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when there is none.
size_t sequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };

    // `text` must not be empty; the callers in this file pass a rest that holds at least one byte.
    const uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // The range of the second byte, which rules out the rest.
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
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
    // The size is tested first, so that `byte(1)` never reads past the end. For E0 80 80 the
    // second byte is below 0xA0, and the result is 0; E2 82 AC passes and gives 3.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (!continuation(i)) return 0;
    }
    return length;
}

/// RapidJSON's compact writer, made total: it can no longer stop half way through a document.
class TotalWriter {
public:
    // The writer appends to `buffer` for as long as it is used, so the buffer has to be declared
    // before it and outlive it.
    TotalWriter(rapidjson::StringBuffer& buffer, InvalidUtf8 strings)
        : writer_(buffer), repair_(strings == InvalidUtf8::Repair) {}

    /// Writes a scalar, or opens an object or array and returns true.
    bool open(const rapidjson::Value& value) {
        switch (value.GetType()) {
        case rapidjson::kNullType: writer_.Null(); break;
        case rapidjson::kFalseType: writer_.Bool(false); break;
        case rapidjson::kTrueType: writer_.Bool(true); break;
        case rapidjson::kStringType: string(value, false); break;
        case rapidjson::kNumberType: number(value); break;
        case rapidjson::kObjectType: writer_.StartObject(); return true;
        case rapidjson::kArrayType: writer_.StartArray(); return true;
        }
        return false;
    }

    // Takes only a value for which `open` returned true; whatever is no object is therefore an
    // array.
    void close(const rapidjson::Value& value) {
        if (value.IsObject()) {
            writer_.EndObject();
        } else {
            writer_.EndArray();
        }
    }

    void key(const rapidjson::Value& name) { string(name, true); }

private:
    /// The number as RapidJSON's own `Accept` gives it to a writer, by its stored kind.
    void number(const rapidjson::Value& value) {
        if (value.IsDouble()) {
            const double number = value.GetDouble();
            // RapidJSON's writer refuses NaN and infinities by default and writes nothing for
            // them, which would leave a key without its value.
            writer_.Double(std::isfinite(number) ? number : 0.0);
        } else if (value.IsInt()) {
            // The order matters because the kinds overlap: 5 is an int, an unsigned and both
            // 64-bit kinds at once. Only numbers above the signed 64-bit range reach the last
            // branch.
            writer_.Int(value.GetInt());
        } else if (value.IsUint()) {
            writer_.Uint(value.GetUint());
        } else if (value.IsInt64()) {
            writer_.Int64(value.GetInt64());
        } else {
            writer_.Uint64(value.GetUint64());
        }
    }

    void string(const rapidjson::Value& value, bool isKey) {
        const std::string_view text(value.GetString(), value.GetStringLength());
        // Valid text goes to the writer straight from the document; only text that needs repair is
        // copied.
        if (!repair_ || isValidUtf8(text)) return write(text, isKey);
        // The repaired string is a temporary that lives until `write` returns, which is enough
        // because the writer copies the characters into its buffer.
        write(toValidUtf8(text), isKey);
    }

    void write(std::string_view text, bool isKey) {
        const auto length = static_cast<rapidjson::SizeType>(text.size());
        if (isKey) {
            writer_.Key(text.data(), length);
        } else {
            writer_.String(text.data(), length);
        }
    }

    rapidjson::Writer<rapidjson::StringBuffer> writer_;
    bool repair_;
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
    // A first estimate only: each replaced byte grows from one byte to three.
    valid.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text.substr(i));
        if (length == 0) {
            valid += kReplacement;
            // Only one byte is skipped, so that a valid character behind a broken sequence
            // survives. E2 82 41 becomes two replacement characters followed by the letter A.
            ++i;
        } else {
            valid.append(text.substr(i, length));
            i += length;
        }
    }
    return valid;
}

std::string toCompactJson(const rapidjson::Value& value, InvalidUtf8 strings) {
    rapidjson::StringBuffer buffer;
    TotalWriter writer(buffer, strings);
    /// An object or array being written, and the position of its next member or element.
    struct Open {
        const rapidjson::Value* value;
        rapidjson::SizeType next;
    };
    std::vector<Open> open;
    // A scalar at the top is complete after this call, and the loop does not run.
    if (writer.open(value)) open.push_back({&value, 0});
    while (!open.empty()) {
        const rapidjson::Value& current = *open.back().value;
        // The position is advanced in the stack entry before a child is pushed, since the push may
        // move the entries. `current` stays good because it refers to the value, not to the entry.
        const rapidjson::SizeType next = open.back().next++;
        const bool isObject = current.IsObject();
        // An empty container ends here on its first pass. For {"a":[1]} the steps are: open the
        // object, key a, open the array, 1, close the array, close the object.
        if (next == (isObject ? current.MemberCount() : current.Size())) {
            writer.close(current);
            open.pop_back();
            continue;
        }
        const rapidjson::Value* child = nullptr;
        if (isObject) {
            const auto& member = current.MemberBegin()[next];
            // The writer puts in commas and colons by itself, counting on keys and values arriving
            // strictly in turn.
            writer.key(member.name);
            child = &member.value;
        } else {
            child = &current[next];
        }
        if (writer.open(*child)) open.push_back({child, 0});
    }
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace kv::util
