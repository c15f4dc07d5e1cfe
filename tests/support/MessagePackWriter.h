#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

/// Writes the MessagePack dialect of the model service, element by element: binaries with the
/// lead bytes 0xd8 and 0xd9. Maps and arrays are headers followed by their elements.
class MessagePackWriter {
public:
    MessagePackWriter& map(uint32_t pairs);
    MessagePackWriter& array(uint32_t elements);
    MessagePackWriter& string(const std::string& text);
    MessagePackWriter& binary(const std::vector<uint8_t>& payload);
    MessagePackWriter& uint(uint32_t value);  ///< The shortest unsigned form.
    MessagePackWriter& float64(double value);
    MessagePackWriter& boolean(bool value);
    MessagePackWriter& raw(std::initializer_list<uint8_t> bytes);

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void bigEndian(uint64_t value, int bytes);
    std::vector<uint8_t> bytes_;
};

/// The 32-byte vertices of the model format: position, texture coordinate, normal.
std::vector<uint8_t> vertexBytes(const std::vector<std::vector<float>>& vertices);

}  // namespace kv::test
