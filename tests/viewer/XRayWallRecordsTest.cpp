/*
 * Builds small floor plans, derives the wall graph from each and checks which walls get an x-ray
 * record and what it says about the room side. recordsOf runs that path from a design to records
 * keyed by wall name, and namesOf reduces them to a list that can be compared. Wall names come
 * from the position in the design, so the order in which a test adds walls fixes the names it
 * expects. Many tests repeat their plan in several frames, since the outcome must not depend on
 * where the plan lies or how it is turned. The last tests check the naming, point comparison and
 * segment helpers directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "documents/JsonProjectReader.h"
#include "documents/Kvml.h"
#include "geometry/WallGraph.h"
#include "support/DesignBuilder.h"
#include "support/Paths.h"
#include "viewer/XRayWallData.h"

namespace kv::viewer {
namespace {

using test::DesignBuilder;
using test::PlanFrame;
using util::Vec2;
using util::Vec3;

// The first frame leaves the plan as typed; the others turn and move it, so that walls stop being
// parallel to the axes. The last also brings large coordinates: near 1000 neighbouring floats are
// about 0.00006 apart, close to the 0.0001 within which points count as one.
const PlanFrame kFrames[] = {{0, {0, 0}}, {33, {5, -2}}, {90, {-40, 12}}, {211, {1000, 700}}};

// The graph lives only for this call, so whatever a test reads from the records afterwards must
// not depend on it.
std::map<std::string, XRayWallData> recordsOf(const engine::model::Design& design) {
    const engine::WallGraph graph(design);
    return buildXRayWalls(graph, nameWalls(design.walls));
}

// The map yields names in string order, not by number: "wall_10" comes before "wall_2". Expected
// lists have to be in that order too.
std::vector<std::string> namesOf(const std::map<std::string, XRayWallData>& records) {
    std::vector<std::string> names;
    for (const auto& entry : records) names.push_back(entry.first);
    return names;
}

TEST(XRayWallRecords, RoomWallsFaceInwardAndInnerWallsHaveNone) {
    for (const PlanFrame& frame : kFrames) {
        DesignBuilder b(frame);
        // The points at x = 2 split the long sides, so the partition added next ends on existing
        // corners. The outline gives walls 0 to 5; the partition is wall 6 and must be missing
        // from the records.
        b.room({{0, 0, 0}, {2, 0, 0}, {5, 0, 0}, {5, 4, 0}, {2, 4, 0}, {0, 4, 0}});
        b.wall({2, 0, 0}, {2, 4, 0}, 0.1f);  // a partition: no side on the outline
        const auto records = recordsOf(*b.design());
        ASSERT_EQ(namesOf(records), (std::vector<std::string>{"wall_0", "wall_1", "wall_2",
                                                              "wall_3", "wall_4", "wall_5"}))
            << frame.degrees;
        // The probe points go through the same frame as the plan, otherwise the signs of the dot
        // products would mean nothing in the turned frames.
        const Vec2 inside = frame(Vec2(1, 2));
        const Vec2 outside = frame(Vec2(-3, 2));
        for (const auto& [name, record] : records) {
            EXPECT_FALSE(record.bothSidesOutside) << name;
            EXPECT_NEAR(util::length(record.normal), 1, 1e-5);
            EXPECT_GT(util::dot(inside - record.center, record.normal), 0) << name;
            ASSERT_EQ(record.segments.size(), 1u);
            // A straight wall has a single segment, whose midpoint in x and y must coincide with
            // the record's centre.
            EXPECT_NEAR(record.segments[0].x, record.center.x, 1e-3);
            EXPECT_NEAR(record.segments[0].y, record.center.y, 1e-3);
            EXPECT_FALSE(record.bowsInward);
            EXPECT_TRUE(record.side0 && record.side1);
        }
        const XRayWallData& west = records.at("wall_5");
        EXPECT_LT(util::dot(outside - west.center, west.normal), 0);
    }
}

TEST(XRayWallRecords, FreeStandingWallHasBothSidesOutside) {
    for (const PlanFrame& frame : kFrames) {
        DesignBuilder b(frame);
        b.room({{0, 0, 0}, {5, 0, 0}, {5, 4, 0}, {0, 4, 0}});
        // Stands 3 m clear of the room and is added after its four walls, hence "wall_4".
        b.wall({8, 0, 0}, {8, 3, 0});
        const auto records = recordsOf(*b.design());
        ASSERT_EQ(records.count("wall_4"), 1u);
        EXPECT_TRUE(records.at("wall_4").bothSidesOutside);
        EXPECT_FALSE(records.at("wall_0").bothSidesOutside);
    }
}

TEST(XRayWallRecords, AWallEndingOnAnotherWallsSideIsNotFreeStanding) {
    // An 8 x 6 m room whose walls are 0.2 m thick, and walls that end on a side of another wall
    // where the wall graph does not split that wall (T-junctions). Walls 0 to 3 are the room's.
    struct Case {
        const char* what;
        std::vector<std::pair<Vec3, Vec3>> walls;
        std::vector<std::string> records;  ///< Beyond the room's walls.
        bool bothSidesOutside;             ///< Of those.
    };
    // Where a wall starts decides its case. With walls 0.2 m thick, the south wall's faces lie at
    // y = 0.1 and y = -0.1, so the partition and the garden wall start exactly on a face. The
    // second room's nearest centre line at x = 8.2 puts its face at 8.1, the same as the first
    // room's.
    const Case cases[] = {
        {"a partition from the middle of a wall, on its centre line",
         {{{4, 0, 0}, {4, 3.5f, 0}}},
         {},
         false},
        {"a partition from the wall's inner face", {{{4, 0.1f, 0}, {4, 3.5f, 0}}}, {}, false},
        {"a partition from wall to wall", {{{4, 0, 0}, {4, 6, 0}}}, {}, false},
        {"a partition ending on another partition",
         {{{4, 0, 0}, {4, 3.5f, 0}}, {{4, 2, 0}, {6.5f, 2, 0}}},
         {},
         false},
        {"a wall across the room with partitions from both of its sides at one point",
         {{{0, 3, 0}, {8, 3, 0}}, {{4, 1.5f, 0}, {4, 3, 0}}, {{4, 3, 0}, {4, 4.5f, 0}}},
         {},
         false},
        {"a second room of its own walls, its face against the first one's",
         {{{8.2f, 0, 0}, {12, 0, 0}},
          {{12, 0, 0}, {12, 6, 0}},
          {{12, 6, 0}, {8.2f, 6, 0}},
          {{8.2f, 6, 0}, {8.2f, 0, 0}}},
         {"wall_4", "wall_5", "wall_6", "wall_7"},
         false},
        {"a garden wall standing out from the outer face",
         {{{4, -0.1f, 0}, {4, -3, 0}}},
         {"wall_4"},
         true},
    };
    for (const PlanFrame& frame : kFrames) {
        for (const Case& c : cases) {
            DesignBuilder b(frame);
            b.room({{0, 0, 0}, {8, 0, 0}, {8, 6, 0}, {0, 6, 0}});
            // Added after the room, so these walls are numbered from 4 in the order listed.
            for (const auto& [from, to] : c.walls) b.wall(from, to);
            const auto records = recordsOf(*b.design());
            std::vector<std::string> expected{"wall_0", "wall_1", "wall_2", "wall_3"};
            expected.insert(expected.end(), c.records.begin(), c.records.end());
            EXPECT_EQ(namesOf(records), expected) << c.what << ", " << frame.degrees;
            for (const auto& [name, record] : records) {
                // Compares strings, which works while indices have one digit; "wall_10" would sort
                // below "wall_4" and be taken for one of the room's walls.
                const bool extra = name >= "wall_4";
                EXPECT_EQ(record.bothSidesOutside, extra && c.bothSidesOutside)
                    << c.what << ", " << name << ", " << frame.degrees;
            }
        }
        // A partition from the middle of a curved wall, which bulges out of the room.
        DesignBuilder b(frame);
        b.curvedWall({0, 0, 0}, {8, 0, 0}, {4, -2, 0});
        b.wall({8, 0, 0}, {8, 6, 0});
        b.wall({8, 6, 0}, {0, 6, 0});
        b.wall({0, 6, 0}, {0, 0, 0});
        // Starts on the curve, not on its chord: a quadratic curve with control point y = -2 and
        // both ends at y = 0 has its middle at 0.5 * -2 = -1.
        b.wall({4, -1, 0}, {4, 3.5f, 0});
        EXPECT_EQ(namesOf(recordsOf(*b.design())),
                  (std::vector<std::string>{"wall_0", "wall_1", "wall_2", "wall_3"}))
            << frame.degrees;
    }
}

TEST(XRayWallRecords, TheSampleFlatsOutsideWallsAndNoOthers) {
    // Every junction of the sample is split, and its outside walls are the thick ones: those have
    // a record each, the inside walls none.
    constexpr float kOutsideWall = 0.25f;
    const auto project = engine::projectFromJsonFile(test::sourcePath("samples/flat.json"));
    ASSERT_TRUE(project);
    for (const auto& floor : project->floors) {
        for (const auto& design : floor.designs) {
            std::vector<std::string> outside;
            for (size_t i = 0; i < design->walls.size(); ++i) {
                // The exact comparison can work because 0.25 has an exact binary form. The index i
                // matches the name nameWalls gives as long as no wall is listed twice.
                if (design->walls[i]->thickness == kOutsideWall) {
                    outside.push_back("wall_" + std::to_string(i));
                }
            }
            // Puts the names in the map's string order, as the loop collected them by number.
            std::sort(outside.begin(), outside.end());
            // Without this, a design with no thick walls and no records would pass as a match.
            ASSERT_FALSE(outside.empty()) << design->id;
            const auto records = recordsOf(*design);
            EXPECT_EQ(namesOf(records), outside) << design->id;
            for (const auto& [name, record] : records) {
                EXPECT_FALSE(record.bothSidesOutside) << design->id << " " << name;
            }
        }
    }
}

TEST(XRayWallRecords, StepBetweenCollinearWallsOfDifferentThicknessIsBridged) {
    for (const PlanFrame& frame : kFrames) {
        DesignBuilder b(frame);
        // The faces lie 0.15 m and 0.06 m from the shared centre line, which leaves a step of 0.09
        // m on each side at x = 2.5. The outline has to get across it for all five walls to be
        // recorded.
        b.wall({0, 0, 0}, {2.5f, 0, 0}, 0.3f);
        b.wall({2.5f, 0, 0}, {5, 0, 0}, 0.12f);
        b.wall({5, 0, 0}, {5, 4, 0});
        b.wall({5, 4, 0}, {0, 4, 0});
        b.wall({0, 4, 0}, {0, 0, 0});
        const auto records = recordsOf(*b.design());
        EXPECT_EQ(namesOf(records),
                  (std::vector<std::string>{"wall_0", "wall_1", "wall_2", "wall_3", "wall_4"}))
            << frame.degrees;
        for (const auto& [name, record] : records) EXPECT_FALSE(record.bothSidesOutside) << name;
    }
}

TEST(XRayWallRecords, CurvedWallHasASegmentPerOutlinePiece) {
    for (const bool inward : {false, true}) {  // bulging into the room or out of it
        DesignBuilder b;
        b.wall({0, 0, 0}, {5, 0, 0});
        b.wall({5, 0, 0}, {5, 4, 0});
        // The chord lies at y = 4 with the room below it, so 3 pulls the curve into the room and 5
        // pushes it out.
        b.curvedWall({5, 4, 0}, {0, 4, 0}, {2.5f, inward ? 3.0f : 5.0f, 0});
        b.wall({0, 4, 0}, {0, 0, 0});
        const auto records = recordsOf(*b.design());
        ASSERT_EQ(records.count("wall_2"), 1u);
        const XRayWallData& curved = records.at("wall_2");
        EXPECT_GT(curved.segments.size(), 3u);
        // The middle of a wall that bulges out of the room lies behind its reference normal.
        EXPECT_EQ(curved.bowsInward, !inward);
        // Walked along the inner side from its start, every segment's left normal faces the room.
        for (const util::Vec4& s : curved.segments) {
            // x and y hold the segment's midpoint, z and w its normal, as outlineSegment packs
            // them. (2.5, 2) is the middle of the room.
            EXPECT_GT(util::dot(Vec2(2.5f, 2) - s.xy(), Vec2(s.z, s.w)), 0);
        }
    }
}

TEST(XRayWallRecords, WallsAreNamedByFirstIndex) {
    auto wall = std::make_shared<engine::model::Wall>();
    auto other = std::make_shared<engine::model::Wall>();
    // The first wall is listed again at index 2 and must keep the name from index 0. Walls are
    // told apart by pointer, as the two here have equal contents.
    const auto names = nameWalls({wall, other, wall});
    EXPECT_EQ(names.at(wall), "wall_0");
    EXPECT_EQ(names.at(other), "wall_1");
}

// The limit applies to each axis alone, not to the distance: an offset of 0.00009 on all three
// axes is about 0.00016 long and still counts as the same point.
TEST(XRayWallRecords, PointsAreOneWithinATenthOfAMillimetrePerAxis) {
    const struct {
        Vec3 offset;
        bool same;
    } cases[] = {
        {{0, 0, 0}, true},         {{0.00009f, -0.00009f, 0.00009f}, true},
        {{0.00011f, 0, 0}, false}, {{0, -0.00011f, 0}, false},
        {{0, 0, 0.00011f}, false},  // the plan test leaves the third axis alone
    };
    const Vec3 p(3.5f, -2.25f, 1.0f);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Vec3 q = p + cases[i].offset;
        EXPECT_EQ(sameSpacePoint(p, q), cases[i].same) << "case " << i;
        // The plan test must accept the case that differs only in z. This expectation holds only
        // while no case exceeds the limit in z and in x or y at once.
        EXPECT_EQ(samePlanPoint(p.xy(), q.xy()), cases[i].same || cases[i].offset.z != 0)
            << "case " << i;
    }
}

TEST(XRayWallRecords, OutlineSegmentIsTheMidpointWithTheUnitLeftNormal) {
    // Going up from (1, 1) to (1, 5) the direction is (0, 1), whose left is (-1, 0), and the
    // midpoint is (1, 3). All values come out whole, so exact comparison works.
    EXPECT_EQ(outlineSegment({1, 1}, {1, 5}), util::Vec4(1, 3, -1, 0));
    EXPECT_EQ(outlineSegment({4, 2}, {0, 2}), util::Vec4(2, 2, 0, -1));
}

}  // namespace
}  // namespace kv::viewer
