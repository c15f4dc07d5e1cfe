/*
 * Checks boolean operations on triangle meshes by measuring their results instead of comparing
 * triangle lists. Most tests build boxes, run them through csgUnion, csgDifference or
 * csgIntersection, unpack the result with trianglesOf and check volume, area, openness and winding
 * against figures worked out by hand. Two tests go a level lower, to how a CsgNode tree is emptied
 * and how a CsgPlane splits one polygon. The parameterised suite at the end has no figures of its
 * own: it takes the slower route of union then difference as its reference for csgSubtractVolumes.
 * The wall and hole meshes are shared constants, so a test that alters one works on a copy.
 */
#include "geometry/Csg.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "support/Matchers.h"
#include "support/MeshMeasures.h"

namespace kv::engine {
namespace {

using test::boxMesh;
using test::IsNear;
using test::trianglesOf;
using util::Vec3;

// A wall 4 m long, 2.5 m high and 0.2 m thick, and a hole that crosses it.
const CsgMesh kWall = boxMesh({0, 0, -0.1f}, {4, 2.5f, 0.1f}, 1);
// Reaches 0.3 m past both wall faces, so its end caps lie outside the wall and add nothing to a
// difference. Inside the wall it takes 1 * 1.5 * 0.2 = 0.3 of the 2 cubic metres.
const CsgMesh kHole = boxMesh({1, 0.5f, -0.4f}, {2, 2, 0.4f}, 2);

TEST(Csg, DifferenceLeavesAHoleLinedWithTheCutterFaces) {
    const auto result = trianglesOf(csgDifference(kWall, kHole));
    EXPECT_NEAR(test::volumeOf(result), 4 * 2.5 * 0.2 - 1 * 1.5 * 0.2, 1e-4);
    EXPECT_LT(test::openness(result), 1e-5);
    EXPECT_EQ(test::misfacedCount(result), 0);
    EXPECT_EQ(test::hitsAlong(result, {1.5f, 1.2f, -1}, {1.5f, 1.2f, 1}), 0);
    EXPECT_EQ(test::windingAt(result, {0.5f, 1.2f, 0}), 1);
    EXPECT_EQ(test::windingAt(result, {1.5f, 1.2f, 0}), 0);
    // The reveals: four faces of the cutter, 0.2 m deep, turned to face into the hole.
    const auto reveals = test::withSlot(result, 2);
    // The perimeter of the opening is 2 * (1 + 1.5) = 5 m, which at 0.2 m deep makes 1 square
    // metre.
    EXPECT_NEAR(test::areaOf(reveals), 2 * (1 + 1.5) * 0.2, 1e-4);
    for (const auto& t : reveals) {
        // The axis point takes the centroid's own z, so the vector has no part along the hole. A
        // positive dot product then means the face looks into the opening, the reverse of its
        // direction on the cutter.
        const Vec3 centre = (t.a + t.b + t.c) * (1.0f / 3);
        const Vec3 towardsAxis = Vec3(1.5f, 1.25f, centre.z) - centre;
        EXPECT_GT(util::dot(t.shading, towardsAxis), 0);
    }
}

TEST(Csg, UnionAndIntersectionOfOverlappingBoxes) {
    const CsgMesh a = boxMesh({0, 0, 0}, {2, 2, 2});
    const CsgMesh b = boxMesh({1, 1, 1}, {3, 3, 3});
    const auto both = trianglesOf(csgUnion(a, b));
    // The boxes share the unit cube from 1 to 2 on each axis, which a union must count once: 8 + 8
    // - 1 = 15.
    EXPECT_NEAR(test::volumeOf(both), 8 + 8 - 1, 1e-4);
    EXPECT_LT(test::openness(both), 1e-5);
    const auto common = trianglesOf(csgIntersection(a, b));
    EXPECT_NEAR(test::volumeOf(common), 1, 1e-4);
    EXPECT_EQ(test::windingAt(common, {1.5f, 1.5f, 1.5f}), 1);
    EXPECT_EQ(test::misfacedCount(common), 0);
}

TEST(Csg, EmptyOperandsKeepTheOtherSurface) {
    const CsgMesh united = csgUnion({}, kWall);
    EXPECT_NEAR(test::areaOf(trianglesOf(united)), test::areaOf(trianglesOf(kWall)), 1e-4);
    const CsgMesh rest = csgDifference(kWall, {});
    EXPECT_NEAR(test::volumeOf(trianglesOf(rest)), 2, 1e-4);
    // Every triangle has vertices of its own, numbered in order.
    EXPECT_EQ(rest.vertices.size(), rest.indices.size());
    for (size_t i = 0; i < rest.indices.size(); ++i) EXPECT_EQ(rest.indices[i], i);
}

TEST(Csg, NoPolygonIsDroppedForTheirNumber) {
    // 2,001 coplanar strips: a limit on the work of a build must not lose any of them.
    CsgMesh strips;
    // The triangles lie side by side in the plane z = 0, each with legs of 0.01 and 1 and so an
    // area of 0.005. Since none overlap, the index count must come back unchanged at 6,003.
    for (uint32_t i = 0; i < 2001; ++i) {
        const float x = i * 0.01f;
        const auto base = static_cast<uint32_t>(strips.vertices.size());
        for (Vec3 p : {Vec3(x, 0, 0), Vec3(x + 0.01f, 0, 0), Vec3(x, 1, 0)}) {
            strips.vertices.push_back({p, {0, 0, 1}, 0, 0, 0});
        }
        strips.indices.insert(strips.indices.end(), {base, base + 1, base + 2});
    }
    const CsgMesh united = csgUnion(strips, {});
    EXPECT_EQ(united.indices.size(), strips.indices.size());
    EXPECT_NEAR(test::areaOf(trianglesOf(united)), 2001 * 0.005, 1e-3);
}

TEST(Csg, ATriangleWithoutAreaSwallowsNothing) {
    CsgMesh wall = kWall;
    // Listed first, it would give the root node its plane.
    const auto base = static_cast<uint32_t>(wall.vertices.size());
    // The three points lie on one line, so the cross product of their edges is zero and they
    // define no plane.
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0)}) {
        wall.vertices.push_back({p, {0, 1, 0}, 0, 0, 0});
    }
    wall.indices.insert(wall.indices.begin(), {base, base + 1, base + 2});
    const auto result = trianglesOf(csgDifference(wall, kHole));
    // The same 1.7 that the wall leaves without the extra triangle.
    EXPECT_NEAR(test::volumeOf(result), 2 - 0.3, 1e-4);
    EXPECT_EQ(test::hitsAlong(result, {1.5f, 1.2f, -1}, {1.5f, 1.2f, 1}), 0);
}

TEST(Csg, DestroyEmptiesATreeOfAnyDepthWithoutRecursing) {
    // A chain this long overflows the stack if nodes free their children recursively.
    CsgNode root;
    // Only walks the chain: each node is owned by its parent's front pointer, so this one dangles
    // once destroy has run.
    CsgNode* tip = &root;
    for (int i = 0; i < 200000; ++i) {
        tip->front = std::make_unique<CsgNode>();
        tip = tip->front.get();
        tip->polygons.resize(1);
    }
    root.polygons.resize(2);
    root.destroy();
    EXPECT_FALSE(root.front);
    EXPECT_TRUE(root.polygons.empty());
    EXPECT_TRUE(root.allPolygons().empty());
}

TEST(Csg, SplitPiecesKeepTheirParentsPlane) {
    CsgPolygon square({{{0, 0, 0}, {0, 0, 1}, 0, 0, 1},
                       {{1, 0, 0}, {0, 0, 1}, 1, 0, 1},
                       {{1, 1, 0}, {0, 0, 1}, 1, 1, 1},
                       {{0, 1, 0}, {0, 0, 1}, 0, 1, 1}});
    // Cut through two opposite corners: two triangles, no sliver.
    const CsgPlane diagonal = CsgPlane::fromPoints({0, 0, 0}, {1, 1, 0}, {0, 0, 1});
    CsgPolygons coplanarFront, coplanarBack, front, back;
    // Two corners lie on the plane and go to both pieces, while the other two fall on opposite
    // sides, so each piece has three corners.
    diagonal.splitPolygon(square, coplanarFront, coplanarBack, front, back);
    ASSERT_EQ(front.size(), 1u);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(front[0].vertices.size(), 3u);
    EXPECT_EQ(back[0].vertices.size(), 3u);
    EXPECT_EQ(front[0].plane.normal, square.plane.normal);
    // Cut across the middle: the new corners take the interpolated texture coordinates.
    front.clear();
    // Both lists are emptied before they are reused, so that the counts below cover one cut alone.
    back.clear();
    // The plane is x = 0.5 and its front is the half with larger x. In the square u equals x at
    // each corner, so a corner made at x = 0.5 must get u = 0.5, while slot, 1 at both ends of
    // every edge, must stay 1.
    CsgPlane{{1, 0, 0}, 0.5f}.splitPolygon(square, coplanarFront, coplanarBack, front, back);
    ASSERT_EQ(front.size(), 1u);
    for (const auto& vertex : front[0].vertices) {
        EXPECT_FLOAT_EQ(vertex.u, vertex.position.x);
        EXPECT_FLOAT_EQ(vertex.slot, 1);
    }
    // Normals are interpolated too, and not made unit again.
    CsgPolygon turning({{{0, 0, 0}, {0, 0, 1}, 0, 0, 0},
                        {{1, 0, 0}, {1, 0, 0}, 1, 0, 0},
                        {{0, 1, 0}, {0, 0, 1}, 0, 1, 0}});
    front.clear();
    back.clear();
    CsgPlane{{1, 0, 0}, 0.5f}.splitPolygon(turning, coplanarFront, coplanarBack, front, back);
    ASSERT_EQ(front.size(), 1u);
    // Without this flag the loop would pass unnoticed if no vertex sat at the cut on the bottom
    // edge. Halfway between (0, 0, 1) and (1, 0, 0) the normal is (0.5, 0, 0.5); made unit it
    // would be about (0.71, 0, 0.71).
    bool cut = false;
    for (const auto& vertex : front[0].vertices) {
        if (vertex.position.x != 0.5f || vertex.position.y != 0) continue;
        cut = true;
        EXPECT_THAT(vertex.normal, IsNear(Vec3(0.5f, 0, 0.5f)));
    }
    EXPECT_TRUE(cut);
}

// The quick cut must leave the surface that uniting the volumes and subtracting the union leaves.
struct VolumeCase {
    // Also becomes the test's name once spaces are replaced, so it must be unique and hold only
    // letters, digits and spaces.
    const char* name;
    std::vector<CsgMesh> volumes;
};

/// `count` boxes 0.2 m wide, one every `step` m from x = 0.3, alternately rising and sinking, so
/// that neighbours overlap when the step is shorter than their width.
std::vector<CsgMesh> rowOfBoxes(int count, float step) {
    std::vector<CsgMesh> boxes;
    for (int i = 0; i < count; ++i) {
        const float x = 0.3f + step * static_cast<float>(i);
        // Neighbours differ in height and slot, so their overlaps leave stepped outlines. With a
        // step of 0.14 a box meets only the next one, by 0.06 m; with 0.09 it also meets the one
        // after that, by 0.02 m.
        const float y = i % 2 == 0 ? 0.6f : 0.8f;
        boxes.push_back(boxMesh({x, y, -1}, {x + 0.2f, y + 1, 1}, 2 + static_cast<float>(i % 2)));
    }
    return boxes;
}

class CutVolumes : public testing::TestWithParam<VolumeCase> {};

TEST_P(CutVolumes, MatchTheDifferenceWithTheUnion) {
    const auto& volumes = GetParam().volumes;
    CsgMesh united;
    // Starts from an empty mesh, so the case without volumes subtracts nothing and expects the
    // whole wall.
    for (const auto& volume : volumes) united = csgUnion(united, volume);
    const auto expected = trianglesOf(csgDifference(kWall, united));
    const auto actual = trianglesOf(csgSubtractVolumes(kWall, volumes));
    EXPECT_NEAR(test::volumeOf(actual), test::volumeOf(expected), 1e-4);
    EXPECT_LT(test::openness(actual), 1e-4);
    EXPECT_EQ(test::misfacedCount(actual), 0);
    // Slot 1 is the wall, 2 and 3 the volumes. Comparing area per slot also settles who owns a
    // shared face: for two identical boxes, the quick cut must credit the reveals to the same
    // slots as the union does.
    for (float slot : {1.0f, 2.0f, 3.0f}) {
        EXPECT_NEAR(test::areaOf(test::withSlot(actual, slot)),
                    test::areaOf(test::withSlot(expected, slot)), 1e-4)
            << "slot " << slot;
    }
    for (float x = 0.05f; x < 4; x += 0.1f) {
        for (float y = 0.05f; y < 2.5f; y += 0.1f) {
            // The height 0.013 is inside the wall but off its middle plane, because one case has a
            // volume that starts exactly at z = 0, where the winding would be read on a surface.
            const Vec3 p(x, y, 0.013f);
            EXPECT_EQ(test::windingAt(actual, p), test::windingAt(expected, p)) << x << ", " << y;
        }
    }
}

// Some cases pin down contact without a through cut. The volume flush with a face starts at z =
// 0.1, where the wall ends, and removes nothing; the one reaching one face only leaves a recess
// 0.1 m deep, taking 0.1 cubic metres.
INSTANTIATE_TEST_SUITE_P(
    Csg, CutVolumes,
    testing::Values(
        VolumeCase{"apart",
                   {boxMesh({0.5f, 0.5f, -1}, {1, 1, 1}, 2), boxMesh({2, 0.5f, -1}, {3, 2, 1}, 3)}},
        VolumeCase{
            "overlapping",
            {boxMesh({0.5f, 0.5f, -1}, {1.5f, 1.5f, 1}, 2), boxMesh({1, 1, -1}, {2, 2, 1}, 3)}},
        VolumeCase{"sharing a top",
                   {boxMesh({0.5f, 0, -1}, {1.5f, 2, 1}, 2), boxMesh({1, 0.5f, -1}, {2, 2, 1}, 3)}},
        VolumeCase{"one within the other",
                   {boxMesh({0.5f, 0.5f, -1}, {2.5f, 2, 1}, 2),
                    boxMesh({1, 1, -0.5f}, {2, 1.5f, 0.5f}, 3)}},
        VolumeCase{"identical",
                   {boxMesh({1, 1, -1}, {2, 2, 1}, 2), boxMesh({1, 1, -1}, {2, 2, 1}, 3)}},
        VolumeCase{"touching",
                   {boxMesh({0.5f, 0.5f, -1}, {1, 2, 1}, 2), boxMesh({1, 0.5f, -1}, {2, 2, 1}, 3)}},
        VolumeCase{"flush with a face", {boxMesh({1, 1, 0.1f}, {2, 2, 1}, 2)}},
        VolumeCase{"reaching one face only", {boxMesh({1, 1, 0}, {2, 2, 1}, 2)}},
        VolumeCase{"past the end", {boxMesh({3.5f, 0.5f, -1}, {4.5f, 2, 1}, 2)}},
        VolumeCase{"a row apart", rowOfBoxes(12, 0.28f)},
        VolumeCase{"a row each overlapping the next", rowOfBoxes(24, 0.14f)},
        VolumeCase{"a row each overlapping the next two", rowOfBoxes(36, 0.09f)},
        VolumeCase{"a row listed from its far end and past the start",
                   [] {
                       auto row = rowOfBoxes(24, 0.14f);
                       std::reverse(row.begin(), row.end());
                       // Keeps the list running from high x to low. Only its part from x = 0 to
                       // 0.2 is in the wall, so it opens the wall's end and stops 0.1 m short of
                       // the box at 0.3.
                       row.push_back(boxMesh({-0.5f, 0.5f, -1}, {0.2f, 2, 1}, 3));
                       return row;
                   }()},
        VolumeCase{"one above the other",
                   {boxMesh({1, 0.2f, -1}, {2, 1, 1}, 2), boxMesh({1, 1.2f, -1}, {2, 2, 1}, 3),
                    boxMesh({1.5f, 0.8f, -1}, {3, 1.4f, 1}, 2)}},
        VolumeCase{"none", {}}),
    [](const testing::TestParamInfo<VolumeCase>& param) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "a row
        // apart" becomes "a_row_apart".
        std::string name = param.param.name;
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        return name;
    });

}  // namespace
}  // namespace kv::engine
