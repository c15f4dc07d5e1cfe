#include "geometry/FloorGeometry.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "foundation/Geometry.h"
#include "geometry/Limits.h"
#include "support/DesignBuilder.h"
#include "support/MeshMeasures.h"

namespace kv::engine {
namespace {

using test::DesignBuilder;
using test::meshPoint;
using test::partsOf;
using test::PlanFrame;
using testing::ElementsAre;
using util::Vec2;
using util::Vec3;

std::vector<std::string> namesOf(const std::vector<MeshData>& meshes) {
    std::vector<std::string> names;
    for (const auto& mesh : meshes) names.push_back(mesh.name);
    return names;
}

/// Four rooms of about 4 m by 3 m around a crossing of walls: corners, T junctions and an X
/// junction, a higher wall and a thinner one, a slanted wall standing free in one room and a
/// curved wall leading out of a corner, with a door and a window. Floor areas follow the inner
/// faces of the rooms.
struct Home {
    explicit Home(const PlanFrame& frame) : b(frame) {
        const auto wall = [&](Vec2 a, Vec2 c, float thickness = 0.2f, float height = 2.5f) {
            return &b.wall({a, 0}, {c, 0}, thickness, height);
        };
        for (auto [a, c] : {std::pair{Vec2(0, 0), Vec2(4, 0)},
                            {{4, 0}, {8, 0}},
                            {{8, 0}, {8, 3}},
                            {{8, 3}, {8, 6}},
                            {{8, 6}, {4, 6}},
                            {{4, 6}, {0, 6}},
                            {{0, 6}, {0, 3}},
                            {{0, 3}, {0, 0}}}) {
            wall(a, c);
        }
        auto* middle = wall({4, 0}, {4, 3});
        wall({4, 3}, {4, 6});
        wall({0, 3}, {4, 3}, 0.1f);
        wall({4, 3}, {8, 3}, 0.2f, 3.0f);
        wall({1, 1}, {2.5f, 2}, 0.15f, 2.2f)->balance = 0;
        wall({1, 4}, {2.5f, 5.5f}, 0.3f, 1.2f)->balance = 1;
        b.curvedWall({8, 6, 0}, {10, 8, 0}, {10, 6, 0});
        b.opening(*middle, 0.5f, "", 0.9f, 2.1f, 0, "door");
        b.opening(*b.design()->walls[6], 0.5f, "7001", 1.2f, 1.4f, 0.9f, "window");
        rooms = {{{0.1f, 0.1f}, {3.9f, 2.95f}},
                 {{4.1f, 0.1f}, {7.9f, 2.9f}},
                 {{0.1f, 3.05f}, {3.9f, 5.9f}},
                 {{4.1f, 3.1f}, {7.9f, 5.9f}}};
        for (const auto& [lo, hi] : rooms) {
            b.area({{lo, 0}, {hi.x, lo.y, 0}, {hi, 0}, {lo.x, hi.y, 0}});
        }
    }

    DesignBuilder b;
    std::vector<std::pair<Vec2, Vec2>> rooms;
};

const PlanFrame kFrames[] = {{0, {0, 0}}, {33, {100, -100}}, {-150, {-20, 300}}};

class HomeInFrame : public testing::TestWithParam<PlanFrame> {};

TEST_P(HomeInFrame, EveryWallEnclosesItsVolumeFacingOutward) {
    Home home(GetParam());
    const auto& design = *home.b.design();
    const auto meshes = buildFloorGeometry(design, true, 0);
    for (size_t n = 0; n < design.walls.size(); ++n) {
        SCOPED_TRACE("wall " + std::to_string(n));
        const auto triangles =
            test::trianglesOf(partsOf(meshes, "wall_" + std::to_string(n) + "_"));
        const model::Wall& wall = *design.walls[n];
        EXPECT_LT(test::openness(triangles), 1e-3);
        EXPECT_EQ(test::misfacedCount(triangles), 0);
        EXPECT_GT(test::volumeOf(triangles), 0.5 * wall.thickness);
        const Vec3 onLine = wall.curved ? util::quadraticBezier(wall.a, wall.b, wall.c, 0.5f)
                                        : util::lerp(wall.a, wall.b, 0.15f);
        // Half way between the faces, which need not lie on either side of the centre line.
        const Vec2 d = util::normalize(wall.b.xy() - wall.a.xy());
        const Vec2 inside =
            onLine.xy() + Vec2(-d.y, d.x) * ((0.5f - wall.balance) * wall.thickness);
        EXPECT_EQ(test::windingAt(triangles, meshPoint(inside, 0.3f)), 1);
    }
}

TEST_P(HomeInFrame, FloorsFaceUpAndCeilingsDownOverTheRooms) {
    Home home(GetParam());
    const auto meshes = buildFloorGeometry(*home.b.design(), true, 0);
    const auto floors = partsOf(meshes, "area_");
    const auto ceilings = partsOf(meshes, "ceiling_");
    ASSERT_EQ(floors.size(), 4u);
    ASSERT_EQ(ceilings.size(), 4u);
    std::vector<double> roomAreas, ceilingAreas;
    for (const auto& [lo, hi] : home.rooms) roomAreas.push_back((hi.x - lo.x) * (hi.y - lo.y));
    for (size_t i = 0; i < floors.size(); ++i) {
        const auto triangles = test::trianglesOf(floors[i]);
        EXPECT_NEAR(test::areaOf(triangles), roomAreas[i], 1e-3);
        for (const auto& t : triangles) EXPECT_GT(util::cross(t.b - t.a, t.c - t.a).y, 0);
    }
    for (const auto& ceiling : ceilings) {
        const auto triangles = test::trianglesOf(ceiling);
        ceilingAreas.push_back(test::areaOf(triangles));
        EXPECT_EQ(test::misfacedCount(triangles), 0);
        for (const auto& t : triangles) EXPECT_LT(util::cross(t.b - t.a, t.c - t.a).y, 0);
        for (const auto& v : ceiling.vertices) EXPECT_FLOAT_EQ(v.position.y, 2.5f);
    }
    std::sort(roomAreas.begin(), roomAreas.end());
    std::sort(ceilingAreas.begin(), ceilingAreas.end());
    for (size_t i = 0; i < roomAreas.size(); ++i) EXPECT_NEAR(ceilingAreas[i], roomAreas[i], 1e-3);
}

INSTANTIATE_TEST_SUITE_P(FloorGeometry, HomeInFrame, testing::ValuesIn(kFrames));

// Walls drawn along one of their faces (balance 0 or 1) meet others as often as centred ones; the
// joint moves the corner of the side on the centre line away from the wall's end.
TEST(FloorGeometry, WallsOfEveryBalanceCloseAtTheirJoints) {
    for (const PlanFrame& frame : kFrames) {
        for (float first : {0.0f, 0.2f, 0.5f, 1.0f}) {
            for (float second : {0.0f, 0.7f, 1.0f}) {
                SCOPED_TRACE(testing::Message()
                             << first << ", " << second << " at " << frame.degrees);
                DesignBuilder b(frame);
                b.wall({0, 0, 0}, {4, 0, 0}).balance = first;
                b.wall({4, 0, 0}, {4, 3, 0}, 0.3f, 3.0f).balance = second;
                b.wall({4, 0, 0}, {7, -2, 0}, 0.1f, 2.0f).balance = 1 - first;
                const auto meshes = buildFloorGeometry(*b.design(), false, 0);
                for (int n = 0; n < 3; ++n) {
                    const auto triangles =
                        test::trianglesOf(partsOf(meshes, "wall_" + std::to_string(n)));
                    EXPECT_LT(test::openness(triangles), 1e-4) << n;
                    EXPECT_EQ(test::misfacedCount(triangles), 0) << n;
                }
            }
        }
    }
}

TEST(FloorGeometry, BuildingTwiceGivesTheSameMeshes) {
    Home home({12, {30, 40}});
    const auto first = buildFloorGeometry(*home.b.design(), true, 0);
    const auto second = buildFloorGeometry(*home.b.design(), true, 0);
    ASSERT_EQ(namesOf(first), namesOf(second));
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].name);
        EXPECT_EQ(first[i].material, second[i].material);
        EXPECT_EQ(first[i].faces, second[i].faces);
        ASSERT_EQ(first[i].vertices.size(), second[i].vertices.size());
        for (size_t v = 0; v < first[i].vertices.size(); ++v) {
            const auto& a = first[i].vertices[v];
            const auto& c = second[i].vertices[v];
            EXPECT_TRUE(a.position == c.position && a.normal == c.normal && a.u == c.u &&
                        a.v == c.v && a.slot == c.slot);
        }
    }
}

TEST(FloorGeometry, AFreeWallHasFourPartsAndItsTextureRunsAroundIt) {
    DesignBuilder b;
    auto& wall = b.wall({0, 0, 0}, {4, 0, 0}, 0.2f, 2.5f);
    wall.left.color = "#AA0000";
    wall.right.assetId = "plaster";
    wall.right.color = "#00AA00";
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    EXPECT_THAT(namesOf(meshes),
                ElementsAre("wall_0_left", "wall_0_right", "wall_0_other", "wall_0_top"));
    EXPECT_EQ(meshes[0].material, "#AA0000");
    EXPECT_EQ(meshes[1].material, "plaster");
    EXPECT_EQ(meshes[2].material, "wall");
    EXPECT_EQ(meshes[3].material, "wallTop");
    // Side 0 (left, y = -0.1) runs from b to a over u 0 to 4, then the texture turns around a
    // and runs on side 1 from 4.2 to 8.2.
    float leftMost = -1, rightLeast = 100;
    for (const auto& v : meshes[0].vertices) {
        if (std::abs(v.normal.z + 1) < 1e-5f) leftMost = std::max(leftMost, v.u);
        EXPECT_FLOAT_EQ(v.v, v.normal.y == 0 && std::abs(v.normal.z) > 0.5f ? -v.position.y : v.v);
    }
    for (const auto& v : meshes[1].vertices) {
        if (std::abs(v.normal.z - 1) < 1e-5f) rightLeast = std::min(rightLeast, v.u);
    }
    EXPECT_NEAR(leftMost, 4, 1e-5);
    EXPECT_NEAR(rightLeast, 4.2f, 1e-5);
}

TEST(FloorGeometry, TheTextureRunsOnAroundTheRoom) {
    DesignBuilder b({-25, {60, 10}});
    b.room({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    for (int n = 0; n < 4; ++n) {
        // Side 1 of each wall faces into the room; its faces there run on from the last wall's.
        const auto parts = partsOf(meshes, "wall_" + std::to_string(n) + "_right");
        ASSERT_EQ(parts.size(), 1u);
        const Vec2 d = b.frame().turn(n == 0   ? Vec2(1, 0)
                                      : n == 1 ? Vec2(0, 1)
                                      : n == 2 ? Vec2(-1, 0)
                                               : Vec2(0, -1));
        float least = INFINITY, most = -INFINITY;
        for (const auto& v : parts[0].vertices) {
            if (util::dot(Vec2(v.normal.x, v.normal.z), Vec2(-d.y, d.x)) < 0.999f) continue;
            least = std::min(least, v.u);
            most = std::max(most, v.u);
        }
        EXPECT_NEAR(least, 3.8f * n, 1e-3) << n;
        EXPECT_NEAR(most, 3.8f * (n + 1), 1e-3) << n;
    }
}

TEST(FloorGeometry, AtAJunctionOfThreeTheTextureTurnsWithTheFace) {
    // A T of walls from the origin east, north and south. The east wall's south face (side 0,
    // from u 0 at its free end to 1.9 at the corner) turns the corner onto the south wall's east
    // face (its side 1), not onto the north wall across the junction.
    DesignBuilder b({70, {-15, 40}});
    b.wall({0, 0, 0}, {2, 0, 0});
    b.wall({0, 0, 0}, {0, 2, 0});
    b.wall({0, 0, 0}, {0, -2, 0});
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    const auto parts = partsOf(meshes, "wall_2_right");
    ASSERT_EQ(parts.size(), 1u);
    const Vec2 east = b.frame().turn({1, 0});
    float least = INFINITY, most = -INFINITY;
    for (const auto& v : parts[0].vertices) {
        if (util::dot(Vec2(v.normal.x, v.normal.z), east) < 0.999f) continue;
        least = std::min(least, v.u);
        most = std::max(most, v.u);
    }
    EXPECT_NEAR(least, 1.9f, 1e-4);
    EXPECT_NEAR(most, 3.8f, 1e-4);
}

TEST(FloorGeometry, AWallsEndFacesContinueTheTextureOfItsSide) {
    // The higher wall's inner side ends at (-0.1, 0.1) below 2.5 m and at (-0.1, 0) above, 0.1 m
    // behind its start: there its face and its end face meet, and so must their textures.
    DesignBuilder b({20, {5, -5}});
    b.wall({-2, 0, 0}, {0, 0, 0});
    b.wall({0, 0, 0}, {0, 2, 0}, 0.2f, 3.0f);
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    const auto parts = partsOf(meshes, "wall_1_right");
    ASSERT_EQ(parts.size(), 1u);
    const Vec2 corner = b.frame()(Vec2(-0.1f, 0));
    const Vec2 faceNormal = b.frame().turn({-1, 0});
    std::vector<float> faceU, endU;
    for (const auto& v : parts[0].vertices) {
        if (util::length(Vec2(v.position.x, v.position.z) - corner) > 1e-4f) continue;
        const bool onFace = util::dot(Vec2(v.normal.x, v.normal.z), faceNormal) > 0.999f;
        (onFace ? faceU : endU).push_back(v.u);
        // Wall ends count their v from 1 down, the sides from 0.
        EXPECT_NEAR(v.v, (onFace ? 0 : 1) - v.position.y, 1e-5);
    }
    ASSERT_FALSE(faceU.empty());
    ASSERT_FALSE(endU.empty());
    for (float u : endU) EXPECT_NEAR(u, faceU[0], 1e-4);
}

TEST(FloorGeometry, TheTextureRunsOnAlongACurvedWall) {
    DesignBuilder b({40, {-30, 70}});
    b.wall({0, 0, 0}, {4, 0, 0});
    b.curvedWall({4, 0, 0}, {8, 0, 0}, {6, 2, 0});
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    // The chain runs along wall 0 and round its free end (8.2 m), then on along the curve: no face
    // of the curved wall starts its texture anew.
    for (const char* part : {"wall_1_left", "wall_1_right"}) {
        const auto parts = partsOf(meshes, part);
        ASSERT_EQ(parts.size(), 1u);
        float least = INFINITY;
        for (const auto& v : parts[0].vertices) least = std::min(least, v.u);
        EXPECT_GT(least, 8) << part;
    }
}

TEST(FloorGeometry, ATextureChainEndsAfterTwoHundredSides) {
    // A ring of 201 walls: each face of the ring is one chain too long.
    constexpr int kWalls = 201;
    DesignBuilder b;
    std::vector<Vec3> corners;
    for (int i = 0; i < kWalls; ++i) {
        const double a = 2 * util::kPi * i / kWalls;
        corners.push_back(
            {static_cast<float>(30 * std::cos(a)), static_cast<float>(30 * std::sin(a)), 0});
    }
    b.room(corners);
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    int startingAtZero = 0;
    for (const auto& mesh : meshes) {
        if (mesh.name.find("_left") == std::string::npos &&
            mesh.name.find("_right") == std::string::npos) {
            continue;
        }
        float least = INFINITY;
        for (const auto& v : mesh.vertices) {
            if (std::abs(v.normal.y) < 1e-3f) least = std::min(least, std::abs(v.u));
        }
        if (least < 1e-3f) ++startingAtZero;
    }
    // Each face's chain starts at 0, and the one side that each chain did not reach starts anew.
    EXPECT_EQ(startingAtZero, 4);
}

TEST(FloorGeometry, WallsThatCannotBeBuiltKeepTheirNumber) {
    DesignBuilder b;
    b.wall({0, 0, 0}, {0, 0, 0});      // no length
    b.wall({0, 0, 0}, {4, 0, 0}, 0);   // no thickness
    b.wall({0, 0, 0}, {NAN, 1, 0});    // the text "nan"
    b.wall({0, 0, 0}, {1e30f, 1, 0});  // beyond the coordinate range
    auto& sound = b.wall({0, 2, 0}, {4, 2, 0});
    b.opening(sound, NAN, "", 1, 1, 1, "window");
    b.opening(sound, 0.5f, "7000", 1, INFINITY, 1, "window");
    sound.left.hasTexture = true;
    sound.left.src = "picture.png";
    sound.left.fit = "tile-both";
    sound.left.brx = NAN;
    sound.right.hasTexture = true;
    sound.right.fit = "tile-horizontally";
    sound.right.tlx = 0.5f;
    sound.right.brx = 0.5f;  // a tile without width
    b.area({{0, 0, 0}, {NAN, 0, 0}, {1, 1, 0}});
    b.area({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}).sx = 0;
    std::vector<MeshData> meshes;
    ASSERT_NO_THROW(meshes = buildFloorGeometry(*b.design(), true, 0));
    EXPECT_THAT(namesOf(meshes), ElementsAre("wall_4_left", "wall_4_right", "wall_4_other",
                                             "wall_4_top", "area_0", "area_1"));
    for (const auto& mesh : meshes) {
        for (const auto& v : mesh.vertices) {
            EXPECT_TRUE(util::isFinite(v.position) && util::isFinite(v.normal) &&
                        std::isfinite(v.u) && std::isfinite(v.v))
                << mesh.name;
        }
    }
    EXPECT_TRUE(meshes[4].faces.empty());
    EXPECT_NEAR(test::areaOf(test::trianglesOf(meshes[5])), 2, 1e-5);
    // The sound wall is whole: nothing was cut, no picture laid.
    EXPECT_NEAR(test::volumeOf(test::trianglesOf(partsOf(meshes, "wall_4_"))), 4 * 0.2 * 2.5, 1e-4);
}

// Numbers that each lie within the coordinate range but would build something beyond it, or a
// texture coordinate that is not finite.
TEST(FloorGeometry, NumbersInRangeThatBuildBeyondItLeaveNoHugeVertex) {
    constexpr float kFar = 8e6f;
    const std::function<void(DesignBuilder&)> cases[] = {
        [](DesignBuilder& b) {  // offset of the sides: balance times thickness
            auto& w = b.wall({0, 0, 0}, {4, 0, 0}, kFar);
            w.balance = kFar;
        },
        [](DesignBuilder& b) {  // a negative height lowers the base beyond the range
            b.wall({0, 0, -kFar}, {4, 0, 0}).heightA = -kFar;
        },
        [](DesignBuilder& b) {
            b.wall({0, 0, kFar}, {4, 0, kFar}, 0.2f, kFar);
        },
        [](DesignBuilder& b) {  // an area's texture scale so small that u overflows
            b.area({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}).sx = 1e-39f;
        },
        [](DesignBuilder& b) {  // the top of a raised surface
            b.area({{0, 0, kFar}, {4, 0, kFar}, {4, 4, kFar}, {0, 4, kFar}}, "custom_area")
                .thickness = kFar;
        },
        [](DesignBuilder& b) {  // thick walls folding back at 3 degrees meet far beyond the range
            const float d = 3 * static_cast<float>(util::kPi) / 180;
            b.wall({0, 0, 0}, {5e6f, 0, 0}, 5e5f);
            const Vec3 far(5e6f - 4e6f * std::cos(d), 4e6f * std::sin(d), 0);
            b.wall({5e6f, 0, 0}, far, 5e5f);
            b.wall(far, {0, 0, 0}, 5e5f);  // closing a room: its ceiling's corners too
        },
        [](DesignBuilder& b) {
            auto& w = b.wall({0, 0, 0}, {4, 0, 0});
            b.opening(w, kFar, "", 1, 2, 0, "door");
        },
    };
    int n = 0;
    for (const auto& make : cases) {
        SCOPED_TRACE(n++);
        DesignBuilder b;
        b.wall({0, 10, 0}, {4, 10, 0});  // a sound wall beside, which is always built
        make(b);
        const auto first = buildFloorGeometry(*b.design(), true, 0);
        const auto second = buildFloorGeometry(*b.design(), true, 0);
        EXPECT_THAT(namesOf(first), testing::Contains("wall_0_top"));
        EXPECT_EQ(namesOf(first), namesOf(second));
        for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
            EXPECT_EQ(first[i].vertices.size(), second[i].vertices.size()) << first[i].name;
            for (const auto& v : first[i].vertices) {
                const bool sound = isUsable(v.position) && std::isfinite(v.u) && std::isfinite(v.v);
                if (!sound) ADD_FAILURE() << first[i].name << " " << v.position.x << " " << v.u;
                if (!sound) break;
            }
        }
    }
}

TEST(FloorGeometry, UnderACutTheTopTakesTheCornerOfTheBandThatHoldsTheCut) {
    // The higher wall's inner corner is (-0.1, 0.1) up to 2.5 m, where the lower wall ends, and
    // (-0.1, 0) above it.
    for (const auto& [cut, corner] :
         {std::pair{0.0f, Vec2(-0.1f, 0)}, {2.8f, Vec2(-0.1f, 0)}, {2.0f, Vec2(-0.1f, 0.1f)}}) {
        DesignBuilder b;
        b.wall({-2, 0, 0}, {0, 0, 0});
        b.wall({0, 0, 0}, {0, 2, 0}, 0.2f, 3.0f);
        const auto tops = partsOf(buildFloorGeometry(*b.design(), false, cut), "wall_1_top");
        ASSERT_EQ(tops.size(), 1u);
        // The top itself, without the step where the lower wall ends.
        bool found = false;
        for (const auto& v : tops[0].vertices) {
            if (v.position.y != (cut == 0 ? 3.0f : cut)) continue;
            found |= util::length(Vec2(v.position.x, v.position.z) - corner) < 1e-4f;
        }
        EXPECT_TRUE(found) << cut;
    }
}

TEST(FloorGeometry, ACutCapsTheWallsAndLeavesOutThoseAbove) {
    DesignBuilder b;
    b.wall({0, 0, 0}, {4, 0, 0});
    b.wall({0, 1, 2.5f}, {4, 1, 2.6f});  // wholly above the cut: not built, not counted
    auto& sloped = b.wall({0, 2, 0}, {4, 2, 0});
    sloped.heightA = 2;
    sloped.heightB = 3;
    const auto meshes = buildFloorGeometry(*b.design(), false, 2.5f);
    EXPECT_THAT(namesOf(meshes),
                ElementsAre("wall_0_left", "wall_0_right", "wall_0_other", "wall_0_top",
                            "wall_1_left", "wall_1_right", "wall_1_other", "wall_1_top"));
    for (const auto& v : meshes[3].vertices) EXPECT_FLOAT_EQ(v.position.y, 2.5f);
    const auto sloping = test::trianglesOf(partsOf(meshes, "wall_1_"));
    EXPECT_LT(test::openness(sloping), 1e-4);
    // Half way along, where the top rises through the cut, the crossing vertices lie.
    bool crossing = false;
    for (const auto& v : meshes[7].vertices) {
        EXPECT_LE(v.position.y, 2.5f + 1e-5f);
        if (std::abs(v.position.x - 2) < 1e-4f && v.position.y == 2.5f) crossing = true;
    }
    EXPECT_TRUE(crossing);
    // 4 m long, 0.2 m thick: 2 m high at a, 2.5 m from the middle on.
    EXPECT_NEAR(test::volumeOf(sloping), 0.2 * (2 * 2.25 + 2 * 2.5), 1e-4);
}

}  // namespace
}  // namespace kv::engine
