#include "geometry/Areas.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>

#include "geometry/AreaClipping.h"
#include "geometry/OutlineBudget.h"
#include "support/DesignBuilder.h"
#include "support/LogCapture.h"
#include "support/MeshMeasures.h"

namespace kv::engine {
namespace {

using test::DesignBuilder;
using testing::ElementsAre;
using util::Vec3;

std::vector<Vec3> square(float x, float y, float side) {
    return {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
}

std::vector<Vec3> reversed(std::vector<Vec3> points) {
    std::reverse(points.begin(), points.end());
    return points;
}

std::vector<MeshData> build(const DesignBuilder& b, float cutHeight = 0) {
    std::vector<MeshData> meshes;
    buildAreaMeshes(*b.design(), meshes, cutHeight);
    return meshes;
}

bool facesUp(const std::vector<test::Triangle>& triangles) {
    return std::all_of(triangles.begin(), triangles.end(), [](const test::Triangle& t) {
        return util::cross(t.b - t.a, t.c - t.a).y > 0 && t.shading.y > 0;
    });
}

TEST(Areas, SkippedAreasTakeNoNumber) {
    DesignBuilder b;
    b.area(square(0, 0, 1)).hideIn3D = true;
    b.area(square(5, 5, 1)).isCutout = true;
    b.area(square(0, 0, 1));
    b.area(square(2, 0, 1), "custom_area");
    std::vector<std::string> names;
    for (const auto& mesh : build(b)) names.push_back(mesh.name);
    EXPECT_THAT(names, ElementsAre("area_0", "area_1"));
}

TEST(Areas, MaterialsComeFromTheAssetOrTheColour) {
    DesignBuilder b;
    b.area(square(0, 0, 1)).assetId = "oak";
    b.area(square(0, 0, 1)).color = "A0B0C0";
    b.area(square(0, 0, 1)).color = "#A0B0C0";
    b.area(square(0, 0, 1));
    std::vector<std::string> materials;
    for (const auto& mesh : build(b)) materials.push_back(mesh.material);
    EXPECT_THAT(materials, ElementsAre("oak", "#A0B0C0", "#A0B0C0", "#"));
}

TEST(Areas, FloorsFaceUpWhicheverWayTheyAreDrawn) {
    DesignBuilder b({40, {100, 100}});
    b.area(square(0, 0, 2));
    b.area(reversed(square(0, 0, 2)));
    for (const auto& mesh : build(b)) {
        const auto triangles = test::trianglesOf(mesh);
        EXPECT_NEAR(test::areaOf(triangles), 4, 1e-4);
        EXPECT_TRUE(facesUp(triangles));
    }
}

TEST(Areas, CutOutsMakeHolesInTheFloorsTheyOverlap) {
    DesignBuilder b;
    b.area(square(0, 0, 4));
    b.area(square(10, 0, 4), "custom_area");
    b.area(square(1, 1, 2)).isCutout = true;
    b.area(square(11, 1, 2)).isCutout = true;  // under the surface, which it never cuts
    b.area(square(20, 20, 1)).isCutout = true;
    const auto meshes = build(b);
    EXPECT_NEAR(test::areaOf(test::trianglesOf(meshes[0])), 16 - 4, 1e-4);
    EXPECT_EQ(test::windingAt(test::trianglesOf(meshes[0]), {2, -1, 2}), 0);
    // The thin surface: its top and its bottom.
    EXPECT_NEAR(test::areaOf(test::trianglesOf(meshes[1])), 2 * 16, 1e-4);
}

TEST(Areas, ACutOutReachesAsFarAsItsCurves) {
    // Its points lie beside the floor, but its curved edge bulges 1 m into it.
    DesignBuilder b;
    b.area(square(0, 0, 4));
    auto& cutout = b.area({{5, 1, 0}, {5, 3, 0}, {6, 3, 0}, {6, 1, 0}});
    cutout.isCutout = true;
    cutout.points[0].curved = true;
    cutout.points[0].control = {1, 2, 0};
    const util::BoundingBox box = areaBounds(cutout);
    EXPECT_FLOAT_EQ(box.min.x, 3);  // the curve's middle
    EXPECT_FLOAT_EQ(box.max.x, 6);
    EXPECT_EQ(box.min.z, 0);
    EXPECT_EQ(box.max.z, 0);
    // What the ten chords of the curve enclose left of x = 4 is 0.924 m^2.
    EXPECT_NEAR(test::areaOf(test::trianglesOf(build(b)[0])), 16 - 0.924, 1e-3);
}

TEST(Areas, ARaisedSurfaceIsAClosedSolid) {
    for (auto outline : {square(0, 0, 2), reversed(square(0, 0, 2))}) {
        DesignBuilder b({-70, {0, 100}});
        auto& surface = b.area(outline, "custom_area");
        surface.thickness = 0.4f;
        surface.layer = 2;
        const auto meshes = build(b);
        ASSERT_EQ(meshes.size(), 1u);
        EXPECT_EQ(meshes[0].name, "area_3d_0");
        const auto triangles = test::trianglesOf(meshes[0]);
        EXPECT_LT(test::openness(triangles), 1e-3);
        EXPECT_EQ(test::misfacedCount(triangles), 0);
        EXPECT_NEAR(test::volumeOf(triangles), 4 * 0.4, 2e-3);
        float top = 0;
        for (const auto& v : meshes[0].vertices) top = std::max(top, v.position.y);
        EXPECT_FLOAT_EQ(top, 0.4f + 2 * 1e-4f);
    }
}

TEST(Areas, TheSidesOfASolidFollowCurvesAndSlopes) {
    // A square from z 0 at y = 0 to z 1 at y = 2, whose east edge bulges out to x = 2.5.
    DesignBuilder b;
    auto& surface = b.area({{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 1}}, "custom_area");
    surface.thickness = 0.5f;
    surface.points[1].curved = true;
    surface.points[1].control = {3, 1, 0.5f};
    const auto meshes = build(b);
    // The curve's quads share smoothed normals: at its middle, square to the curve.
    int middle = 0;
    for (const auto& v : meshes[0].vertices) {
        if (v.normal.y != 0 || std::abs(v.position.x - 2.5f) > 1e-5f ||
            std::abs(v.position.z - 1) > 1e-5f) {
            continue;
        }
        ++middle;
        EXPECT_NEAR(v.normal.x, 1, 1e-5) << v.position.y;
    }
    EXPECT_EQ(middle, 4);
    // The sloped west edge climbs 1 m over 2 m towards (0, 2): there the texture's top row is
    // shifted along by 1 / sqrt(2^2 + 1 + 1) of the thickness.
    for (const float y : {0.0f, 2.0f}) {
        float bottomU = NAN, topU = NAN;
        for (const auto& v : meshes[0].vertices) {
            if (std::abs(v.normal.x + 1) > 1e-5f || v.position.x != 0 || v.position.z != y)
                continue;
            (v.position.y == y / 2 ? bottomU : topU) = v.u;
        }
        EXPECT_NEAR(topU - bottomU, 0.5f / std::sqrt(6.0f), 1e-5) << y;
    }
}

TEST(Areas, AThinSurfaceHasNoSides) {
    DesignBuilder b;
    b.area(square(0, 0, 1), "custom_area").thickness = 0.0001f;
    b.area(square(0, 0, 1), "custom_area").thickness = 0.0002f;
    b.area(square(0, 0, 1), "custom_area");
    const auto meshes = build(b);
    EXPECT_EQ(meshes[0].name, "area_0");
    EXPECT_EQ(meshes[0].vertices.size(), 12u);  // two triangles on top, two below
    EXPECT_EQ(meshes[1].name, "area_3d_1");
    EXPECT_EQ(meshes[1].vertices.size(), 12u + 16u);
    // Without a thickness the bottom still lies 0.0001 below the top, facing down.
    ASSERT_EQ(meshes[2].vertices.size(), 12u);
    for (size_t i = 6; i < 12; ++i) {
        EXPECT_FLOAT_EQ(meshes[2].vertices[i].position.y, -1e-4f);
        EXPECT_FLOAT_EQ(meshes[2].vertices[i].normal.y, -1);
    }
}

TEST(Areas, AFinelyDrawnCircleKeepsItsShape) {
    // 200 points on a circle of 1 m: each lies almost on the line between its neighbours.
    std::vector<Vec3> circle;
    for (int i = 0; i < 200; ++i) {
        const double a = 2 * util::kPi * i / 200;
        circle.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0});
    }
    DesignBuilder b;
    b.area(circle);
    EXPECT_NEAR(test::areaOf(test::trianglesOf(build(b)[0])), util::kPi, 0.01);
    // A point in the middle of a straight edge goes, and changes nothing.
    DesignBuilder plain;
    plain.area({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    EXPECT_EQ(build(plain)[0].faces.size(), 2u);
}

std::vector<Vec3> randomPoints(int count) {
    std::mt19937 random(16);
    std::uniform_real_distribution<float> coordinate(0, 10);
    std::vector<Vec3> points;
    for (int i = 0; i < count; ++i) {
        // Drawn into locals so that the seed gives these points under every compiler; y first, as
        // when the scribbles were first made.
        const float y = coordinate(random);
        const float x = coordinate(random);
        points.emplace_back(x, y, 0);
    }
    return points;
}

std::vector<Vec3> circleOf(int points, float radius) {
    std::vector<Vec3> circle;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * util::kPi * i / points;
        circle.push_back({radius * static_cast<float>(std::cos(a)),
                          radius * static_cast<float>(std::sin(a)), 0});
    }
    return circle;
}

TEST(Areas, AnOutlineBeyondTheTessellatorsBudgetIsLeftOutWithALogLine) {
    // A scribble of 300 random points crosses itself about ten thousand times; one of 5,000
    // points has too many points to be looked at; a ring of small cut-outs in a large floor brings
    // the floor's contours over the budget of points together.
    DesignBuilder scribble, dense, holes;
    scribble.area(randomPoints(300));
    dense.area(circleOf(static_cast<int>(kMaxOutlinePoints) + 1, 5));
    holes.area(square(-10, -10, 20));
    for (int i = 0; i < 100; ++i) {
        auto& cutout = holes.area(circleOf(50, 0.1f));
        for (auto& p : cutout.points) {
            const Vec3 shift(static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10) - 4.5f,
                             0);
            p.point += shift;
            p.next += shift;
        }
        cutout.isCutout = true;
    }
    for (const auto* b : {&scribble, &dense, &holes}) {
        test::LogCapture log(util::LogLevel::Warning);
        const auto meshes = build(*b);
        ASSERT_EQ(meshes.size(), 1u);
        EXPECT_EQ(meshes[0].name, "area_0");
        EXPECT_TRUE(meshes[0].faces.empty());
        EXPECT_THAT(log.texts(), ElementsAre(testing::HasSubstr("Area area_0 left out")));
    }
}

/// The star that joins every `step`-th of `points` points on a circle: each of its edges crosses
/// the 2 (step - 1) edges that leave the points it passes, so it crosses itself
/// points x (step - 1) times.
std::vector<Vec3> starOf(int points, int step) {
    const auto circle = circleOf(points, 5);
    std::vector<Vec3> star;
    for (int i = 0; i < points; ++i) star.push_back(circle[static_cast<size_t>(i * step % points)]);
    return star;
}

TEST(Areas, TheAreasOfADesignShareBudgetsOfPointsAndCrossings) {
    // Many areas each within the budgets of one outline still add up: circles of 4,000 points,
    // and stars of 65 points that cross themselves 65 x 31 = 2,015 times.
    struct Case {
        std::vector<Vec3> outline;
        size_t fitting;
    };
    const Case cases[] = {{circleOf(4000, 5), kMaxDesignOutlinePoints / 4000},
                          {starOf(65, 32), kMaxDesignOutlineCrossings / 2015}};
    for (const auto& c : cases) {
        DesignBuilder b;
        for (size_t i = 0; i <= c.fitting; ++i) b.area(c.outline);
        test::LogCapture log(util::LogLevel::Warning);
        const auto meshes = build(b);
        ASSERT_EQ(meshes.size(), c.fitting + 1);
        for (size_t i = 0; i < c.fitting; ++i) EXPECT_FALSE(meshes[i].faces.empty()) << i;
        EXPECT_TRUE(meshes.back().faces.empty());
        EXPECT_THAT(log.texts(), ElementsAre(testing::HasSubstr("points or crossings")));
    }
}

TEST(Areas, OutlinesWithinTheBudgetAreStillBuilt) {
    // A bow tie crosses itself once: only its counter-clockwise half winds positively and is
    // filled. A scribble of 100 points crosses itself about a thousand times, within the budget. A
    // circle of nearly as many points as the budget allows stays a circle (the points that lie
    // nearly on a line between their neighbours go, which costs it a little of its area).
    DesignBuilder bowTie, scribble, circle;
    bowTie.area({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}});
    scribble.area(randomPoints(100));
    circle.area(circleOf(static_cast<int>(kMaxOutlinePoints) - 96, 5));
    test::LogCapture log(util::LogLevel::Warning);
    EXPECT_NEAR(test::areaOf(test::trianglesOf(build(bowTie)[0])), 1, 1e-4);
    EXPECT_FALSE(build(scribble)[0].faces.empty());
    EXPECT_NEAR(test::areaOf(test::trianglesOf(build(circle)[0])), util::kPi * 25, 0.005 * 78.5);
    EXPECT_THAT(log.texts(), testing::IsEmpty());
}

TEST(Areas, TextureCoordinatesTurnScaleAndMove) {
    DesignBuilder b;
    auto& turned = b.area({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    turned.rotation = 90;
    auto& moved = b.area({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    moved.tx = 30;
    moved.sx = 2;
    auto& unscaled = b.area({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    unscaled.sx = unscaled.sy = 0;
    const auto meshes = build(b);
    const auto at = [](const MeshData& mesh, float x, float y) {
        for (const auto& v : mesh.vertices) {
            if (v.position.x == x && v.position.z == y) return std::pair{v.u, v.v};
        }
        return std::pair{NAN, NAN};
    };
    EXPECT_NEAR(at(meshes[0], 1, 0).first, 0, 1e-6);
    EXPECT_NEAR(at(meshes[0], 1, 0).second, -1, 1e-6);
    EXPECT_NEAR(at(meshes[1], 1, 0).first, 0.2f, 1e-6);
    EXPECT_NEAR(at(meshes[2], 2, 1).first, 2, 1e-6);
    EXPECT_NEAR(at(meshes[2], 2, 1).second, 1, 1e-6);
}

TEST(Areas, SideTexturesRunAlongTheOutline) {
    for (bool clockwise : {true, false}) {
        DesignBuilder b;
        auto& surface =
            b.area(clockwise ? reversed(square(0, 0, 2)) : square(0, 0, 2), "custom_area");
        surface.thickness = 0.5f;
        float least = INFINITY, most = -INFINITY;
        const auto meshes = build(b);
        for (const auto& v : meshes[0].vertices) {
            if (v.normal.y != 0) continue;
            least = std::min(least, v.u);
            most = std::max(most, v.u);
            EXPECT_FLOAT_EQ(v.v, v.position.y == 0 ? 0 : -0.5f);
        }
        EXPECT_FLOAT_EQ(clockwise ? least : most, 0);
        EXPECT_FLOAT_EQ(clockwise ? most : least, clockwise ? 8 : -8);
    }
}

TEST(AreaClipping, CutsASolidAndCapsIt) {
    DesignBuilder b;
    b.area(square(0, 0, 2), "custom_area").thickness = 1;
    b.area(square(5, 0, 2));  // a floor below the cut
    auto& high = b.area(square(10, 0, 2));
    for (auto& p : high.points) p.point.z = p.next.z = 3;
    const auto meshes = build(b, 0.6f);
    ASSERT_EQ(meshes.size(), 4u);
    EXPECT_EQ(meshes[3].name, "area_3d_0_top");
    EXPECT_EQ(meshes[3].material, "wallTop");
    const auto cap = test::trianglesOf(meshes[3]);
    EXPECT_NEAR(test::areaOf(cap), 4, 1e-4);
    // The cut pieces of each side make one straight run, also where the loop closes.
    EXPECT_EQ(meshes[3].vertices.size(), 4u);
    EXPECT_TRUE(facesUp(cap));
    auto solid = test::trianglesOf(meshes[0]);
    for (const auto& v : meshes[0].vertices) EXPECT_LE(v.position.y, 0.6f + 1e-5f);
    solid.insert(solid.end(), cap.begin(), cap.end());
    EXPECT_LT(test::openness(solid), 1e-4);
    EXPECT_NEAR(test::volumeOf(solid), 4 * 0.6, 1e-3);
    EXPECT_NEAR(test::areaOf(test::trianglesOf(meshes[1])), 4, 1e-4);
    EXPECT_EQ(meshes[2].name, "area_2");
    EXPECT_TRUE(meshes[2].vertices.empty());
    EXPECT_TRUE(meshes[2].faces.empty());
}

TEST(AreaClipping, LeavesMeshesOtherThanAreasAlone) {
    MeshVertex high;
    high.position = {0, 5, 0};
    std::vector<MeshData> meshes{{"wall_0_left", "wall", {high, high, high}, {{0, 1, 2}}}};
    meshes[0].vertices[1].position.x = 1;
    meshes[0].vertices[2].position.z = 1;
    clipAreaMeshes(meshes, 1);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].vertices.size(), 3u);
    EXPECT_EQ(meshes[0].faces.size(), 1u);
}

TEST(AreaClipping, SplitsATriangleByThePlane) {
    const util::Vec4 plane(0, 1, 0, -1);
    const auto triangle = [](float y0, float y1, float y2) {
        MeshData mesh;
        for (const Vec3& p : {Vec3(0, y0, 0), Vec3(1, y1, 0), Vec3(0, y2, 1)}) {
            mesh.vertices.push_back({p, {0, 0, 1}, p.x, p.z, 3});
        }
        mesh.addTriangle(0, 1, 2);
        return mesh;
    };
    MeshData out;
    std::vector<CutSegment> segments;
    EXPECT_FALSE(splitMeshByPlane(plane, triangle(2, 2, 2), out, 1e-4f, &segments));
    EXPECT_FALSE(splitMeshByPlane(plane, triangle(2, 1, 1), out, 1e-4f, &segments));
    EXPECT_TRUE(splitMeshByPlane(plane, triangle(1, 1, 1), out, 1e-4f, &segments));
    EXPECT_EQ(out.faces.size(), 1u);
    EXPECT_TRUE(segments.empty());
    EXPECT_TRUE(splitMeshByPlane(plane, triangle(0, 0, 2), out, 1e-4f, &segments));
    EXPECT_EQ(out.vertices.size(), 4u);
    EXPECT_TRUE(out.faces.empty());
    ASSERT_EQ(segments.size(), 1u);
    for (const auto& v : out.vertices) EXPECT_LE(v.position.y, 1);
    EXPECT_EQ(out.vertices[2].slot, 0);
    EXPECT_FLOAT_EQ(segments[0].start.y, 1);
    EXPECT_FLOAT_EQ(segments[0].end.y, 1);
}

TEST(AreaClipping, ChainsStraightRunsIntoOneElement) {
    // Two halves of one edge and the rest of a triangle's outline.
    const std::vector<CutSegment> segments = {{{0, 0, 0}, {1, 0, 0}},
                                              {{1, 0, 0}, {2, 0, 0}},
                                              {{2, 0, 0}, {0, 0, 2}},
                                              {{0, 0, 2}, {0, 0, 0}}};
    const auto loops = chainCutSegments(segments, 0.001f, 0.001f);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 3u);
    EXPECT_TRUE(isClosedLoop(loops[0], 0.001f));
}

}  // namespace
}  // namespace kv::engine
