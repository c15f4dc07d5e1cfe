/*
 * Cuts hand-built wall meshes at kWallSplitHeight and checks the pieces. addSide and wallPart make
 * the walls, clipMeshAtHeight or splitOuterWalls cuts them, and the segments recorded on the cut
 * plane, grouped by wall key, go to appendWallCaps, which closes the foot of each wall. Capping
 * has to follow splitting because it works from those segments. Most results are judged by area,
 * height and facing, so the exact triangulation is free to change.
 */
#include "viewer/WallCut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/MeshMeasures.h"

namespace kv::viewer {
namespace {

using engine::MeshData;
using engine::MeshVertex;
using util::Vec2;
using util::Vec3;

constexpr float kHeight = 2.5f;

/// One side from plan point a to b (mesh x, z) as a quad of two triangles from 0 to `height`,
/// facing to the left of a -> b seen from above.
void addSide(MeshData& part, const Vec2& a, const Vec2& b, float height = kHeight) {
    // Taken before the corners are pushed, so the triangles index this side's own vertices when
    // the part already holds others: the second side of a part starts at 4.
    const auto m = static_cast<int32_t>(part.vertices.size());
    const Vec3 along = util::normalize(Vec3(b.x - a.x, 0, b.y - a.y));
    // From (0, 0) to (4, 0) this points along +z, as does the winding of the two triangles below.
    // Swapping a and b turns both round together.
    const Vec3 normal(-along.z * height, 0, along.x * height);
    const Vec3 corners[4] = {{a.x, 0, a.y}, {b.x, 0, b.y}, {b.x, height, b.y}, {a.x, height, a.y}};
    for (const Vec3& p : corners) {
        MeshVertex v;
        v.position = p;
        v.normal = util::normalize(normal);
        v.u = p.x + p.z;
        v.v = p.y;
        v.slot = 1;
        part.vertices.push_back(v);
    }
    part.addTriangle(m, m + 1, m + 2);
    part.addTriangle(m, m + 2, m + 3);
}

/// The four sides of a wall's foot, a rectangle, facing outward.
MeshData wallPart(const std::string& name, const Vec2& lo, const Vec2& hi) {
    MeshData part;
    part.name = name;
    part.material = "wall";
    // The order decides the facing: the first side runs along +x at the larger z and so faces +z,
    // away from the rectangle. Reversing it would turn the whole wall inside out.
    const Vec2 corners[4] = {{lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}, {lo.x, lo.y}};
    for (int i = 0; i < 4; ++i) addSide(part, corners[i], corners[(i + 1) % 4]);
    return part;
}

float lowest(const std::vector<test::Triangle>& triangles) {
    // An empty list returns this start value, which passes a lower-bound check, so callers also
    // need to check the area.
    float y = 1e9f;
    for (const auto& t : triangles) y = std::min({y, t.a.y, t.b.y, t.c.y});
    return y;
}

float highest(const std::vector<test::Triangle>& triangles) {
    float y = -1e9f;
    for (const auto& t : triangles) y = std::max({y, t.a.y, t.b.y, t.c.y});
    return y;
}

TEST(WallCut, WallKeyIsTheNameUpToItsSecondPart) {
    const std::pair<const char*, const char*> cases[] = {
        {"wall_12_left", "wall_12"},
        {"wall_3_threshold_0", "wall_3"},
        {"wall_0_middle", "wall_0"},
        {"wall_7", ""},
        {"area_4", ""},
        {"ceiling_2", ""},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(wallKeyOf(name), key) << name;
}

TEST(WallCut, QuadSplitsIntoStripAndRestWithOneJoinedSegment) {
    MeshData side;
    side.name = "wall_0_left";
    addSide(side, {0, 0}, {4, 0});
    MeshData lower;
    MeshData upper;
    std::vector<CutSegment> segments;
    clipMeshAtHeight(kWallSplitHeight, false, side, lower, &segments);
    // Only the first of the two calls records segments; collecting them from both could list the
    // same cut twice.
    clipMeshAtHeight(kWallSplitHeight, true, side, upper, nullptr);

    const auto below = test::trianglesOf(lower);
    const auto above = test::trianglesOf(upper);
    EXPECT_NEAR(test::areaOf(below), 4 * kWallSplitHeight, 1e-5);
    EXPECT_NEAR(test::areaOf(above), 4 * (kHeight - kWallSplitHeight), 1e-4);
    EXPECT_LE(highest(below), kWallSplitHeight + 1e-6f);
    EXPECT_GE(lowest(above), kWallSplitHeight - 1e-6f);
    EXPECT_EQ(test::misfacedCount(below) + test::misfacedCount(above), 0);
    // Source indices stay valid: the first vertices are the source's own.
    ASSERT_GE(lower.vertices.size(), side.vertices.size());
    EXPECT_EQ(lower.vertices[2].position, side.vertices[2].position);

    // The quad's diagonal runs from (0, 0) to (4, 2.5), so at height h both triangles are cut and
    // their segments meet at x = 1.6 h.
    ASSERT_EQ(segments.size(), 2u);  // one per cut triangle
    CutSegmentsByWall byWall{{"wall_0", segments}};
    std::vector<MeshData> parts;
    appendWallCaps(byWall, parts);
    EXPECT_TRUE(parts.empty());  // an open foot gets no cap
}

// The triangle's highest vertex lies exactly on the plane. It must go whole to the lower mesh,
// with no added vertices, and leave neither a sliver above nor a segment of no length. Both calls
// share one segment list, so a segment from either side fails the test.
TEST(WallCut, VertexOnThePlaneCountsAsBelow) {
    MeshData source;
    for (const Vec3& p : {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, kWallSplitHeight, 0)}) {
        MeshVertex v;
        v.position = p;
        source.vertices.push_back(v);
    }
    source.addTriangle(0, 1, 2);
    MeshData lower;
    MeshData upper;
    std::vector<CutSegment> segments;
    clipMeshAtHeight(kWallSplitHeight, false, source, lower, &segments);
    clipMeshAtHeight(kWallSplitHeight, true, source, upper, &segments);
    EXPECT_EQ(lower.faces, source.faces);
    EXPECT_EQ(lower.vertices.size(), 3u);
    EXPECT_TRUE(upper.faces.empty());
    EXPECT_TRUE(segments.empty());
}

TEST(WallCut, OuterWallsSplitAndTheirFeetAreCapped) {
    std::vector<MeshData> parts = {
        wallPart("wall_0_left", {0, 0}, {4, 0.2f}),
        wallPart("wall_1_left", {4, 0}, {4.3f, 3}),  // touches wall 0: never joined with it
        wallPart("wall_2_left", {0, 1}, {0.2f, 3}),  // inner: not split
    };
    MeshData open;
    open.name = "wall_3_right";
    // These two sides meet at (8, 0) but leave (6, 0) and (8, 1) loose, so the outline never
    // closes and no "wall_3_middle" is expected below.
    addSide(open, {6, 0}, {8, 0});
    addSide(open, {8, 0}, {8, 1});
    parts.push_back(open);

    CutSegmentsByWall segments;
    splitOuterWalls(
        parts, [](const std::string& key) { return key != "wall_2"; }, segments);
    appendWallCaps(segments, parts);

    std::vector<std::string> names;
    for (const MeshData& part : parts) names.push_back(part.name);
    // Lower pieces take the place of their sources, upper pieces follow in the same order, and
    // caps come last. The area check at the end relies on this when it reads wall 0 from parts[0]
    // and parts[4].
    EXPECT_EQ(names, (std::vector<std::string>{
                         "wall_0_left_lower", "wall_1_left_lower", "wall_2_left",
                         "wall_3_right_lower", "wall_0_left_upper", "wall_1_left_upper",
                         "wall_3_right_upper", "wall_0_middle", "wall_1_middle"}));
    for (const MeshData& part : parts) {
        // Every piece holds only the vertices of its own faces.
        std::vector<bool> used(part.vertices.size(), false);
        // Unlike clipMeshAtHeight, which keeps the source's vertices, the split must drop those no
        // face uses. An index beyond the vertex list makes at() throw, which also fails the test.
        for (const auto& face : part.faces) {
            for (int32_t i : face) used.at(i) = true;
        }
        EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << part.name;
        if (part.name.find("_middle") == std::string::npos) continue;
        EXPECT_EQ(part.material, "wallTop");
        const auto caps = test::trianglesOf(part);
        for (const auto& t : caps) {
            EXPECT_GT(util::cross(t.b - t.a, t.c - t.a).y, 0) << part.name << " faces up";
            EXPECT_NEAR(t.a.y, kWallSplitHeight, 1e-6f);
        }
        // The caps cover 0.8 and 0.9, each foot by itself; joining the touching walls into one
        // outline would change these areas.
        const float area = part.name == "wall_0_middle" ? 4 * 0.2f : 0.3f * 3;
        EXPECT_NEAR(test::areaOf(caps), area, 1e-4) << part.name;
    }
    // The strip and the rest hold the whole wall.
    const float whole = test::areaOf(test::trianglesOf(wallPart("w", {0, 0}, {4, 0.2f})));
    // The whole is the perimeter times the height, 8.4 * 2.5 = 21. Caps are separate parts and do
    // not count towards it.
    EXPECT_NEAR(
        test::areaOf(test::trianglesOf(parts[0])) + test::areaOf(test::trianglesOf(parts[4])),
        whole, 1e-3);
}

}  // namespace
}  // namespace kv::viewer
