/*
 * Checks how plan outlines become triangles appended to a mesh record: index offsets, the swap of
 * axes, winding, holes and rejected input. Most cases share one square and compare counts or total
 * area, so they don't depend on which diagonals the tessellator picks.
 */
#include "geometry/Tessellation.h"

#include <gmock/gmock.h>

#include <cmath>

#include "support/Matchers.h"
#include "support/MeshMeasures.h"

namespace kv::engine {
namespace {

using test::IsNear;
using util::Vec3;

// Counter-clockwise seen from +z, with area 4; the hole test relies on both.
const std::vector<Vec3> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

TEST(Tessellation, AppendsBehindWhatTheRecordHolds) {
    MeshData mesh;
    // Four blank vertices stand for earlier content, so the new corners must take indices 4 to 7.
    mesh.vertices.resize(4);
    tessellateOutline(kSquare, mesh, {0, 1, 0}, false, 3);
    ASSERT_EQ(mesh.vertices.size(), 8u);
    ASSERT_EQ(mesh.faces.size(), 2u);
    for (const auto& face : mesh.faces) {
        for (int32_t i : face) {
            EXPECT_GE(i, 4);
            EXPECT_LT(i, 8);
        }
    }
    for (size_t i = 4; i < 8; ++i) {
        EXPECT_EQ(mesh.vertices[i].slot, 3);
        EXPECT_THAT(mesh.vertices[i].normal, IsNear(Vec3(0, 1, 0)));
    }
}

TEST(Tessellation, MapsPlanPointsToMeshSpace) {
    MeshData mesh;
    tessellateOutline({{2, 3, 0.5f}, {4, 3, 0.5f}, {4, 5, 0.5f}}, mesh, {0, 1, 0}, false, 0);
    ASSERT_FALSE(mesh.vertices.empty());
    bool found = false;
    for (const auto& v : mesh.vertices) {
        // The texture coordinates carry plan x and y, which identifies the corner whatever the
        // vertex order. Exact comparison works because 2 and 3 are exact floats.
        if (v.u == 2 && v.v == 3) {
            found = true;
            EXPECT_THAT(v.position, IsNear(Vec3(2, 0.5f, 3)));
        }
    }
    EXPECT_TRUE(found);
}

TEST(Tessellation, FlipReversesTheWindingOnly) {
    MeshData plain, flipped;
    tessellateOutline(kSquare, plain, {0, 1, 0}, false, 0);
    tessellateOutline(kSquare, flipped, {0, 1, 0}, true, 0);
    ASSERT_EQ(plain.faces.size(), flipped.faces.size());
    for (size_t i = 0; i < plain.faces.size(); ++i) {
        const auto& f = plain.faces[i];
        // Swapping the last two indices reverses a triangle and keeps its first corner.
        EXPECT_EQ(flipped.faces[i], (std::vector<int32_t>{f[0], f[2], f[1]}));
    }
    EXPECT_EQ(plain.vertices.size(), flipped.vertices.size());
}

TEST(Tessellation, AHoleCutsOnlyWhenItWindsAgainstTheOutline) {
    const std::vector<Vec3> against = {
        {0.5f, 0.5f, 0}, {0.5f, 1.5f, 0}, {1.5f, 1.5f, 0}, {1.5f, 0.5f, 0}};
    // The same four points in reverse order, so that only the direction differs.
    const std::vector<Vec3> along(against.rbegin(), against.rend());
    MeshData ring, whole;
    tessellateWithHole(kSquare, against, ring, {0, 0, 1}, false, 1);
    tessellateWithHole(kSquare, along, whole, {0, 0, 1}, false, 1);
    // The square's 4 less the 1 x 1 hole leaves 3; a hole wound the same way removes nothing.
    EXPECT_NEAR(test::areaOf(test::trianglesOf(ring)), 3, 1e-5);
    EXPECT_NEAR(test::areaOf(test::trianglesOf(whole)), 4, 1e-5);
    for (const auto& v : ring.vertices) EXPECT_THAT(v.normal, IsNear(Vec3(0, 0, 1)));
}

TEST(Tessellation, UnusableOutlinesAddNothing) {
    MeshData fromEmpty;
    tessellateOutline({}, fromEmpty, {0, 1, 0}, false, 0);
    EXPECT_TRUE(fromEmpty.vertices.empty());
    // Each outline has one bad coordinate; 1e9 is finite, yet too large to be accepted.
    for (const auto& outline :
         std::vector<std::vector<Vec3>>{{{0, 0, 0}, {NAN, 0, 0}, {1, 1, 0}},
                                        {{0, 0, 0}, {INFINITY, 0, 0}, {1, 1, 0}},
                                        {{0, 0, 0}, {1e9f, 0, 0}, {1, 1, 0}}}) {
        MeshData mesh;
        tessellateOutline(outline, mesh, {0, 1, 0}, false, 0);
        // Here the outline is good and the hole is bad: the square must not be added without its
        // hole.
        tessellateWithHole(kSquare, outline, mesh, {0, 1, 0}, false, 0);
        EXPECT_TRUE(mesh.vertices.empty());
        EXPECT_TRUE(mesh.faces.empty());
    }
}

}  // namespace
}  // namespace kv::engine
