/*
 * Checks the vertex data behind the renderer without drawing anything. Mesh must copy the floats
 * it is given and work out a box from the positions among them; BoundingBoxRenderable must turn a
 * box into a mesh of line segments with a material in the given colour. The edge tests look first
 * at the geometry in any order, then at the exact order of the vertices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "models/rendering/BoundingBoxRenderable.h"

namespace kv::viewer::rendering {
namespace {

TEST(RenderingMesh, CopiesItsVerticesAndBoxesThePositions) {
    // Two vertices of five floats: a texture coordinate, then the position.
    float vertices[] = {9, 9, 1, 2, 3, 9, 9, -1, 5, 0};
    // Five floats per vertex with the position at offset 2 and no normal (-1). The positions are
    // (1, 2, 3) and (-1, 5, 0), which gives the box below; a wrong offset would let the 9s into
    // it.
    Mesh mesh(vertices, 2, 5, 2, -1, 0, 4);
    vertices[2] = 100;  // The mesh holds its own copy.
    EXPECT_EQ(mesh.vertices().size(), 10u);
    EXPECT_EQ(mesh.getBoundingBox().min, util::Vec3(-1, 2, 0));
    EXPECT_EQ(mesh.getBoundingBox().max, util::Vec3(1, 5, 3));
    // A count of zero, a negative count and a null pointer each give an empty mesh; for null the
    // claimed 3 vertices become 0.
    EXPECT_TRUE(Mesh(vertices, 0, 5, 2, -1, 0, 4).getBoundingBox().empty);
    EXPECT_TRUE(Mesh(vertices, -3, 5, 2, -1, 0, 4).vertices().empty());
    EXPECT_EQ(Mesh(nullptr, 3, 5, 2, -1, 0, 4).vertexCount(), 0);
}

TEST(BoundingBoxRenderable, DrawsTheTwelveEdgesInOneColour) {
    util::BoundingBox box;
    box.extend(util::Vec3(-1, 0, 2)).extend(util::Vec3(3, 4, 5));
    const BoundingBoxRenderable opaque(box, {1, 0, 0, 1});
    const Mesh& mesh = *opaque.mesh();
    // Two vertices for each of 12 edges, with no sharing between edges. It is an ASSERT because
    // the loop below indexes all 72 floats.
    ASSERT_EQ(mesh.vertexCount(), 24);
    EXPECT_EQ(mesh.mode(), 1);  // Lines.
    EXPECT_EQ(mesh.floatsPerVertex(), 3);
    EXPECT_EQ(mesh.positionOffset(), 0);
    EXPECT_EQ(mesh.normalOffset(), 0);
    EXPECT_EQ(mesh.texCoordOffset(), 0);
    // Every edge joins two corners that differ along exactly one axis, and no edge repeats.
    std::set<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>> edges;
    const auto& v = mesh.vertices();
    for (int edge = 0; edge < 12; ++edge) {
        const float* a = &v[6 * edge];
        const float* b = a + 3;
        int differing = 0;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_TRUE(a[axis] == box.min[axis] || a[axis] == box.max[axis]);
            differing += a[axis] != b[axis];
        }
        EXPECT_EQ(differing, 1) << edge;
        using Corner = std::tuple<float, float, float>;
        const Corner from(a[0], a[1], a[2]);
        const Corner to(b[0], b[1], b[2]);
        // Sorting the two ends makes an edge equal to its reverse, so the set drops repeats in
        // either direction. Twelve different edges along single axes are all that a box has.
        edges.insert({std::min(from, to), std::max(from, to)});
    }
    EXPECT_EQ(edges.size(), 12u);
    EXPECT_EQ(opaque.material()->color, util::Vec4(1, 0, 0, 1));
    EXPECT_FALSE(opaque.material()->transparent);
    EXPECT_TRUE(BoundingBoxRenderable(box, {1, 0, 0, 0.5f}).material()->transparent);
}

TEST(BoundingBoxRenderable, WalksTheLowerRectangleTheUpperOneThenTheUprights) {
    util::BoundingBox box;
    box.extend(util::Vec3(0, 0, 0)).extend(util::Vec3(1, 2, 3));
    const BoundingBoxRenderable wireframe(box, {0, 0, 0, 1});
    const auto& v = wireframe.mesh()->vertices();
    const auto vertex = [&v](int i) { return util::Vec3(v[3 * i], v[3 * i + 1], v[3 * i + 2]); };
    // Lower and upper refer to z: eight vertices at z = 0, eight at z = 3, then four uprights
    // joining them. Each rectangle repeats its corners, since every segment names both its ends.
    const util::Vec3 expected[] = {
        {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 2, 0}, {0, 0, 0},
        {0, 0, 3}, {1, 0, 3}, {1, 0, 3}, {1, 2, 3}, {1, 2, 3}, {0, 2, 3}, {0, 2, 3}, {0, 0, 3},
        {0, 0, 0}, {0, 0, 3}, {1, 0, 0}, {1, 0, 3}, {1, 2, 0}, {1, 2, 3}, {0, 2, 0}, {0, 2, 3},
    };
    for (int i = 0; i < 24; ++i) EXPECT_EQ(vertex(i), expected[i]) << i;
}

TEST(BoundingBoxRenderable, ATranslucentColourLeavesTheMaterialTransparent) {
    BoundingBoxRenderable wireframe(util::BoundingBox(), {0, 0, 0, 1});
    EXPECT_TRUE(wireframe.material()->name.empty());
    wireframe.setColor({0, 1, 0, 0.5f});
    EXPECT_EQ(wireframe.material()->color, util::Vec4(0, 1, 0, 0.5f));
    EXPECT_TRUE(wireframe.material()->transparent);
    // Going back to an opaque colour changes the colour but leaves the transparent flag set:
    // setColor raises it for an alpha of 0.5 and does not clear it for 1.
    wireframe.setColor({0, 0, 1, 1});
    EXPECT_EQ(wireframe.material()->color, util::Vec4(0, 0, 1, 1));
    EXPECT_TRUE(wireframe.material()->transparent);
}

}  // namespace
}  // namespace kv::viewer::rendering
