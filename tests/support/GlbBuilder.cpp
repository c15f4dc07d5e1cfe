/*
 * Assembles binary glTF files in memory for tests. QuadModel starts from a fixed JSON text and a
 * body that matches it; tests edit the JSON through set or the public members directly, and
 * makeGlb then wraps the two in a container. Nothing compares the JSON with the body, so a test
 * can write a file whose counts or offsets disagree with its bytes.
 */
#include "support/GlbBuilder.h"

#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <stdexcept>

namespace kv::test {
namespace {

// Writes the lowest byte first whatever the host's byte order: 0x46546c67 goes out as 67 6c 54 46,
// which reads "glTF".
void putWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Copies the values as they lie in memory, so they match glTF's little-endian data on a
// little-endian host.
template <class T>
void append(std::vector<uint8_t>& out, std::initializer_list<T> values) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(values.begin());
    out.insert(out.end(), bytes, bytes + values.size() * sizeof(T));
}

// The view offsets follow the order and sizes of the appends in QuadModel's constructor: 48 + 48 +
// 32 + 12 + 4 = 144 bytes. Accessors 4 and 5 reuse views 0 and 3, so both primitives read the same
// positions and indices.
constexpr const char* kQuadJson = R"({
  "asset": {"version": "2.0"},
  "buffers": [{"byteLength": 144}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 48},
    {"buffer": 0, "byteOffset": 48, "byteLength": 48},
    {"buffer": 0, "byteOffset": 96, "byteLength": 32},
    {"buffer": 0, "byteOffset": 128, "byteLength": 12},
    {"buffer": 0, "byteOffset": 140, "byteLength": 4}
  ],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
     "min": [0, 0, 0], "max": [1, 2, 0]},
    {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
    {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
    {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"},
    {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
     "min": [0, 0, 0], "max": [1, 2, 0]},
    {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"}
  ],
  "images": [{"bufferView": 4, "mimeType": "image/png"}],
  "materials": [{"name": "white"}],
  "meshes": [{"primitives": [
    {"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0},
    {"attributes": {"POSITION": 4}, "indices": 5, "material": 0}
  ]}],
  "nodes": [{"mesh": 0, "translation": [5, 0, 0]}],
  "scenes": [{"nodes": [0]}],
  "scene": 0
})";

}  // namespace

std::vector<uint8_t> makeGlb(const std::string& json, const std::vector<uint8_t>& body,
                             uint32_t version) {
    std::vector<uint8_t> out;
    std::string text = json;
    std::vector<uint8_t> data = body;
    if (version != 1) {
        // Rounds up to a multiple of four, so 13 bytes become 16 and 16 stay. It precedes the
        // length words because those count the padding.
        text.resize((text.size() + 3) / 4 * 4, ' ');
        data.resize((data.size() + 3) / 4 * 4, 0);
    }
    const size_t bodyHead = version == 1 ? 0 : 8;
    putWord(out, 0x46546c67);  // "glTF"
    putWord(out, version);
    // The 20 covers the five words up to the JSON text. With 16 bytes of JSON and 144 of body,
    // version 2 totals 20 + 16 + 8 + 144 = 188.
    putWord(out, static_cast<uint32_t>(20 + text.size() + bodyHead + data.size()));
    putWord(out, static_cast<uint32_t>(text.size()));
    putWord(out, version == 1 ? 0 : 0x4e4f534a);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    if (version != 1) {
        // Written for an empty body too, as a chunk of length 0.
        putWord(out, static_cast<uint32_t>(data.size()));
        putWord(out, 0x004e4942);  // "BIN"
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

QuadModel::QuadModel() : document(util::parseJson(kQuadJson)) {
    append<float>(body, {0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0});
    append<float>(body, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    append<float>(body, {0, 0, 1, 0, 1, 1, 0, 1});
    append<uint16_t>(body, {0, 1, 2, 0, 2, 3});
    append<uint8_t>(body, {0x89, 'P', 'N', 'G'});
}

QuadModel& QuadModel::set(const std::string& pointer, const std::string& json) {
    const rapidjson::Pointer path(pointer.c_str());
    // Throws on a malformed pointer or value, so that a typo in a test does not pass for a change
    // to the model.
    if (!path.IsValid()) throw std::invalid_argument("not a JSON pointer: " + pointer);
    if (json.empty()) {
        path.Erase(document);
        return *this;
    }
    util::JsonDocument value = util::parseJson(json);
    if (value.HasParseError()) throw std::invalid_argument("not JSON: " + json);
    // `value` owns its memory and dies on return, so the tree is copied with the target document's
    // allocator.
    path.Set(document, rapidjson::Value(value, document.GetAllocator()));
    return *this;
}

std::string QuadModel::json() const {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    document.Accept(writer);
    return text.GetString();
}

}  // namespace kv::test
