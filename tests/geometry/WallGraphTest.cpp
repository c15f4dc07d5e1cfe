#include "geometry/WallGraph.h"

#include <gmock/gmock.h>

#include <cmath>

#include "support/DesignBuilder.h"
#include "support/Matchers.h"

namespace kv::engine {
namespace {

using test::DesignBuilder;
using test::IsNear;
using test::PlanFrame;
using util::Vec2;
using util::Vec3;

const PlanFrame kFrames[] = {{0, {0, 0}}, {30, {100, 0}}, {-135, {-100, 100}}, {90, {0, -250}}};

class WallGraphInFrame : public testing::TestWithParam<PlanFrame> {};

TEST_P(WallGraphInFrame, MitresTheSidesOfACorner) {
    DesignBuilder b(GetParam());
    auto& first = b.wall({-2, 0, 0}, {0, 0, 0});
    auto& second = b.wall({0, 0, 0}, {0, 2, 0});
    const auto design = b.design();
    const WallGraph graph(*design);
    const auto& f = b.frame();
    const auto& one = graph.walls.at(design->walls[0]);
    const auto& two = graph.walls.at(design->walls[1]);
    // Side 1 of each lies inside the corner.
    EXPECT_THAT(one.side1->end, IsNear(f(Vec2(-0.1f, 0.1f)), 1e-4f));
    EXPECT_THAT(two.side1->start, IsNear(f(Vec2(-0.1f, 0.1f)), 1e-4f));
    EXPECT_THAT(one.side0->start, IsNear(f(Vec2(0.1f, -0.1f)), 1e-4f));
    EXPECT_THAT(two.side0->end, IsNear(f(Vec2(0.1f, -0.1f)), 1e-4f));
    EXPECT_THAT(one.side1->start, IsNear(f(Vec2(-2, 0.1f)), 1e-4f));
    EXPECT_THAT(one.side0->end, IsNear(f(Vec2(-2, -0.1f)), 1e-4f));
    EXPECT_THAT(two.side1->end, IsNear(f(Vec2(-0.1f, 2)), 1e-4f));
    EXPECT_THAT(two.side0->start, IsNear(f(Vec2(0.1f, 2)), 1e-4f));
    for (const auto& sides : {one, two}) {
        for (const auto& side : {sides.side0, sides.side1}) {
            for (const auto* bands : {&side->startBands, &side->endBands}) {
                ASSERT_EQ(bands->size(), 1u);
                EXPECT_EQ(bands->front().bottom, 0);
                EXPECT_EQ(bands->front().top, 2.5f);
            }
        }
    }
    EXPECT_EQ(graph.junctions.size(), 3u);
    EXPECT_EQ(graph.edges.size(), 4u);
    (void)first;
    (void)second;
}

TEST_P(WallGraphInFrame, BandsTheJointOfAHigherWall) {
    DesignBuilder b(GetParam());
    b.wall({-2, 0, 0}, {0, 0, 0});
    b.wall({0, 0, 0}, {0, 2, 0}, 0.2f, 3.0f);
    const auto design = b.design();
    const WallGraph graph(*design);
    const auto& f = b.frame();
    const auto& bands = graph.walls.at(design->walls[1]).side1->startBands;
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_THAT(Vec2(bands[0].x, bands[0].y), IsNear(f(Vec2(-0.1f, 0.1f)), 1e-4f));
    EXPECT_EQ(bands[0].bottom, 0);
    EXPECT_EQ(bands[0].top, 2.5f);
    EXPECT_THAT(Vec2(bands[1].x, bands[1].y), IsNear(f(Vec2(-0.1f, 0)), 1e-4f));
    EXPECT_EQ(bands[1].bottom, 2.5f);
    EXPECT_EQ(bands[1].top, 3.0f);
    EXPECT_EQ(graph.walls.at(design->walls[0]).side1->endBands.size(), 1u);
}

TEST_P(WallGraphInFrame, LeavesWallsInOneLineUnmitred) {
    DesignBuilder b(GetParam());
    b.wall({0, 0, 0}, {4, 0, 0});
    b.wall({4, 0, 0}, {8, 0, 0}, 0.3f);
    const auto design = b.design();
    const WallGraph graph(*design);
    EXPECT_THAT(graph.walls.at(design->walls[0]).side1->end, IsNear(b.frame()(Vec2(4, 0.1f))));
    EXPECT_THAT(graph.walls.at(design->walls[1]).side1->start,
                IsNear(b.frame()(Vec2(4, 0.15f)), 1e-4f));
}

TEST_P(WallGraphInFrame, DegenerateAndDoubledWallsSpoilNoJoint) {
    DesignBuilder plain(GetParam()), spoilt(GetParam());
    for (auto* b : {&plain, &spoilt}) {
        b->wall({-2, 0, 0}, {0, 0, 0});
        b->wall({0, 0, 0}, {0, 2, 0});
    }
    spoilt.wall({0, 0, 0}, {0, 0, 0});        // no length
    spoilt.wall({0, 2, 0}, {0, 0, 0}, 0.5f);  // the second wall again, the other way round
    spoilt.wall({0, 0, 0}, {NAN, 1, 0});      // not a number
    spoilt.wall({0, 0, 0}, {1e30f, 0, 0});    // beyond the range
    spoilt.wall({0, 0, 0}, {0, -2, 0}).heightA = INFINITY;
    const auto designA = plain.design(), designB = spoilt.design();
    const WallGraph expected(*designA);
    const WallGraph actual(*designB);
    for (size_t w = 0; w < 2; ++w) {
        const auto& e = expected.walls.at(designA->walls[w]);
        const auto& a = actual.walls.at(designB->walls[w]);
        for (auto [es, as] : {std::pair{e.side0, a.side0}, std::pair{e.side1, a.side1}}) {
            EXPECT_THAT(as->start, IsNear(es->start));
            EXPECT_THAT(as->end, IsNear(es->end));
            EXPECT_EQ(as->startBands.size(), es->startBands.size());
            EXPECT_EQ(as->endBands.size(), es->endBands.size());
        }
    }
    // The doubled wall has sides of its own, banded at its own offset points.
    const auto& doubled = actual.walls.at(designB->walls[3]);
    EXPECT_EQ(doubled.side1->startBands.size(), 1u);
    EXPECT_EQ(actual.walls.count(designB->walls[2]), 0u);
    EXPECT_EQ(actual.walls.count(designB->walls[4]), 0u);
    EXPECT_EQ(actual.walls.count(designB->walls[5]), 0u);
    EXPECT_EQ(actual.walls.count(designB->walls[6]), 0u);
}

TEST_P(WallGraphInFrame, SamplesACurvedWallAndTrimsItAtItsNeighbour) {
    DesignBuilder b(GetParam());
    b.curvedWall({0, 0, 0}, {4, 0, 0}, {2, 2, 0});
    const auto design = b.design();
    {
        const WallGraph graph(*design);
        const auto& sides = graph.walls.at(design->walls[0]);
        EXPECT_EQ(sides.side0->samples.size(), 11u);
        EXPECT_EQ(sides.side1->samples.size(), 11u);
        for (const auto& s : sides.side1->samples) EXPECT_FLOAT_EQ(s.height, 2.5f);
    }
    b.wall({0, -2, 0}, {0, 0, 0});
    const WallGraph graph(*design);
    // The curve's face now starts on the face of its straight neighbour, 0.1 m off its line.
    const auto& sides = graph.walls.at(design->walls[0]);
    const Vec2 start = sides.side1->start;
    EXPECT_THAT(start, IsNear(sides.side1->samples.front().position.xy(), 1e-4f));
    const Vec2 along = b.frame().turn({0, 1}), origin = b.frame()(Vec2(0, 0));
    EXPECT_NEAR(std::abs(util::cross(along, start - origin)), 0.1f, 1e-4f);
}

TEST_P(WallGraphInFrame, JoinsEachSideFirstWithItsNeighbourAcrossTheSector) {
    // A T: walls from the origin east (2.5 m), north (3 m) and south (2 m). The east wall's north
    // face leaves the junction into the sector towards north, so it meets the north wall first;
    // its south face arrives from the sector towards south and meets the south wall first.
    DesignBuilder b(GetParam());
    b.wall({0, 0, 0}, {2, 0, 0});
    b.wall({0, 0, 0}, {0, 2, 0}, 0.2f, 3.0f);
    b.wall({0, 0, 0}, {0, -2, 0}, 0.2f, 2.0f);
    const auto design = b.design();
    const WallGraph graph(*design);
    const auto& f = b.frame();
    const auto& east = graph.walls.at(design->walls[0]);
    EXPECT_THAT(east.side1->start, IsNear(f(Vec2(0.1f, 0.1f)), 1e-4f));
    ASSERT_EQ(east.side1->startBands.size(), 1u);
    EXPECT_EQ(east.side1->startBands[0].top, 2.5f);
    const auto& arriving = east.side0->endBands;
    EXPECT_THAT(east.side0->end, IsNear(f(Vec2(0.1f, -0.1f)), 1e-4f));
    ASSERT_EQ(arriving.size(), 2u);
    EXPECT_THAT(Vec2(arriving[0].x, arriving[0].y), IsNear(f(Vec2(0.1f, -0.1f)), 1e-4f));
    EXPECT_EQ(arriving[0].top, 2.0f);
    EXPECT_THAT(Vec2(arriving[1].x, arriving[1].y), IsNear(f(Vec2(-0.1f, -0.1f)), 1e-4f));
    EXPECT_EQ(arriving[1].bottom, 2.0f);
    EXPECT_EQ(arriving[1].top, 2.5f);
}

TEST_P(WallGraphInFrame, ACurvedSideIsJoinedOverItsWholeHeight) {
    // A curve rising from 3 m to 4 m along its length, and a straight wall 2 m high meeting its
    // start: the curve's side keeps one joint over all of its height there.
    DesignBuilder b(GetParam());
    auto& curve = b.curvedWall({0, 0, 0}, {4, 0, 0}, {2, 2, 0}, 0.2f, 3.0f);
    curve.heightB = 4;
    b.wall({0, -2, 0}, {0, 0, 0}, 0.2f, 2.0f);
    const auto design = b.design();
    const WallGraph graph(*design);
    const auto& side = *graph.walls.at(design->walls[0]).side1;
    ASSERT_EQ(side.startBands.size(), 1u);
    EXPECT_EQ(side.startBands[0].top, 3);
    // Its samples carry the height at their place along the curve; the joint trims only the
    // start, so the sample half way is the sixth from the end.
    ASSERT_GE(side.samples.size(), 6u);
    EXPECT_FLOAT_EQ(side.samples[side.samples.size() - 6].height, 3.5f);
    EXPECT_FLOAT_EQ(side.samples.back().height, 4);
}

INSTANTIATE_TEST_SUITE_P(Frames, WallGraphInFrame, testing::ValuesIn(kFrames));

TEST(WallGraph, MergesCloseEndPointsIntoTheFirst) {
    DesignBuilder b;
    b.wall({0, 0, 0}, {2, 0, 0});
    b.wall({2.000005f, 0, 0}, {2, 2, 0});
    b.wall({4, 0, 0}, {6, 0, 0});
    b.wall({6.00002f, 0, 0}, {6, 2, 0});
    const auto design = b.design();
    const WallGraph graph(*design);
    EXPECT_EQ(design->walls[1]->a.x, 2);
    EXPECT_EQ(design->walls[3]->a.x, 6.00002f);
    EXPECT_EQ(graph.junctions.size(), 7u);
}

TEST(WallGraph, MergesLongRowsOfPointsAsPairwiseComparisonWould) {
    // Each point is within reach of the next but not of the one after.
    DesignBuilder b;
    for (int i = 0; i < 5; ++i) b.wall({i * 0.6e-5f, 0, 0}, {float(i + 1), 5, 0});
    const auto design = b.design();
    const WallGraph graph(*design);
    // The first takes the second, then the third stays (it is 1.2e-5 from the first), and so on.
    EXPECT_EQ(design->walls[1]->a.x, 0);
    EXPECT_EQ(design->walls[2]->a.x, 1.2e-5f);
    EXPECT_EQ(design->walls[3]->a.x, 1.2e-5f);
    EXPECT_EQ(design->walls[4]->a.x, 2.4e-5f);
}

TEST(WallGraph, MakesHeightsPositive) {
    DesignBuilder b;
    auto& down = b.wall({0, 0, 0}, {2, 0, 0});
    down.heightA = -1;
    auto& flat = b.wall({0, 3, 0}, {2, 3, 0});
    flat.heightA = flat.heightB = 0;
    const WallGraph graph(*b.design());
    EXPECT_EQ(down.heightA, 1);
    EXPECT_EQ(down.a.z, -1);
    EXPECT_EQ(flat.heightA, 0.001f);
    EXPECT_EQ(flat.heightB, 0.001f);
}

TEST(WallGraph, PutsTheWholeThicknessOnOneSideByBalance) {
    DesignBuilder b;
    b.wall({0, 0, 0}, {4, 0, 0}).balance = 0;
    const auto design = b.design();
    const WallGraph graph(*design);
    const auto& sides = graph.walls.at(design->walls[0]);
    EXPECT_THAT(sides.side0->start, IsNear(Vec2(4, 0)));
    EXPECT_THAT(sides.side1->start, IsNear(Vec2(0, 0.2f)));
}

TEST(WallGraph, AddJointBandAddsOnlyWhatIsUncovered) {
    std::vector<JointBand> list{{0, 0, 1, 2}};
    addJointBand(list, {5, 5, 0, 3});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].bottom, 2);
    EXPECT_EQ(list[1].top, 3);
    EXPECT_EQ(list[2].bottom, 0);
    EXPECT_EQ(list[2].top, 1);
    EXPECT_EQ(list[2].x, 5);
    addJointBand(list, {7, 7, 0.5f, 2.5f});
    EXPECT_EQ(list.size(), 3u);
}

TEST(WallGraph, ACurveIsTrimmedFromTheEndNearerTheJoint) {
    // A curve along a line from (0, 0) to (10, 0) has its samples at whole metres; its face lies
    // 0.1 m off the line. A cross wall at x = 2.5 meets it on segment 2, one at 8.5 on segment 8.
    const auto wallOf = [](Vec3 a, Vec3 b) {
        auto wall = std::make_shared<model::Wall>();
        wall->a = a;
        wall->b = b;
        wall->thickness = 0.2f;
        return wall;
    };
    const struct {
        float x;
        bool trim;
        size_t samples;
        float first, last;
    } cases[] = {{2.5f, true, 9, 2.4f, 10}, {8.5f, true, 10, 0, 8.4f}, {2.5f, false, 11, 0, 10}};
    for (const auto& c : cases) {
        auto curve = wallOf({0, 0, 0}, {10, 0, 0});
        curve->curved = true;
        curve->c = {5, 0, 0};
        const auto curved = std::make_shared<WallEdge>(curve, 1);
        const auto straight = std::make_shared<WallEdge>(wallOf({c.x, -5, 0}, {c.x, 5, 0}), 1);
        EdgeEndRef curvedEnd = startOf(curved);
        Vec2 point;
        ASSERT_TRUE(joinCurvedEdge(startOf(straight), curvedEnd, c.trim, point));
        EXPECT_THAT(point, IsNear(Vec2(c.x - 0.1f, 0.1f), 1e-5f));
        ASSERT_EQ(curved->samples.size(), c.samples) << c.x;
        EXPECT_NEAR(curved->samples.front().position.x, c.first, 1e-5f) << c.x;
        EXPECT_NEAR(curved->samples.back().position.x, c.last, 1e-5f) << c.x;
    }
}

}  // namespace
}  // namespace kv::engine
