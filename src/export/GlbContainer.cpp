/*
 * Frames a JSON text and a binary chunk as one GLB byte vector. All sizes are settled and checked
 * before anything is allocated; then a single cursor walks the vector from the header to the
 * binary data, each step leaving it where the next block starts.
 */
#include "export/GlbContainer.h"

#include <cstring>
#include <limits>

#include "foundation/LogMessage.h"

namespace kv::gltf {
namespace {

constexpr uint32_t kMagic = 0x46546C67;        // "glTF"
constexpr uint32_t kVersion = 2;               // the container version written
constexpr uint32_t kJsonChunk = 0x4E4F534A;    // "JSON"
constexpr uint32_t kBinaryChunk = 0x004E4942;  // "BIN\0"
/// Bytes: magic, version and length.
constexpr size_t kHeaderSize = 12;
/// Bytes: length and type.
constexpr size_t kChunkHeaderSize = 8;

// Stores the lowest byte first on any host, as GLB requires: kMagic comes out as 67 6C 54 46,
// which reads "glTF". Moves `out` on by four bytes, which the caller must have room for.
void putWord(uint8_t*& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) *out++ = static_cast<uint8_t>(word >> shift);
}

}  // namespace

std::vector<uint8_t> packGlb(std::string_view json, const BinaryChunk& binary) {
    // Rounds up to a multiple of 4: 13 bytes give 16, 16 stay 16 and 0 stays 0.
    const size_t jsonLength = (json.size() + 3) / 4 * 4;
    const size_t binaryLength = binary.length();
    const size_t total = kHeaderSize + 2 * kChunkHeaderSize + jsonLength + binaryLength;
    // The casts to uint32_t below rely on this check; without it a length could wrap.
    if (jsonLength > std::numeric_limits<uint32_t>::max() ||
        binaryLength > std::numeric_limits<uint32_t>::max() ||
        total > std::numeric_limits<uint32_t>::max()) {
        util::LogMessage(util::LogLevel::Error)
            << "Export of " << total << " bytes is too large for a GLB container";
        return {};
    }

    std::vector<uint8_t> container(total);
    uint8_t* out = container.data();
    putWord(out, kMagic);
    putWord(out, kVersion);
    putWord(out, static_cast<uint32_t>(total));
    putWord(out, static_cast<uint32_t>(jsonLength));
    putWord(out, kJsonChunk);
    if (!json.empty()) std::memcpy(out, json.data(), json.size());
    // At most three bytes. The zeros that the vector starts with would not do, since JSON does not
    // take them for whitespace.
    std::memset(out + json.size(), ' ', jsonLength - json.size());
    out += jsonLength;
    putWord(out, static_cast<uint32_t>(binaryLength));
    putWord(out, kBinaryChunk);
    binary.copyTo(out);
    return container;
}

}  // namespace kv::gltf
