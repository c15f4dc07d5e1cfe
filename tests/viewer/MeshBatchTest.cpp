/*
 * Checks how mesh parts are packed into batches with 16-bit indices and how batches become glTF
 * meshes and nodes. mergeMeshParts takes a whole part into one batch or refuses it, while
 * addToBatches spreads a part over as many batches as it needs. makeGltfMesh then turns batches
 * into primitives, and makeGeometryNode wraps a part in a node and settles its material. A packed
 * vertex is eight floats, position, texture coordinates and normal, which is why the tests step
 * through the vertices by eight.
 */
#include "viewer/MeshBatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/gltf/AccessorData.h"
#include "models/gltf/GlTF.h"
#include "scene/Node.h"

namespace kv::viewer {
namespace {

using engine::MeshData;
using engine::MeshVertex;
using util::Vec3;

/// `count` vertices along x, with a triangle over each three in a row.
MeshData strip(size_t count, const std::string& material = "wall") {
    MeshData part;
    part.name = "wall_0_left";
    part.material = material;
    for (size_t i = 0; i < count; ++i) {
        MeshVertex v;
        // Position x and u both equal the vertex number, so a packed vertex can be traced back to
        // its source.
        v.position = {static_cast<float>(i), static_cast<float>(i % 2), 0};
        v.normal = {0, 0, 1};
        v.u = static_cast<float>(i);
        part.vertices.push_back(v);
    }
    // Written as i + 2 < count because count - 2 would wrap round for a count of 0 or 1. Vertices
    // left over at the end get no triangle: 535 vertices give 178 triangles and one spare.
    for (size_t i = 0; i + 2 < count; i += 3) {
        const auto a = static_cast<int32_t>(i);
        part.addTriangle(a, a + 1, a + 2);
    }
    return part;
}

TEST(MeshBatch, AcceptsPartsUpToTheSixteenBitLimit) {
    const struct {
        size_t held;
        size_t added;
        bool accepted;
    } cases[] = {{65000, 535, true}, {65000, 536, false}, {0, 65535, true}, {0, 65536, false}};
    // 65000 + 535 is 65535, the largest total accepted, and one more vertex is refused. Holding 0
    // also shows that an empty part merges without complaint.
    for (const auto& c : cases) {
        MeshBatch batch;
        util::BoundingBox box;
        ASSERT_TRUE(mergeMeshParts(batch, strip(c.held), box));
        const size_t floats = batch.vertices.size();
        EXPECT_EQ(mergeMeshParts(batch, strip(c.added), box), c.accepted)
            << c.held << "+" << c.added;
        // A refused part must leave the batch untouched, so that the caller can put it elsewhere.
        EXPECT_EQ(batch.vertices.size(), c.accepted ? floats + 8 * c.added : floats);
    }
}

TEST(MeshBatch, PacksTurnedVerticesWithUnitNormals) {
    MeshData part;
    MeshVertex v;
    v.position = {1, 2, 3};
    v.normal = {0.6f, 0, 0.8f};
    v.u = 0.25f;
    v.v = 0.5f;
    part.vertices = {v, v, v, v};
    part.vertices[1].normal = {0.3f, 0, 0.4f};  // shortened by interpolation
    part.faces = {{0, 1, 2, 3}, {0, 1}};        // only the first three of a face; none of a pair
    MeshBatch batch;
    util::BoundingBox box;
    ASSERT_TRUE(mergeMeshParts(batch, part, box));
    const std::vector<float> first(batch.vertices.begin(), batch.vertices.begin() + 8);
    // The half turn about the vertical negates x and z of both position and normal; y and the
    // texture coordinates stay as they are.
    EXPECT_EQ(first, (std::vector<float>{-1, 2, -3, 0.25f, 0.5f, -0.6f, 0, -0.8f}));
    // The shortened normal has length 0.5, so bringing it to unit length doubles 0.3 to 0.6 and
    // 0.4 to 0.8.
    EXPECT_NEAR(batch.vertices[8 + 5], -0.6f, 1e-6f);
    EXPECT_NEAR(batch.vertices[8 + 7], -0.8f, 1e-6f);
    EXPECT_EQ(batch.indices, (std::vector<uint16_t>{0, 1, 2}));
    // The box collects positions before the turn, hence the positive coordinates.
    EXPECT_EQ(box.min, Vec3(1, 2, 3));
    EXPECT_EQ(box.max, Vec3(1, 2, 3));
}

TEST(MeshBatch, LargePartIsSpreadOverSeveralBatches) {
    // Two full batches hold 131070 vertices, so 150000 need at least a third.
    const MeshData big = strip(150000);
    std::vector<MeshBatch> batches;
    util::BoundingBox box;
    addToBatches(batches, strip(30), box);
    addToBatches(batches, big, box);
    addToBatches(batches, strip(30), box);
    ASSERT_GE(batches.size(), 3u);
    size_t triangles = 0;
    for (const MeshBatch& batch : batches) {
        EXPECT_LE(batch.vertexCount(), kMaxBatchVertices);
        for (uint16_t index : batch.indices) EXPECT_LT(index, batch.vertexCount());
        triangles += batch.indices.size() / 3;
    }
    EXPECT_EQ(triangles, 10u + big.faces.size() + 10u);
    EXPECT_EQ(box.max.x, 149999.0f);
    // Every triangle keeps its own three corners, wherever it went.
    for (const MeshBatch& batch : batches) {
        for (size_t i = 0; i < batch.indices.size(); i += 3) {
            // Undoes the turn to get the source vertex number, which float holds exactly at this
            // size. Each triangle of the strip starts at a multiple of three.
            const float x = -batch.vertices[batch.indices[i] * 8];
            EXPECT_EQ(static_cast<int>(x) % 3, 0);
            EXPECT_EQ(-batch.vertices[batch.indices[i + 1] * 8], x + 1);
            EXPECT_EQ(-batch.vertices[batch.indices[i + 2] * 8], x + 2);
        }
    }
}

TEST(MeshBatch, MeshHasAPrimitiveForEachBatchWithTriangles) {
    // The middle batch stays empty and must not become a primitive, so three batches give two.
    std::vector<MeshBatch> batches(3);
    util::BoundingBox box;
    mergeMeshParts(batches[0], strip(6), box);
    mergeMeshParts(batches[2], strip(3), box);
    const auto material = makePendingMaterial("#ff0000");
    const auto mesh = makeGltfMesh(batches, material);
    ASSERT_EQ(mesh->primitives.size(), 2u);

    const gltf::Primitive& p = mesh->primitives[0];
    EXPECT_EQ(p.material, material);
    EXPECT_EQ(p.mode, gltf::kTriangles);
    const gltf::AccessorData position(*p.attributes.at("POSITION"));
    const gltf::AccessorData normal(*p.attributes.at("NORMAL"));
    const gltf::AccessorData texCoord(*p.attributes.at("TEXCOORD_0"));
    const gltf::AccessorData indices(*p.indices);
    ASSERT_TRUE(position.valid() && normal.valid() && texCoord.valid() && indices.valid());
    EXPECT_EQ(position.count(), 6);
    // Vertex 3 starts at (3, 1, 0), its y being 3 % 2, and is then turned.
    EXPECT_EQ(position.vec3(3), Vec3(-3, 1, 0));
    EXPECT_EQ(normal.vec3(3), Vec3(0, 0, -1));
    EXPECT_EQ(texCoord.component(3, 0), 3.0f);
    EXPECT_EQ(indices.count(), 6);
    EXPECT_EQ(indices.index(5), 5u);
    EXPECT_EQ(p.attributes.at("POSITION")->bufferView, p.attributes.at("NORMAL")->bufferView);
    EXPECT_TRUE(p.attributes.at("POSITION")->min.empty());

    // The accessors carry no minimum, yet the bounds must come out right: vertex 5, turned, gives
    // -5.
    mesh->updateBoundingBox();
    EXPECT_EQ(mesh->bounds.min, Vec3(-5, 0, 0));
}

TEST(MeshBatch, GeometryNodeReusesKnownMaterialsAndAsksForNewOnes) {
    MaterialMap materials{{"wall", makeWhiteMaterial("wall")}};
    std::vector<std::string> ids;
    util::BoundingBox box;
    const auto wall = makeGeometryNode(strip(3, "wall"), box, ids, materials);
    const auto tiles = makeGeometryNode(strip(3, "rs-tiles"), box, ids, materials);
    // Only the id missing from the map is asked for; its new material is added to the map, so a
    // later part could share it.
    EXPECT_EQ(ids, (std::vector<std::string>{"rs-tiles"}));
    EXPECT_EQ(wall->name, "wall_0_left");
    ASSERT_TRUE(tiles->getGltfNode());
    const auto& primitive = tiles->getGltfNode()->meshes.at(0)->primitives.at(0);
    EXPECT_EQ(primitive.material, materials.at("rs-tiles"));
    EXPECT_EQ(primitive.material->khrMaterialsCommon->diffuse.w, 0.0f);
    EXPECT_EQ(wall->getGltfNode()->meshes.at(0)->primitives.at(0).material, materials.at("wall"));
}

}  // namespace
}  // namespace kv::viewer
