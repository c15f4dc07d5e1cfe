/*
 * Checks how a mesh's index lists change when triangles are appended, faces on broken vertices are
 * dropped and unused vertices are removed. The inputs are small synthetic meshes whose vertices
 * carry their own index as x, so reading the x values back after a call shows which vertices
 * survived and in what order.
 */
#include "geometry/MeshData.h"

#include <gmock/gmock.h>

#include <cmath>

namespace kv::engine {
namespace {

using testing::ElementsAre;

MeshData recordOf(int vertexCount, std::vector<std::vector<int32_t>> faces) {
    MeshData mesh{"part", "wall", {}, std::move(faces)};
    for (int i = 0; i < vertexCount; ++i) {
        mesh.vertices.push_back({{float(i), 0, 0}, {0, 1, 0}, float(i), 0, 0});
    }
    return mesh;
}

std::vector<float> positionsX(const MeshData& mesh) {
    std::vector<float> xs;
    for (const auto& v : mesh.vertices) xs.push_back(v.position.x);
    return xs;
}

TEST(MeshData, AddTriangleAppendsTheFaceAsGiven) {
    MeshData mesh;
    // The mesh has no vertices yet, so the indices are stored without being checked against them.
    mesh.addTriangle(2, 0, 1);
    EXPECT_THAT(mesh.faces, ElementsAre(ElementsAre(2, 0, 1)));
    EXPECT_TRUE(mesh.vertices.empty());
}

TEST(MeshData, DropInvalidFacesRemovesFacesOnBrokenPositionsOrNormals) {
    // Vertex 1 rules out the first face and vertex 4 the third; vertex 3 stays usable.
    MeshData mesh = recordOf(5, {{0, 1, 2}, {0, 2, 3}, {2, 3, 4}, {0, 3, 2}});
    mesh.vertices[1].position.x = NAN;
    mesh.vertices[4].normal.y = INFINITY;
    mesh.vertices[3].u = NAN;  // texture coordinates and slots are not judged
    mesh.vertices[3].slot = NAN;
    const MeshData result = dropInvalidFaces(mesh);
    EXPECT_THAT(result.faces, ElementsAre(ElementsAre(0, 2, 3), ElementsAre(0, 3, 2)));
    // Broken vertices stay in place, so the remaining faces keep their indices.
    EXPECT_EQ(result.vertices.size(), 5u);
    EXPECT_EQ(result.name, "part");
    EXPECT_EQ(result.material, "wall");
}

TEST(MeshData, CompactVerticesKeepsUsedVerticesInOrderOfFirstUse) {
    EXPECT_THAT(positionsX(compactVertices(recordOf(4, {{2, 0, 2}}))), ElementsAre(2, 0));
    EXPECT_THAT(compactVertices(recordOf(4, {{2, 0, 2}})).faces, ElementsAre(ElementsAre(0, 1, 0)));

    // The first face maps 3, 1, 0 to 0, 1, 2; the second reuses 1 and 0 and adds old vertex 2 as
    // 3.
    const MeshData twoFaces = compactVertices(recordOf(4, {{3, 1, 0}, {1, 3, 2}}));
    EXPECT_THAT(positionsX(twoFaces), ElementsAre(3, 1, 0, 2));
    EXPECT_THAT(twoFaces.faces, ElementsAre(ElementsAre(0, 1, 2), ElementsAre(1, 0, 3)));

    // Vertices are told apart by index, so identical ones are not merged.
    MeshData equal = recordOf(2, {{0, 1}});
    equal.vertices[1] = equal.vertices[0];
    EXPECT_EQ(compactVertices(equal).vertices.size(), 2u);

    const MeshData empty = compactVertices(recordOf(3, {{}}));
    EXPECT_TRUE(empty.vertices.empty());
    EXPECT_THAT(empty.faces, ElementsAre(ElementsAre()));
}

}  // namespace
}  // namespace kv::engine
