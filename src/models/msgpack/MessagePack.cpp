#include "models/msgpack/MessagePack.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ostream>
#include <sstream>
#include <unordered_map>

#include "foundation/LogMessage.h"

namespace kv::util {
namespace {

const MessagePackValue kEmpty;

uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

/// How an element is laid out, from its lead byte.
struct Layout {
    MessagePackType type = MessagePackType::Unknown;
    int header = 1;       ///< Lead byte and length or count field.
    int64_t payload = 0;  ///< Bytes after the header, for scalars, strings and binaries.
    int64_t nested = 0;   ///< Elements after the header, for maps and arrays.
};

/// Reads the length or count field too, so it needs the bytes of the header: false when they
/// are not there.
bool layoutOf(const uint8_t* p, int left, Layout& layout) {
    const uint8_t b = p[0];
    const auto field = [&](int bytes) {
        if (left < 1 + bytes) return false;
        layout.header = 1 + bytes;
        return true;
    };
    using T = MessagePackType;
    if (b <= 0x7f) return layout.type = T::Int, true;
    if (b == 0xc2 || b == 0xc3) return layout.type = T::Bool, true;
    if (b == 0xc0) return layout.type = T::Nil, true;
    if (b >= 0xcc && b <= 0xcf) {
        layout.type = T::Int;
        layout.payload = int64_t{1} << (b - 0xcc);
        return true;
    }
    if (b == 0xcb) return layout.type = T::Double, layout.payload = 8, true;
    if (b == 0xca) return layout.type = T::Float, layout.payload = 4, true;
    if (b >= 0x80 && b <= 0x8f)
        return layout.type = T::Map, layout.nested = int64_t{2} * (b - 0x80), true;
    if (b == 0xde || b == 0xdf) {
        if (!field(b == 0xde ? 2 : 4)) return false;
        const uint32_t count = bigEndian(p + 1, layout.header - 1);
        layout.type = T::Map;
        // A 32-bit count is signed: one with its top bit set counts no pairs.
        layout.nested = count > INT32_MAX ? 0 : 2 * int64_t{count};
        return true;
    }
    if (b >= 0x90 && b <= 0x9f) return layout.type = T::Array, layout.nested = b - 0x90, true;
    if (b >= 0xa0 && b <= 0xbf) return layout.type = T::String, layout.payload = b - 0xa0, true;
    if (b == 0xd8 || b == 0xd9 || b == 0xda || b == 0xdb) {
        if (!field(b == 0xd8 || b == 0xda ? 2 : 4)) return false;
        layout.type = b == 0xd8 || b == 0xd9 ? T::Binary : T::String;
        layout.payload = bigEndian(p + 1, layout.header - 1);
        return true;
    }
    return true;  // Unknown.
}

/// Children reserved ahead of their parsing. A count is only a claim: reserving all that it claims
/// at every level of a deep tree would cost the input's length many times over.
constexpr int64_t kMaxReserved = 1024;

std::string hex(uint8_t byte) {
    std::ostringstream out;
    out << std::hex << static_cast<int>(byte);
    return out.str();
}

}  // namespace

MessagePackDocument::MessagePackDocument(const std::vector<uint8_t>& input)
    : copy_(input), bytes_(&copy_), root(parseAll(copy_)) {}

MessagePackDocument::MessagePackDocument(const std::vector<uint8_t>& input, Borrowing)
    : bytes_(&input), root(parseAll(input)) {}

/// What one parse may still spend: elements that follow the end of the input, and have no bytes,
/// cost no input, so each of them costs one of these.
struct MessagePackDocument::Parse {
    int64_t emptyElementsLeft;
};

MessagePackValue MessagePackDocument::parseAll(const std::vector<uint8_t>& input) const {
    return parseElement(input.data(), static_cast<int>(std::min<size_t>(input.size(), INT_MAX)));
}

MessagePackValue MessagePackDocument::parseElement(const uint8_t* p, int left) const {
    Parse parse{std::max(left, 0)};
    return parseElement(p, left, 0, parse);
}

MessagePackValue MessagePackDocument::parseElement(const uint8_t* p, int left, int depth,
                                                   Parse& parse) const {
    MessagePackValue value;
    value.data = p;
    value.size = left;
    if (left <= 0) {
        value.size = 0;
        return value;
    }
    // Whatever cannot be read takes the rest of the input, so that no later element is read.
    const auto rest = [&](const char* why) {
        LogMessage(LogLevel::Error) << why;
        value.type = MessagePackType::Unknown;
        value.children.clear();
        value.size = left;
        return value;
    };
    Layout layout;
    const bool headerFits = layoutOf(p, left, layout);
    if (layout.type == MessagePackType::Unknown && headerFits) {
        return rest(("Unknown value type " + hex(p[0]) + "... parsing will fail!").c_str());
    }
    // Every nested element takes at least one byte.
    if (!headerFits || layout.header + layout.payload + layout.nested > left) {
        return rest("MessagePack element runs past the end of its input");
    }
    if (layout.nested > 0 && depth >= MessagePackDocument::kMaxDepth) {
        return rest("MessagePack elements nest too deep");
    }
    value.type = layout.type;
    if (layout.nested == 0) {
        value.size = static_cast<int>(layout.header + layout.payload);
        return value;
    }
    value.children.reserve(static_cast<size_t>(std::min(layout.nested, kMaxReserved)));
    int offset = layout.header;
    for (int64_t i = 0; i < layout.nested; ++i) {
        if (offset == left) {
            // The input has ended: the rest are empty, as far as the budget for them goes.
            const int64_t empty = layout.nested - i;
            if (empty > parse.emptyElementsLeft) break;
            parse.emptyElementsLeft -= empty;
            value.children.resize(value.children.size() + static_cast<size_t>(empty),
                                  MessagePackValue{p + left, 0, MessagePackType::Unknown, {}});
            break;
        }
        value.children.push_back(parseElement(p + offset, left - offset, depth + 1, parse));
        offset += value.children.back().size;
    }
    value.size = offset;
    return value;
}

const MessagePackValue& MessagePackValue::find(std::string_view key) const {
    if (type != MessagePackType::Map) return kEmpty;
    for (size_t i = 0; i + 1 < children.size(); i += 2) {
        if (children[i].stringView() == key) return children[i + 1];
    }
    return kEmpty;
}

std::vector<std::string> MessagePackValue::keys() const {
    std::vector<std::string> result;
    if (type != MessagePackType::Map) return result;
    for (size_t i = 0; i + 1 < children.size(); i += 2) result.push_back(children[i].getString());
    return result;
}

int MessagePackValue::count() const {
    return type == MessagePackType::Array ? static_cast<int>(children.size()) : 0;
}

const MessagePackValue& MessagePackValue::at(unsigned index) const {
    return index < static_cast<unsigned>(count()) ? children[index] : kEmpty;
}

int MessagePackValue::getInt() const {
    if (size == 0 || type == MessagePackType::Unknown) return 0;
    const uint8_t b = data[0];
    if (b < 0x80) return b;
    if (b == 0xcc && size >= 2) return data[1];
    if (b == 0xcd && size >= 3) return static_cast<int>(bigEndian(data + 1, 2));
    if (b == 0xce && size >= 5) return static_cast<int>(bigEndian(data + 1, 4));
    return 0;
}

float MessagePackValue::getFloat() const {
    return 0;
}

double MessagePackValue::getDouble() const {
    if (size < 9 || type == MessagePackType::Unknown || data[0] != 0xcb) return 0;
    const uint64_t bits = uint64_t{bigEndian(data + 1, 4)} << 32 | bigEndian(data + 5, 4);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool MessagePackValue::getBool() const {
    switch (type) {
    case MessagePackType::Int: return getInt() != 0;
    case MessagePackType::Double: return getDouble() != 0;
    case MessagePackType::Bool: return data[0] == 0xc3;
    default: return false;
    }
}

std::string_view MessagePackValue::stringView() const {
    if (size == 0 || type == MessagePackType::Unknown) return {};
    const uint8_t b = data[0];
    const int start = b <= 0xbf ? 1 : b == 0xda ? 3 : b == 0xdb ? 5 : size;
    return {reinterpret_cast<const char*>(data) + start, static_cast<size_t>(size - start)};
}

const uint8_t* MessagePackValue::binaryData() const {
    if (type != MessagePackType::Binary) return nullptr;
    return data + (data[0] == 0xd8 ? 3 : 5);
}

int MessagePackValue::binaryLength() const {
    if (type != MessagePackType::Binary) return 0;
    return size - (data[0] == 0xd8 ? 3 : 5);
}

std::vector<uint8_t> MessagePackValue::getBinary() const {
    if (type == MessagePackType::Binary) return {binaryData(), binaryData() + binaryLength()};
    if (size == 0) return {};
    return {data, data + size};
}

std::string MessagePackValue::print(const std::string& prefix, const std::string& indent) const {
    constexpr const char* kStep = "    ";
    std::ostringstream out;
    out << prefix;
    switch (type) {
    case MessagePackType::Map: {
        out << "{\n";
        // Each key with what a look-up of it finds: a repeated key shows its first value again.
        std::unordered_map<std::string_view, size_t> firstValues;
        for (size_t i = 0; i + 1 < children.size(); i += 2) {
            const std::string_view key = children[i].stringView();
            const size_t value = firstValues.emplace(key, i + 1).first->second;
            out << indent << kStep << key << " = " << children[value].print("", indent + kStep)
                << "\n";
        }
        out << indent << "}";
        break;
    }
    case MessagePackType::Array:
        out << "[\n";
        for (const MessagePackValue& element : children) {
            out << element.print(indent + kStep, indent + kStep) << "\n";
        }
        out << indent << "]";
        break;
    case MessagePackType::Int: out << getInt() << " (int)"; break;
    case MessagePackType::Float: out << getFloat() << " (float)"; break;
    case MessagePackType::Double: out << getDouble() << " (double)"; break;
    case MessagePackType::Bool: out << (getBool() ? 1 : 0) << " (bool)"; break;
    case MessagePackType::Nil: out << "null"; break;
    case MessagePackType::String: out << stringView() << " (string)"; break;
    case MessagePackType::Binary: out << "[data length: " << binaryLength() << "]"; break;
    case MessagePackType::Unknown:
        out << "NOT IMPLEMENTED YET: " << (size > 0 ? hex(data[0]) : std::string());
        break;
    }
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const MessagePackDocument& document) {
    return out << document.root;
}

std::ostream& operator<<(std::ostream& out, const MessagePackValue& value) {
    return out << value.print("", "");
}

}  // namespace kv::util
