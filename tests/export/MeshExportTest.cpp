/*
 * Checks how meshes become primitives, accessors, buffer views and bytes. The tests build
 * primitives from accessors in memory, export them and compare the JSON entries, and in one case
 * the binary data as well. The expected indices and offsets follow from the order of writing, so a
 * change to that order changes many of them. Other tests cover bounds, shared and interleaved
 * views, primitives that must be dropped, default materials and mesh names.
 */
#include <gmock/gmock.h>

#include <cstring>

#include "ExportedFile.h"
#include "support/GltfBuilder.h"

namespace kv::gltf {
namespace {

using test::exportMeshes;
using test::floatAccessor;
using test::indexAccessor;
using test::jsonText;
using test::meshOf;
using test::trianglePrimitive;

// Copies the bytes because the offset need not be aligned for a float; at() throws when it lies
// past the end.
float floatAt(const std::vector<uint8_t>& bytes, size_t offset) {
    float value = 0;
    std::memcpy(&value, &bytes.at(offset), sizeof value);
    return value;
}

TEST(MeshExport, AttributesInKeyOrderWithTrueBoundsOnPositionsOnly) {
    // A model in millimetres lies wholly beyond ten thousand.
    Primitive primitive =
        trianglePrimitive({{20000, -30000, 15000}, {25000, -12000, 15000}, {21000, -20000, 40000}},
                          {0, 1, 2}, nullptr, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    primitive.attributes["TEXCOORD_0"] = floatAccessor({0, 0, 1, 0, 0, 1}, 2);
    // Declared bounds that are wrong, which the export must not believe, nor change: the model
    // may be shared with readers that take no lock.
    primitive.attributes["POSITION"]->max = {1, 1, 1};
    primitive.attributes["POSITION"]->min = {0, 0, 0};
    auto mesh = meshOf({primitive});
    const auto file = exportMeshes({mesh});

    // NORMAL comes before POSITION because attributes are written in the order of their keys; the
    // indices follow as accessor 3.
    EXPECT_EQ(file.text("meshes", 0),
              "{\"primitives\":[{\"attributes\":{\"NORMAL\":0,\"POSITION\":1,\"TEXCOORD_0\":2},"
              "\"indices\":3,\"mode\":4}]}");
    // Each bound is taken per component: the largest x and y come from the second vertex, the
    // largest z from the third.
    EXPECT_EQ(file.text("accessors", 1),
              "{\"bufferView\":1,\"byteOffset\":0,\"componentType\":5126,\"count\":3,"
              "\"type\":\"VEC3\",\"max\":[25000.0,-12000.0,40000.0],"
              "\"min\":[20000.0,-30000.0,15000.0]}");
    EXPECT_EQ(file.text("accessors", 0),
              "{\"bufferView\":0,\"byteOffset\":0,\"componentType\":5126,\"count\":3,"
              "\"type\":\"VEC3\"}");
    EXPECT_EQ(file.text("accessors", 3),
              "{\"bufferView\":3,\"byteOffset\":0,\"componentType\":5123,\"count\":3,"
              "\"type\":\"SCALAR\"}");
    // The wrong bounds must still be in the source after the export.
    EXPECT_THAT(mesh->primitives[0].attributes["POSITION"]->max, ::testing::ElementsAre(1, 1, 1));
    EXPECT_THAT(mesh->primitives[0].attributes["POSITION"]->min, ::testing::ElementsAre(0, 0, 0));

    // Buffers go into the chunk in the order of writing, each at a multiple of 4.
    EXPECT_EQ(file.text("bufferViews", 0),
              "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":36,\"byteStride\":12}");
    // Normals and positions take 36 bytes each, so the third view starts at 72.
    EXPECT_EQ(file.text("bufferViews", 2),
              "{\"buffer\":0,\"byteOffset\":72,\"byteLength\":24,\"byteStride\":8}");
    // Indices get no stride. They end at 96 + 6 = 102, and the buffer is padded to 104.
    EXPECT_EQ(file.text("bufferViews", 3), "{\"buffer\":0,\"byteOffset\":96,\"byteLength\":6}");
    EXPECT_EQ(file.text("buffers", 0), "{\"byteLength\":104}");
    // The positions start at 36, and 12 bytes further is the x of the second vertex.
    EXPECT_EQ(floatAt(file.binary, 36 + 12), 25000.0f);
}

TEST(MeshExport, OneViewReadWithTwoStridesGetsTwoEntriesAndSharedAccessorsOne) {
    // Positions and their indices in one buffer view, as some files pack them.
    auto buffer = std::make_shared<Buffer>();
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // The fourth index is only filler: 36 bytes of positions and 8 of indices make 44, a multiple
    // of 4. The accessor below counts three.
    const uint16_t indices[] = {0, 1, 2, 0};
    buffer->data.resize(sizeof positions + sizeof indices);
    std::memcpy(buffer->data.data(), positions, sizeof positions);
    std::memcpy(buffer->data.data() + sizeof positions, indices, sizeof indices);
    auto view = std::make_shared<BufferView>();
    view->buffer = buffer;
    view->byteLength = static_cast<int>(buffer->data.size());
    auto position = std::make_shared<Accessor>();
    position->bufferView = view;
    position->componentType = kFloat;
    position->type = AccessorType::VEC3;
    position->count = 3;
    auto index = std::make_shared<Accessor>();
    index->bufferView = view;
    index->byteOffset = sizeof positions;
    index->componentType = kUnsignedShort;
    index->count = 3;

    Primitive first;
    first.attributes["POSITION"] = position;
    first.indices = index;
    // The same primitive goes in twice, so four uses of accessors must give two entries.
    const auto file = exportMeshes({meshOf({first, first})});

    EXPECT_EQ(file.count("accessors"), 2);
    // The attribute needs a stride and the indices must have none, so one source view becomes two
    // entries. Both cover the same 44 bytes, which are stored once.
    EXPECT_EQ(file.text("bufferViews", 0),
              "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":44,\"byteStride\":12}");
    EXPECT_EQ(file.text("bufferViews", 1), "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":44}");
    EXPECT_EQ(file.text("buffers", 0), "{\"byteLength\":44}");
}

TEST(MeshExport, InterleavedAttributesShareOneViewWithTheirStride) {
    // Each vertex has 8 floats: position, texture coordinate and normal, at bytes 0, 12 and 20 of
    // a stride of 32.
    const auto file = exportMeshes({meshOf({test::interleavedPrimitive(
        {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 2})})});
    EXPECT_EQ(file.text("accessors", 0),
              "{\"bufferView\":0,\"byteOffset\":20,\"componentType\":5126,\"count\":3,"
              "\"type\":\"VEC3\"}");
    // The bounds are right only if the search steps by 32 bytes; steps of 12 would read texture
    // coordinates and normals as positions.
    EXPECT_EQ(file.text("accessors", 1),
              "{\"bufferView\":0,\"byteOffset\":0,\"componentType\":5126,\"count\":3,"
              "\"type\":\"VEC3\",\"max\":[1.0,0.0,1.0],\"min\":[0.0,0.0,0.0]}");
    EXPECT_EQ(file.text("accessors", 2),
              "{\"bufferView\":0,\"byteOffset\":12,\"componentType\":5126,\"count\":3,"
              "\"type\":\"VEC2\"}");
    ASSERT_EQ(file.count("bufferViews"), 2);
    EXPECT_EQ(file.text("bufferViews", 0),
              "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":96,\"byteStride\":32}");
}

TEST(MeshExport, PrimitivesThatGltfCannotHoldAreLeftOut) {
    const Primitive good = trianglePrimitive({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // A copied primitive still points to the accessors of `good`. The variants below therefore
    // replace an accessor before they change it.
    Primitive noPositions = good;
    noPositions.attributes.erase("POSITION");
    noPositions.attributes["NORMAL"] = floatAccessor({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3);
    Primitive emptyPosition = good;
    emptyPosition.attributes["POSITION"] = floatAccessor({}, 3);
    Primitive noTriangles = good;
    noTriangles.indices = indexAccessor({});
    Primitive twoIndices = good;
    twoIndices.indices = indexAccessor({0, 1});
    Primitive indexPastVertices = good;
    // There are three vertices, so 2 is the last valid index.
    indexPastVertices.indices = indexAccessor({0, 1, 3});
    Primitive pastBuffer = good;
    pastBuffer.attributes["POSITION"] = floatAccessor({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3);
    // The 36 bytes of positions now begin at 4 and would end at 40, past the buffer.
    pastBuffer.attributes["POSITION"]->byteOffset = 4;
    Primitive viewPastBuffer = good;
    viewPastBuffer.attributes["TEXCOORD_0"] = floatAccessor({0, 0, 1, 0, 0, 1}, 2);
    // The view of 24 bytes would now end at 32. One attribute out of range drops the whole
    // primitive, even with good positions.
    viewPastBuffer.attributes["TEXCOORD_0"]->bufferView->byteOffset = 8;
    Primitive emptyAttribute = good;
    // A null attribute is milder: it is left out and the primitive stays.
    emptyAttribute.attributes["COLOR_0"] = nullptr;

    auto mesh = meshOf({noPositions, emptyPosition, noTriangles, twoIndices, indexPastVertices,
                        pastBuffer, viewPastBuffer, good, emptyAttribute});
    const auto file = exportMeshes({mesh, meshOf({noTriangles})});
    ASSERT_EQ(file.count("meshes"), 1);
    EXPECT_EQ(file["meshes"][0]["primitives"].Size(), 2u);
    // The two survivors share the position accessor, so both point to entry 0.
    EXPECT_EQ(file.text("meshes", 0),
              "{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"mode\":4},"
              "{\"attributes\":{\"POSITION\":0},\"mode\":4}]}");
    EXPECT_EQ(file.count("nodes"), 2);  // the mesh that kept nothing gets no mesh node
}

TEST(MeshExport, PrimitivesWithoutMaterialShareTheDefaultOneWhenAskedTo) {
    auto mesh = meshOf({trianglePrimitive({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                        trianglePrimitive({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}})});
    // By default a primitive without a material stays without one.
    EXPECT_EQ(exportMeshes({mesh}).count("materials"), 0);

    GLTFExportSettings settings;
    settings.useDefaultMaterial = true;
    const auto file = exportMeshes({mesh}, settings);
    ASSERT_EQ(file.count("materials"), 1);
    EXPECT_EQ(file.text("materials", 0),
              "{\"name\":\"nullmaterial\",\"pbrMetallicRoughness\":{\"metallicFactor\":1.0,"
              "\"roughnessFactor\":1.0}}");
    // The second primitive points to the same entry as the first instead of adding another.
    EXPECT_EQ(file["meshes"][0]["primitives"][1]["material"].GetInt(), 0);
}

TEST(MeshExport, MeshNamesFollowWriteNamesAlsoWhenEmpty) {
    auto mesh = meshOf({trianglePrimitive({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})});
    GLTFExportSettings settings;
    settings.writeNames = true;
    // An empty mesh name is written, whereas an empty node name is left out.
    EXPECT_EQ(jsonText(exportMeshes({mesh}, settings)["meshes"][0]["name"]), "\"\"");
}

}  // namespace
}  // namespace kv::gltf
