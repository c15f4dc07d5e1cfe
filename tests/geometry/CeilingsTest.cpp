#include "geometry/Ceilings.h"

#include <gmock/gmock.h>

#include <cmath>

#include "support/DesignBuilder.h"
#include "support/LogCapture.h"
#include "support/MeshMeasures.h"

namespace kv::engine {
namespace {

using test::DesignBuilder;
using test::PlanFrame;
using util::Vec2;
using util::Vec3;

std::vector<Vec3> corners(float x0, float y0, float x1, float y1) {
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

std::vector<MeshData> ceilingsOf(const DesignBuilder& b) {
    std::vector<MeshData> out;
    buildCeilings(*b.design(), out);
    return out;
}

double areaOf(const MeshData& mesh) {
    return test::areaOf(test::trianglesOf(mesh));
}

void expectFacingDown(const MeshData& mesh) {
    for (const auto& t : test::trianglesOf(mesh)) {
        EXPECT_LT(util::cross(t.b - t.a, t.c - t.a).y, 0);
    }
    for (const auto& v : mesh.vertices) EXPECT_EQ(v.normal, Vec3(0, -1, 0));
}

const PlanFrame kFrames[] = {{0, {0, 0}}, {71, {100, 100}}};

class CeilingsInFrame : public testing::TestWithParam<PlanFrame> {};

TEST_P(CeilingsInFrame, ASquareRoomGetsOneCeilingInsideItsWalls) {
    DesignBuilder b(GetParam());
    b.room(corners(0, 0, 4, 4));
    b.wall({4, 2, 0}, {6, 2, 0});  // sticks out of the room
    b.wall({4, 4, 0}, {3, 3, 0});  // reaches into it from a corner, with a bend
    b.wall({3, 3, 0}, {3, 2, 0});
    b.wall({1, 1, 0}, {2, 2, 0});  // stands free in it
    b.wall({0, 0, 0}, {0, 0, 0});  // has no length
    b.wall({4, 4, 0}, {4, 0, 0});  // doubles a wall of the room
    const auto ceilings = ceilingsOf(b);
    ASSERT_EQ(ceilings.size(), 1u);
    EXPECT_EQ(ceilings[0].name, "ceiling_0");
    EXPECT_EQ(ceilings[0].material, "ceiling");
    EXPECT_NEAR(areaOf(ceilings[0]), 3.8 * 3.8, 1e-3);
    EXPECT_EQ(ceilings[0].faces.size(), 2u);
    expectFacingDown(ceilings[0]);
    float leastU = INFINITY, leastV = INFINITY;
    for (const auto& v : ceilings[0].vertices) {
        EXPECT_FLOAT_EQ(v.position.y, 2.5f);
        leastU = std::min(leastU, v.u);
        leastV = std::min(leastV, v.v);
    }
    EXPECT_EQ(leastU, 0);
    EXPECT_EQ(leastV, 0);
}

TEST_P(CeilingsInFrame, TwoRoomsSharingAWallGetOneEach) {
    DesignBuilder b(GetParam());
    b.room(corners(0, 0, 4, 3));
    b.room(corners(4, 0, 7, 3));
    const auto ceilings = ceilingsOf(b);
    ASSERT_EQ(ceilings.size(), 2u);
    std::vector<double> areas{areaOf(ceilings[0]), areaOf(ceilings[1])};
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], 2.8 * 2.8, 1e-3);
    EXPECT_NEAR(areas[1], 3.8 * 2.8, 1e-3);
}

TEST_P(CeilingsInFrame, WallsInOneLineOfDifferentThicknessStillCloseTheRoom) {
    for (float thickness : {0.2f, 0.4f}) {
        DesignBuilder b(GetParam());
        b.wall({0, 0, 0}, {2, 0, 0});
        b.wall({2, 0, 0}, {4, 0, 0}, thickness);
        b.wall({4, 0, 0}, {4, 4, 0});
        b.wall({4, 4, 0}, {0, 4, 0});
        b.wall({0, 4, 0}, {0, 0, 0});
        const auto ceilings = ceilingsOf(b);
        ASSERT_EQ(ceilings.size(), 1u) << thickness;
        const double step = (thickness - 0.2) / 2;
        EXPECT_NEAR(areaOf(ceilings[0]), 3.8 * 3.8 - 1.9 * step, 1e-3) << thickness;
    }
}

TEST_P(CeilingsInFrame, ACurvedWallBoundsItsRoom) {
    DesignBuilder b(GetParam());
    b.wall({0, 0, 0}, {4, 0, 0});
    b.wall({4, 0, 0}, {4, 4, 0});
    b.curvedWall({4, 4, 0}, {0, 4, 0}, {2, 6, 0});
    b.wall({0, 4, 0}, {0, 0, 0});
    const auto ceilings = ceilingsOf(b);
    ASSERT_EQ(ceilings.size(), 1u);
    expectFacingDown(ceilings[0]);
    // The curve bulges 1 m over 4 m, adding two thirds of that box to the room; the room's
    // straight part is 3.8 m square inside the walls.
    const double area = areaOf(ceilings[0]);
    EXPECT_GT(area, 3.8 * 3.8 + 2);
    EXPECT_LT(area, 3.8 * 3.8 + 2.0 / 3 * 4 + 0.4);
}

INSTANTIATE_TEST_SUITE_P(Ceilings, CeilingsInFrame, testing::ValuesIn(kFrames));

TEST(Ceilings, ACornerTakesTheLowerTop) {
    DesignBuilder b;
    b.wall({0, 0, 0}, {4, 0, 0}, 0.2f, 3.0f);
    b.wall({4, 0, 0}, {4, 4, 0}, 0.2f, 3.0f);
    b.wall({4, 4, 0}, {0, 4, 0}, 0.2f, 3.0f);
    b.wall({0, 4, 0}, {0, 0, 0}, 0.2f, 2.5f);
    const auto ceilings = ceilingsOf(b);
    ASSERT_EQ(ceilings.size(), 1u);
    int low = 0;
    for (const auto& v : ceilings[0].vertices) {
        if (v.position.y == 2.5f) ++low;
    }
    EXPECT_EQ(low, 2);
}

TEST(Ceilings, FloorAreasAlongTheRoomSwitchAndColourIt) {
    DesignBuilder b;
    b.room(corners(0, 0, 4, 4));
    b.room(corners(4, 0, 8, 4));
    b.room(corners(8, 0, 12, 4));
    auto& off = b.area(corners(0.1f, 0.1f, 3.9f, 3.9f));
    off.ceilingEnabled = false;
    b.area(corners(4.1f, 0.1f, 7.9f, 3.9f)).ceilingColor = "#EEEEEE";
    auto& asset = b.area(corners(8.1f, 0.1f, 11.9f, 3.9f));
    asset.ceilingColor = "#EEEEEE";
    asset.ceilingAssetId = "panels";
    // Only floor areas decide: a surface along the fourth room leaves it its ceiling.
    b.room(corners(12, 0, 16, 4));
    b.area(corners(12.1f, 0.1f, 15.9f, 3.9f), "custom_area").ceilingEnabled = false;
    const auto ceilings = ceilingsOf(b);
    ASSERT_EQ(ceilings.size(), 3u);
    std::vector<std::string> names, materials;
    for (const auto& c : ceilings) {
        names.push_back(c.name);
        materials.push_back(c.material);
    }
    EXPECT_THAT(names, testing::ElementsAre("ceiling_0", "ceiling_1", "ceiling_2"));
    EXPECT_THAT(materials, testing::UnorderedElementsAre("#EEEEEE", "panels", "ceiling"));
}

TEST(Ceilings, MatchingRoomsWithFloorAreasStopsAtItsBudget) {
    // Every room of a grid has a floor area that switches its ceiling off, but a first area of
    // 4,000 points, whose box spans the grid while no edge runs along a room, makes each room
    // test its first corner against all its edges before it reaches the room's own area.
    constexpr int kSide = 20, kRooms = kSide * kSide, kDecoyPoints = 4000;
    DesignBuilder b;
    std::vector<Vec3> decoy;
    for (int i = 0; i < kDecoyPoints; ++i) {
        const double a = 2 * util::kPi * i / kDecoyPoints;
        decoy.push_back({-50 + 5 * static_cast<float>(std::cos(a)),
                         -50 + 5 * static_cast<float>(std::sin(a)), 0});
    }
    decoy.push_back({200, 170, 0});
    b.area(decoy);
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const float x = column * 4.0f, y = row * 3.0f;
            b.room(corners(x, y, x + 4, y + 3));
            b.area(corners(x + 0.1f, y + 0.1f, x + 3.9f, y + 2.9f)).ceilingEnabled = false;
        }
    }
    test::LogCapture log(util::LogLevel::Warning);
    const auto ceilings = ceilingsOf(b);
    // Within the budget the first rooms are matched and lose their ceilings; the rest keep theirs.
    const size_t matchable = kMaxCeilingMatchTests / kDecoyPoints;
    ASSERT_LT(matchable, static_cast<size_t>(kRooms));
    EXPECT_GE(ceilings.size(), kRooms - matchable);
    EXPECT_LT(ceilings.size(), static_cast<size_t>(kRooms));
    for (const auto& c : ceilings) EXPECT_EQ(c.material, "ceiling");
    EXPECT_THAT(log.texts(),
                testing::ElementsAre(testing::HasSubstr(std::to_string(ceilings.size()) +
                                                        " rooms left in the plain ceiling")));
}

TEST(Ceilings, PruningLeavesOnlyTheCycles) {
    CeilingGraph graph;
    const auto node = [](float x, float y) { return CeilingPoint{{x, y, 2.5f}, 0}; };
    const auto link = [&](CeilingPoint p, CeilingPoint q) {
        graph.nodes[p].push_back(q);
        graph.nodes[q].push_back(p);
    };
    // A triangle with a tail of two walls.
    link(node(0, 0), node(1, 0));
    link(node(1, 0), node(0, 1));
    link(node(0, 1), node(0, 0));
    link(node(1, 0), node(2, 0));
    link(node(2, 0), node(3, 0));
    while (pruneDeadEnds(graph)) {
    }
    ASSERT_EQ(graph.nodes.size(), 3u);
    for (const auto& [point, around] : graph.nodes) EXPECT_EQ(around.size(), 2u);
}

}  // namespace
}  // namespace kv::engine
