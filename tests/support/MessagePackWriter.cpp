/*
 * Appends encoded values to one growing byte list, each call returning the writer so that calls
 * chain. Nothing checks that a map or array header is followed by as many elements as it
 * announces; the caller keeps that count.
 */
#include "support/MessagePackWriter.h"

#include <cstring>

namespace kv::test {

void MessagePackWriter::bigEndian(uint64_t value, int bytes) {
    // Most significant byte first: 0x0102 in two bytes gives 01 02.
    for (int i = bytes - 1; i >= 0; --i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

MessagePackWriter& MessagePackWriter::map(uint32_t pairs) {
    if (pairs < 16) {
        // Up to 15 pairs fit into the lead byte, so 3 pairs give 0x83. A pair is a key and a
        // value, two elements to write.
        bytes_.push_back(static_cast<uint8_t>(0x80 + pairs));
    } else if (pairs < 0x10000) {
        bytes_.push_back(0xde);
        bigEndian(pairs, 2);
    } else {
        bytes_.push_back(0xdf);
        bigEndian(pairs, 4);
    }
    return *this;
}

MessagePackWriter& MessagePackWriter::array(uint32_t elements) {
    // Holds for at most 15 elements; 16 would give 0xa0, the header of an empty string.
    bytes_.push_back(static_cast<uint8_t>(0x90 + elements));  // Fixarrays only.
    return *this;
}

MessagePackWriter& MessagePackWriter::string(const std::string& text) {
    // The size counts bytes, not characters. From 32 bytes on, the four-byte length is used
    // whatever the size.
    if (text.size() < 32) {
        bytes_.push_back(static_cast<uint8_t>(0xa0 + text.size()));
    } else {
        bytes_.push_back(0xdb);
        bigEndian(text.size(), 4);
    }
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

MessagePackWriter& MessagePackWriter::binary(const std::vector<uint8_t>& payload) {
    if (payload.size() < 0x10000) {
        bytes_.push_back(0xd8);
        bigEndian(payload.size(), 2);
    } else {
        bytes_.push_back(0xd9);
        bigEndian(payload.size(), 4);
    }
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return *this;
}

MessagePackWriter& MessagePackWriter::uint(uint32_t value) {
    // Examples of the steps: 100 gives 64, 200 gives cc c8, and 300 gives cd 01 2c.
    if (value < 0x80) {
        bytes_.push_back(static_cast<uint8_t>(value));
    } else if (value < 0x100) {
        raw({0xcc, static_cast<uint8_t>(value)});
    } else if (value < 0x10000) {
        bytes_.push_back(0xcd);
        bigEndian(value, 2);
    } else {
        bytes_.push_back(0xce);
        bigEndian(value, 4);
    }
    return *this;
}

MessagePackWriter& MessagePackWriter::float64(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bytes_.push_back(0xcb);
    bigEndian(bits, 8);
    return *this;
}

MessagePackWriter& MessagePackWriter::boolean(bool value) {
    bytes_.push_back(value ? 0xc3 : 0xc2);
    return *this;
}

MessagePackWriter& MessagePackWriter::raw(std::initializer_list<uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
}

std::vector<uint8_t> vertexBytes(const std::vector<std::vector<float>>& vertices) {
    std::vector<uint8_t> bytes;
    for (const auto& vertex : vertices) {
        float floats[8] = {};
        // Short vertices are padded with zeros and long ones cut at eight floats, so each takes 32
        // bytes: three floats fill 12 and leave 20 zero. The floats keep the byte order of the
        // host.
        std::memcpy(floats, vertex.data(), std::min<size_t>(vertex.size(), 8) * sizeof(float));
        const auto* p = reinterpret_cast<const uint8_t*>(floats);
        bytes.insert(bytes.end(), p, p + sizeof floats);
    }
    return bytes;
}

}  // namespace kv::test
