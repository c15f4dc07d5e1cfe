/*
 * Runs the exporter and splits the container it returns into JSON and binary data for tests to
 * query. exportMeshes wraps meshes in a scene node and goes through exportFile, which hands the
 * bytes to the constructor; that checks the layout once, and the accessors then read the parsed
 * JSON.
 */
#include "ExportedFile.h"

#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "foundation/Json.h"
#include "scene/Node.h"
#include "support/GltfBuilder.h"

namespace kv::test {
uint32_t word(const std::vector<uint8_t>& bytes, size_t offset) {
    if (offset + 4 > bytes.size()) return 0;
    // Bytes are widened before the shift, as a promoted int could overflow when shifted by 24.
    return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
           uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
}

ExportedFile::ExportedFile(std::vector<uint8_t> container) : bytes(std::move(container)) {
    EXPECT_EQ(word(bytes, 0), 0x46546C67u);
    EXPECT_EQ(word(bytes, 4), 2u);
    EXPECT_EQ(word(bytes, 8), bytes.size());
    const uint32_t jsonLength = word(bytes, 12);
    EXPECT_EQ(jsonLength % 4, 0u);
    EXPECT_EQ(word(bytes, 16), 0x4E4F534Au);
    // Widening to size_t keeps a huge length from wrapping round and passing this test. On failure
    // the JSON stays null, so the accessors report missing members.
    if (20 + size_t{jsonLength} + 8 > bytes.size()) {
        ADD_FAILURE() << "The JSON chunk runs past the container";
        return;
    }
    chunkText.assign(bytes.begin() + 20, bytes.begin() + 20 + jsonLength);
    while (!chunkText.empty() && chunkText.back() == ' ') chunkText.pop_back();
    json = util::parseJson(chunkText);
    EXPECT_TRUE(json.IsObject()) << chunkText;

    // The JSON starts at byte 20 and an 8-byte chunk header follows it: a JSON length of 100 puts
    // the binary data at 128.
    const size_t binaryStart = 28 + size_t{jsonLength};
    const uint32_t binaryLength = word(bytes, 20 + jsonLength);
    EXPECT_EQ(binaryLength % 4, 0u);
    EXPECT_EQ(word(bytes, 24 + jsonLength), 0x004E4942u);
    EXPECT_EQ(binaryStart + binaryLength, bytes.size());
    // Repeated because the expectation above does not stop the constructor.
    if (binaryStart + binaryLength <= bytes.size()) {
        binary.assign(bytes.begin() + binaryStart, bytes.begin() + binaryStart + binaryLength);
    }
}

const rapidjson::Value& ExportedFile::operator[](const char* name) const {
    // Static, since a reference to it is returned.
    static const rapidjson::Value null;
    const auto* member = json.IsObject() ? util::findMember(json, name) : nullptr;
    return member ? *member : null;
}

std::string ExportedFile::text(const char* name, int index) const {
    const auto& array = (*this)[name];
    if (!array.IsArray() || index < 0 || index >= static_cast<int>(array.Size())) return "";
    return jsonText(array[index]);
}

int ExportedFile::count(const char* name) const {
    const auto& array = (*this)[name];
    return array.IsArray() ? static_cast<int>(array.Size()) : 0;
}

ExportedFile exportFile(gltf::GLTFExportSettings settings) {
    return ExportedFile(gltf::GLTFExport(std::move(settings)));
}

ExportedFile exportMeshes(std::vector<std::shared_ptr<gltf::Mesh>> meshes,
                          gltf::GLTFExportSettings settings) {
    auto node = std::make_shared<viewer::scenegraph::Node>("");
    node->setGltfNode(meshNode(std::move(meshes)));
    settings.roots = {node};
    return exportFile(std::move(settings));
}

std::string jsonText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace kv::test
