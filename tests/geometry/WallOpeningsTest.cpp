#include <gmock/gmock.h>

#include <cmath>

#include "geometry/FloorGeometry.h"
#include "geometry/OpeningVolumes.h"
#include "geometry/WallGraph.h"
#include "geometry/WallOpenings.h"
#include "support/DesignBuilder.h"
#include "support/Matchers.h"
#include "support/MeshMeasures.h"

namespace kv::engine {
namespace {

using test::DesignBuilder;
using test::meshPoint;
using test::PlanFrame;
using util::Vec2;
using util::Vec3;

constexpr float kThickness = 0.2f;
constexpr float kHeight = 2.5f;

/// The meshes of wall `number`.
/// The parts of wall `number`.
std::vector<MeshData> partsOf(const std::vector<MeshData>& meshes, int number) {
    return test::partsOf(meshes, "wall_" + std::to_string(number) + "_");
}

/// The area of the opening's outline, from its volume.
double crossSectionOf(const model::Opening& opening) {
    model::Opening local = opening;
    local.position = {};
    local.rotation = {};
    return test::volumeOf(test::trianglesOf(buildOpeningMesh(local, false))) / opening.size.y;
}

/// A point of the plan at mesh height `h`.
struct RowCase {
    const char* code;
    int count;
    float width, height;
};

const RowCase kRows[] = {
    {"", 1, 0.9f, 1.2f},     {"", 3, 0.9f, 1.2f},     {"", 12, 0.25f, 1.2f},
    {"7000", 1, 0.9f, 1.2f}, {"7000", 3, 0.9f, 1.2f}, {"7000", 12, 0.25f, 0.3f},
    {"7001", 1, 0.9f, 1.2f}, {"7001", 3, 0.9f, 1.2f}, {"7001", 12, 0.25f, 1.2f},
    {"5178", 1, 0.9f, 1.4f}, {"5178", 3, 0.9f, 1.4f}, {"5178", 12, 0.25f, 1.2f},
    {"7002", 1, 0.9f, 1.2f}, {"7002", 3, 0.9f, 1.2f}, {"7002", 12, 0.25f, 1.2f},
};
const PlanFrame kFrames[] = {{0, {0, 0}}, {37, {100, 0}}, {-120, {-70, 70}}};

class RowOfOpenings : public testing::TestWithParam<std::tuple<RowCase, PlanFrame>> {};

TEST_P(RowOfOpenings, CutsEveryHoleThrough) {
    const auto& [row, frame] = GetParam();
    constexpr float kLength = 6;
    DesignBuilder b(frame);
    auto& wall = b.wall({0, 0, 0}, {kLength, 0, 0}, kThickness, kHeight);
    double holes = 0;
    for (int i = 0; i < row.count; ++i) {
        const float t = (i + 0.5f) / row.count;
        auto& o = b.opening(wall, t, row.code, row.width, row.height, 0.8f, "window");
        holes += crossSectionOf(o) * kThickness;
    }
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    const auto triangles = test::trianglesOf(partsOf(meshes, 0));
    const double body = kLength * kThickness * kHeight;
    EXPECT_NEAR(test::volumeOf(triangles), body - holes, 0.005 * (body - holes));
    EXPECT_LT(test::openness(triangles), 1e-3);
    EXPECT_EQ(test::misfacedCount(triangles), 0);
    const Vec2 across = frame.turn({0, 1});
    for (const auto& o : wall.openings) {
        const Vec2 centre = o->position.xy();
        const float h = o->position.z + row.height * 0.5f;
        EXPECT_EQ(test::hitsAlong(triangles, meshPoint(centre - across, h),
                                  meshPoint(centre + across, h)),
                  0)
            << "through the hole at t = " << o->t;
        EXPECT_EQ(test::windingAt(triangles, meshPoint(centre, 0.4f)), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(WallOpenings, RowOfOpenings,
                         testing::Combine(testing::ValuesIn(kRows), testing::ValuesIn(kFrames)));

TEST(WallOpenings, OverlappingOpeningsCutTheirUnion) {
    DesignBuilder b({25, {100, 40}});
    auto& wall = b.wall({0, 0, 0}, {6, 0, 0}, kThickness, kHeight);
    b.opening(wall, 0.4f, "", 1.2f, 1.2f, 0.8f, "window");
    b.opening(wall, 0.5f, "7000", 1.2f, 1.2f, 0.8f, "window");
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    const auto triangles = test::trianglesOf(partsOf(meshes, 0));
    EXPECT_LT(test::openness(triangles), 1e-3);
    EXPECT_EQ(test::misfacedCount(triangles), 0);
    const double body = 6 * kThickness * kHeight;
    // The box reaches from x = 1.8 to 3.0, the ellipse from 2.4 to 3.6; their union's area is
    // the box's plus the half of the ellipse right of x = 3.
    const double ellipse = crossSectionOf(*wall.openings[1]);
    const double holes = (1.2 * 1.2 + ellipse / 2) * kThickness;
    EXPECT_NEAR(test::volumeOf(triangles), body - holes, 0.005 * (body - holes));
    const Vec2 across = b.frame().turn({0, 1});
    for (float x : {2.0f, 2.7f, 3.3f}) {
        const Vec2 p = b.frame()(Vec2(x, 0));
        EXPECT_EQ(
            test::hitsAlong(triangles, meshPoint(p - across, 1.4f), meshPoint(p + across, 1.4f)), 0)
            << x;
    }
}

TEST(WallOpenings, AnOpeningNearAJunctionCutsIntoTheNextWall) {
    DesignBuilder b({-60, {100, 100}});
    b.wall({0, 0, 0}, {4, 0, 0}, kThickness, kHeight);
    auto& second = b.wall({4, 0, 0}, {8, 0, 0}, kThickness, kHeight);
    b.opening(second, 0.05f, "", 1, 2, 0, "door");  // centred at x = 4.2, from 3.7 to 4.7
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    const auto first = test::trianglesOf(partsOf(meshes, 0));
    const auto next = test::trianglesOf(partsOf(meshes, 1));
    const double full = 4 * kThickness * kHeight;
    // The door stands 0.02 above the floor and 2 m high.
    EXPECT_NEAR(test::volumeOf(first), full - 0.3 * 2 * kThickness, 1e-3);
    EXPECT_NEAR(test::volumeOf(next), full - 0.7 * 2 * kThickness, 1e-3);
    for (const auto* triangles : {&first, &next}) {
        EXPECT_LT(test::openness(*triangles), 1e-3);
        EXPECT_EQ(test::misfacedCount(*triangles), 0);
    }
    const Vec2 across = b.frame().turn({0, 1});
    for (float x : {3.8f, 4.5f}) {
        const Vec2 p = b.frame()(Vec2(x, 0));
        const auto all = test::trianglesOf(meshes);
        EXPECT_EQ(test::hitsAlong(all, meshPoint(p - across, 1), meshPoint(p + across, 1)), 0) << x;
    }
}

TEST(WallOpenings, NeighbourOpeningsAreFoundBeyondEitherEndWhicheverWayTheNeighbourRuns) {
    // The wall from `a` to `b` and the walls that continue it, each with an opening at `t`.
    struct Neighbour {
        Vec3 a, b;
        float t, width;
    };
    const struct {
        Vec3 a, b;
        std::vector<Neighbour> neighbours;
        float expected;  // the opening's place along the first wall
    } cases[] = {
        {{0, 0, 0}, {4, 0, 0}, {{{4, 0, 0}, {8, 0, 0}, 0.05f, 1}}, 1.05f},
        {{0, 0, 0}, {4, 0, 0}, {{{8, 0, 0}, {4, 0, 0}, 0.95f, 1}}, 1.05f},
        {{4, 0, 0}, {8, 0, 0}, {{{0, 0, 0}, {4, 0, 0}, 0.95f, 1}}, -0.05f},
        {{4, 0, 0}, {8, 0, 0}, {{{4, 0, 0}, {0, 0, 0}, 0.05f, 1}}, -0.05f},
        // Two walls on: the opening 0.04 past the second junction is wide enough to reach back.
        {{0, 0, 0},
         {4, 0, 0},
         {{{4, 0, 0}, {6, 0, 0}, 0.5f, 0}, {{6, 0, 0}, {10, 0, 0}, 0.01f, 5}},
         1.51f},
    };
    for (const auto& c : cases) {
        DesignBuilder b({25, {-40, 60}});
        b.wall(c.a, c.b);
        for (const auto& n : c.neighbours) {
            auto& wall = b.wall(n.a, n.b);
            if (n.width > 0) b.opening(wall, n.t, "", n.width, 2);
        }
        const auto design = b.design();
        const WallGraph graph(*design);
        const auto found = collectNeighbourOpenings(graph, *design->walls[0]);
        ASSERT_EQ(found.size(), 1u) << c.expected;
        EXPECT_NEAR(found[0].t, c.expected, 1e-4f);
    }
}

TEST(WallOpenings, ANeighbourHoleMatchesTheOpeningWhicheverWallIsBuiltFirst) {
    // A ends where B, standing 0.5 higher, continues it; B's door of 1 x 2 m at t = 0.05 reaches
    // from x = 3.7 to 4.7 and stands from 0.52 to 2.52, so A (whose top is at 2.5) loses
    // 0.3 m of its length from 0.52 up.
    const double expected = 4 * kThickness * kHeight - 0.3 * kThickness * (kHeight - 0.52);
    for (const bool aFirst : {true, false}) {
        DesignBuilder b({-30, {20, 10}});
        const auto addA = [&] { b.wall({0, 0, 0}, {4, 0, 0}, kThickness, kHeight); };
        if (aFirst) addA();
        auto& wallB = b.wall({4, 0, 0.5f}, {8, 0, 0.5f}, kThickness, kHeight);
        b.opening(wallB, 0.05f, "", 1, 2, 0, "door");
        if (!aFirst) addA();
        const auto design = b.design();
        const int a = aFirst ? 0 : 1;
        for (int build = 1; build <= 2; ++build) {
            const auto triangles =
                test::trianglesOf(partsOf(buildFloorGeometry(*design, false, 0), a));
            const std::string label =
                (aFirst ? "A first, build " : "B first, build ") + std::to_string(build);
            EXPECT_NEAR(test::volumeOf(triangles), expected, 1e-4) << label;
            EXPECT_LT(test::openness(triangles), 1e-3) << label;
            const Vec2 inA = b.frame()(Vec2(3.85f, 0));
            EXPECT_EQ(test::windingAt(triangles, meshPoint(inA, 0.3f)), 1) << label;
            EXPECT_EQ(test::windingAt(triangles, meshPoint(inA, 2.3f)), 0) << label;
        }
    }
}

TEST(WallOpenings, AHoleGoesThroughTheWholeWallThatItCuts) {
    // A neighbour 0.6 m thicker than the door's own wall, and an opening whose record is far
    // thinner than its wall, as markup may give it: neither may leave a skin across the hole.
    constexpr float kThick = 0.8f;
    struct Case {
        const char* name;
        float ownThickness, otherThickness, depth;
        Vec2 through;    // a plan point in the hole of the wall measured
        double removed;  // the volume of that hole, m^3
    };
    const Case cases[] = {
        {"thicker neighbour", kThickness, kThick, kThickness, {3.85f, 0}, 0.3 * kThick * 2},
        {"thin record", kThick, kThick, 0.1f, {4.2f, 0}, 0.7 * kThick * 2},
    };
    for (const auto& c : cases) {
        DesignBuilder b({40, {-15, 30}});
        b.wall({0, 0, 0}, {4, 0, 0}, c.otherThickness, kHeight);
        auto& own = b.wall({4, 0, 0}, {8, 0, 0}, c.ownThickness, kHeight);
        b.opening(own, 0.05f, "", 1, 2, 0, "door").size.y = c.depth;
        const bool inOwn = c.through.x > 4;
        const auto meshes = buildFloorGeometry(*b.design(), false, 0);
        const auto triangles = test::trianglesOf(partsOf(meshes, inOwn ? 1 : 0));
        const double full = 4 * (inOwn ? c.ownThickness : c.otherThickness) * kHeight;
        EXPECT_NEAR(test::volumeOf(triangles), full - c.removed, 1e-4) << c.name;
        EXPECT_LT(test::openness(triangles), 1e-3) << c.name;
        const Vec2 p = b.frame()(c.through);
        const Vec2 across = b.frame().turn({0, 1});
        EXPECT_EQ(test::hitsAlong(triangles, meshPoint(p - across, 1), meshPoint(p + across, 1)), 0)
            << c.name;
    }
}

TEST(WallOpenings, ANeighbourOpeningOutOfReachIsNotCollected) {
    DesignBuilder b;
    b.wall({0, 0, 0}, {4, 0, 0}, kThickness, kHeight);
    auto& second = b.wall({4, 0, 0}, {8, 0, 0}, kThickness, kHeight);
    b.opening(second, 0.25f, "", 1, 2, 0, "door");
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    EXPECT_NEAR(test::volumeOf(test::trianglesOf(partsOf(meshes, 0))), 4 * kThickness * kHeight,
                1e-4);
}

TEST(WallOpenings, ACurvedWallTurnsItsOpeningsAlongTheCurve) {
    DesignBuilder b({15, {-100, 0}});
    auto& wall = b.curvedWall({0, 0, 0}, {6, 0, 0}, {3, 3, 0}, kThickness, kHeight);
    auto& o = b.opening(wall, 0.3f, "7001", 0.8f, 1.4f, 0.8f, "window");
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    const auto triangles = test::trianglesOf(partsOf(meshes, 0));
    EXPECT_LT(test::openness(triangles), 1e-3);
    EXPECT_EQ(test::misfacedCount(triangles), 0);
    // The design learns the turn of the curve there: its tangent at t = 0.3 runs along (3, 1.2).
    EXPECT_NEAR(o.rotation.z, 15 + std::atan2(1.2, 3) * 180 / util::kPi, 1e-3);
    const float theta = o.rotation.z * static_cast<float>(util::kPi / 180);
    const Vec2 across(-std::sin(theta), std::cos(theta));
    const Vec2 centre = o.position.xy();
    EXPECT_EQ(test::hitsAlong(triangles, meshPoint(centre - across, 1.5f),
                              meshPoint(centre + across, 1.5f)),
              0);
    // The curve's body: without the hole it would be whole along the same line.
    EXPECT_EQ(test::windingAt(triangles, meshPoint(centre, 0.4f)), 1);
}

TEST(WallOpenings, AnOpeningWithoutSizeIsPassedOver) {
    // A negative size would turn the volume inside out and cut away all of the wall but itself.
    for (auto [width, height] : {std::pair{-1.0f, 1.0f}, {1.0f, -1.0f}, {0.0f, 1.0f}}) {
        DesignBuilder b;
        auto& wall = b.wall({0, 0, 0}, {4, 0, 0}, kThickness, kHeight);
        b.opening(wall, 0.5f, "7002", width, height, 1, "window");
        b.opening(wall, 0.2f, "", 0.5f, 0.5f, 1, "window");
        const auto triangles = test::trianglesOf(buildFloorGeometry(*b.design(), false, 0));
        EXPECT_NEAR(test::volumeOf(triangles), (4 * kHeight - 0.25) * kThickness, 1e-4);
        EXPECT_LT(test::openness(triangles), 1e-4);
        EXPECT_EQ(test::misfacedCount(triangles), 0);
    }
}

TEST(WallOpenings, ThresholdsBecomePartsOfTheirOwn) {
    DesignBuilder b;
    auto& wall = b.wall({0, 0, 0}, {8, 0, 0}, kThickness, kHeight);
    b.opening(wall, 0.2f, "", 1, 2).thresholdColor = "#808080";
    b.opening(wall, 0.5f, "", 1, 2).thresholdAssetId = "stone";
    auto& window = b.opening(wall, 0.8f, "", 1, 1, 1, "window");
    window.thresholdColor = "#FF0000";
    b.opening(wall, 0.65f, "", 0.5f, 2);  // no threshold: its floor stays with "_other"
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    std::vector<std::string> names, materials;
    for (const auto& mesh : meshes) {
        names.push_back(mesh.name);
        materials.push_back(mesh.material);
    }
    EXPECT_THAT(names,
                testing::ElementsAre("wall_0_left", "wall_0_right", "wall_0_other", "wall_0_top",
                                     "wall_0_threshold_0", "wall_0_threshold_1"));
    EXPECT_EQ(materials[4], "#808080");
    EXPECT_EQ(materials[5], "stone");
    for (size_t i = 4; i < 6; ++i) {
        // The floor of the door, 1 m by the wall's thickness, facing up into the hole.
        const auto threshold = test::trianglesOf(meshes[i]);
        EXPECT_NEAR(test::areaOf(threshold), 1 * kThickness, 1e-4);
        for (const auto& v : meshes[i].vertices) {
            EXPECT_GT(v.normal.y, 0.99f);
            EXPECT_FLOAT_EQ(v.u, v.position.x);
            EXPECT_FLOAT_EQ(v.v, v.position.z);
        }
    }
}

TEST(WallOpenings, OpeningsAreRaisedToTheirWallsBase) {
    DesignBuilder b;
    auto& wall = b.wall({0, 0, 0.5f}, {4, 0, 0.5f}, kThickness, kHeight);
    auto& o = b.opening(wall, 0.5f, "", 1, 1, 0);
    buildFloorGeometry(*b.design(), false, 0);
    EXPECT_FLOAT_EQ(o.position.z, 0.52f);
    EXPECT_FLOAT_EQ(o.position.x, 2);
    EXPECT_FLOAT_EQ(o.position.y, 0);
}

TEST(WallOpenings, AnOpeningStandsInTheMiddleOfItsWallsThickness) {
    // Balance 0 puts the whole thickness on the left of a to b, balance 1 on the right.
    const struct {
        float balance;
        bool curved;
        Vec2 middle;
    } cases[] = {{0.5f, false, {2, 0}},   {0, false, {2, 0.1f}}, {1, false, {2, -0.1f}},
                 {0.5f, true, {3, 1.5f}}, {0, true, {3, 1.6f}},  {1, true, {3, 1.4f}}};
    for (const auto& c : cases) {
        DesignBuilder b({30, {10, -5}});
        auto& wall = c.curved ? b.curvedWall({0, 0, 0}, {6, 0, 0}, {3, 3, 0}, kThickness, kHeight)
                              : b.wall({0, 0, 0}, {4, 0, 0}, kThickness, kHeight);
        wall.balance = c.balance;
        auto& o = b.opening(wall, 0.5f, "", 0.8f, 1);
        buildFloorGeometry(*b.design(), false, 0);
        EXPECT_THAT(o.position.xy(), test::IsNear(b.frame()(c.middle), 1e-4f))
            << c.balance << (c.curved ? " curved" : "");
    }
}

}  // namespace
}  // namespace kv::engine
