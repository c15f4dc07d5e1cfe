#include "foundation/Geometry.h"

#include <cmath>

#include "support/Matchers.h"

namespace kv::util {
namespace {

using test::IsNear;
using testing::ElementsAre;
using testing::FloatNear;
using testing::IsEmpty;

const std::vector<Vec2> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

std::vector<Vec3> inSpace(const std::vector<Vec2>& polygon) {
    std::vector<Vec3> points;
    for (const Vec2& p : polygon) points.emplace_back(p, 0);
    return points;
}

TEST(Geometry, SolveCubicFindsRootsInTheirOrder) {
    const std::tuple<std::array<float, 4>, std::vector<float>> cases[] = {
        {{1, 0, -3, 2}, {-2, 1}},      // double root 1
        {{1, 0, -3, -2}, {2, -1}},     // double root -1
        {{1, -6, 11, -6}, {3, 1, 2}},  // three roots, in the order of the cosines
        {{2, -4, -2, 4}, {2, -1, 1}}, {{1, 0, 0, -8}, {2}},  // one real root
        {{0, 1, -3, 2}, {1, 2}},                             // quadratic
        {{0, 1, -2, 1}, {1}},         {{0, 1, 0, 1}, {}},   {{0, 0, 2, -3}, {1.5f}},  // linear
        {{0, 0, 0, 5}, {}},
    };
    for (const auto& [k, roots] : cases) {
        std::vector<testing::Matcher<float>> near;
        for (float root : roots) near.push_back(FloatNear(root, 1e-4f));
        EXPECT_THAT(solveCubic(k[0], k[1], k[2], k[3]), testing::ElementsAreArray(near))
            << k[0] << " " << k[1] << " " << k[2] << " " << k[3];
    }
}

TEST(Geometry, SolveCubicKeepsRootsWhereRoundingPassesTheCosinesRange) {
    // (x - 2.66534424)(x + 1.02449393)^2 as floats: the cosine rounds to just beyond -1..1.
    const auto roots = solveCubic(1, -0.616356373f, -4.41167021f, -2.79751277f);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_NEAR(roots[0], 2.66534424f, 1e-3f);
    EXPECT_NEAR(roots[1], -1.02449393f, 1e-3f);
    EXPECT_NEAR(roots[2], -1.02449393f, 1e-3f);
}

TEST(Geometry, ClosestPointOnACurveStaysOnIt) {
    const Vec3 start(0, 0, 0), end(4, 0, 0), control(2, 2, 0);
    const std::pair<Vec2, float> cases[] = {
        {{2, 1}, 0.5f},  // the top of the curve
        {{2, 5}, 0.5f},
        {{0, 0}, 0},
        {{1, 0.75f}, 0.25f},
    };
    for (const auto& [p, t] : cases) {
        EXPECT_NEAR(closestPointOnQuadraticBezier(start, end, control, p), t, 1e-3f) << p;
    }
    for (const Vec2 far : {Vec2(9, -3), Vec2(-5, -1), Vec2(2, -100), Vec2(1e4f, 1e4f)}) {
        const float t = closestPointOnQuadraticBezier(start, end, control, far);
        EXPECT_TRUE(t >= 0 && t <= 1) << far;
    }
    EXPECT_THAT(quadraticBezier(start, end, control, 0.5f), IsNear(Vec3(2, 1, 0)));
    EXPECT_NEAR(quadraticBezierAngle(start, end, control, 0), kPi / 4, 1e-6);
}

TEST(Geometry, SegmentsMeetCrossAndTouch) {
    Vec2 point(7, 7);
    EXPECT_FALSE(intersectSegments({0, 0}, {1, 0}, {0, 1}, {1, 1}, point));  // parallel
    EXPECT_EQ(point, Vec2(7, 7));
    EXPECT_FALSE(intersectSegments({0, 0}, {1, 0}, {3, -1}, {3, 1}, point));
    EXPECT_THAT(point, IsNear(Vec2(3, 0)));  // the lines' meeting point is still given
    // Just beyond the end of a segment still counts.
    EXPECT_TRUE(intersectSegments({-1, 0}, {0, 0}, {5e-8f, -1}, {5e-8f, 1}, point));
    EXPECT_FALSE(intersectSegments({-1, 0}, {0, 0}, {2e-7f, -1}, {2e-7f, 1}, point));
    EXPECT_TRUE(segmentsCross({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_FALSE(segmentsCross({0, 0}, {1, 0}, {1, 0}, {1, 1}));  // touching at an end
    EXPECT_FALSE(segmentsCross({0, 0}, {1, 0}, {0, 1}, {1, 1}));
}

TEST(Geometry, TurnsAnglesAndPlanes) {
    EXPECT_EQ(orientation({0, 0}, {1, 0}, {1, 1}), 2);
    EXPECT_EQ(orientation({0, 0}, {1, 0}, {1, -1}), 1);
    EXPECT_EQ(orientation({0, 0}, {1, 1}, {3, 3}), 0);
    EXPECT_NEAR(angleBetween({0, -1}, {1, 0}), 3 * kPi / 2, 1e-6);
    EXPECT_NEAR(angleBetween({0, 1}, {1, 0}), kPi / 2, 1e-6);

    const Vec4 floor = planeFromPoints({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    EXPECT_THAT(floor, IsNear(Vec4(0, 0, 1, -2)));
    EXPECT_FLOAT_EQ(planeDistance(floor, {5, 5, 3}), 1);
    float t = -1;
    EXPECT_TRUE(intersectSegmentPlane(floor, {0, 0, 0}, {0, 0, 1}, t));
    EXPECT_FLOAT_EQ(t, 2);  // not clamped to the segment
    t = -1;
    EXPECT_FALSE(intersectSegmentPlane(floor, {0, 0, 0}, {1, 0, 0}, t));
    EXPECT_EQ(t, -1);
    EXPECT_FLOAT_EQ(projectionParameter(Vec2(0, 0), Vec2(4, 0), Vec2(1, 3)), 0.25f);
}

TEST(Geometry, PolygonMeasures) {
    EXPECT_FLOAT_EQ(signedArea(kUnitSquare), 1);
    EXPECT_FLOAT_EQ(signedArea(std::vector<Vec2>(kUnitSquare.rbegin(), kUnitSquare.rend())), -1);
    EXPECT_FLOAT_EQ(signedArea(inSpace(kUnitSquare)), 1);
    EXPECT_THAT(centroid(kUnitSquare), IsNear(Vec2(0.5f, 0.5f)));
    EXPECT_EQ(centroid({{3, 4}, {5, 6}}), Vec2());
    // No area: the sum is not divided.
    EXPECT_THAT(centroid({{0, 0}, {1, 1}, {2, 2}}), IsNear(Vec2()));
    // A bow tie, whose two loops cancel: its sum is (0, -1).
    EXPECT_THAT(centroid({{0, 0}, {1, 0}, {0, 1}, {1, 1}}), IsNear(Vec2(0, -1)));
    EXPECT_THAT(polygonNormal(inSpace(kUnitSquare)), IsNear(Vec3(0, 0, 1)));
    EXPECT_THAT(triangleNormal({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), IsNear(Vec3(0, 0, -1)));

    EXPECT_TRUE(isConvex(kUnitSquare));
    EXPECT_TRUE(isConvex(std::vector<Vec2>{{0, 0}, {5, 5}, {1, 0}}));
    EXPECT_TRUE(isConvex(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}));
    EXPECT_TRUE(isConvex(std::vector<Vec2>{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}));
    EXPECT_FALSE(isConvex(std::vector<Vec2>{{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}));
}

TEST(Geometry, PointsInsideTrianglesAndPolygons) {
    const auto square = inSpace(kUnitSquare);
    EXPECT_TRUE(pointInPolygon({0, 0.5f}, square));   // the left edge is inside
    EXPECT_FALSE(pointInPolygon({1, 0.5f}, square));  // the right edge is not
    EXPECT_TRUE(pointInPolygon({0.5f, 0.5f}, square));
    EXPECT_FALSE(pointInPolygon({0.5f, 0.5f}, {{0, 0, 0}, {1, 1, 0}}));
    EXPECT_TRUE(pointInTriangle({0, 0}, {0, 0}, {1, 0}, {0, 1}));
    EXPECT_FALSE(pointInTriangle({0.5f, 0.5f}, {0, 0}, {1, 0}, {0, 1}));
    EXPECT_TRUE(pointInTriangle({0.2f, 0.2f}, {0, 0}, {1, 0}, {0, 1}));
}

TEST(Geometry, TriangulateClipsEarsOfCounterClockwiseOutlines) {
    const std::vector<Vec3> hexagon =
        inSpace({{2, 0}, {1, 1.7f}, {-1, 1.7f}, {-2, 0}, {-1, -1.7f}, {1, -1.7f}});
    std::vector<Vec3> clockwise(hexagon.rbegin(), hexagon.rend());
    // Each ear is clipped where the search stands, so a convex outline becomes a fan from 0.
    EXPECT_THAT(triangulate(hexagon),
                testing::ElementsAreArray({0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}));
    EXPECT_THAT(triangulate(clockwise), IsEmpty());
    EXPECT_THAT(triangulate(inSpace({{0, 0}, {1, 0}})), IsEmpty());

    // An L: every triangle has to lie inside, so the area is kept.
    const auto ell = inSpace({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    const auto triangles = triangulate(ell);
    ASSERT_EQ(triangles.size(), 3u * 4);
    float area = 0;
    for (size_t i = 0; i < triangles.size(); i += 3) {
        area += signedArea(
            std::vector<Vec3>{ell[triangles[i]], ell[triangles[i + 1]], ell[triangles[i + 2]]});
    }
    EXPECT_FLOAT_EQ(area, 3);

    // The outline comes back to its first point under another index, which blocks the first
    // candidate ear: clipping starts one corner later.
    const auto touching = inSpace({{0, 0}, {2, 0}, {1, 1}, {0, 0}, {-1, 1}});
    EXPECT_THAT(triangulate(touching), testing::ElementsAreArray({1, 2, 3, 4, 0, 1}));
}

}  // namespace
}  // namespace kv::util
