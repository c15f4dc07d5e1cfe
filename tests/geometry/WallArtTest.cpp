#include "geometry/WallArt.h"

#include <gmock/gmock.h>

#include <cmath>

#include "geometry/FloorGeometry.h"
#include "support/DesignBuilder.h"
#include "support/MeshMeasures.h"

namespace kv::engine {
namespace {

using test::DesignBuilder;

struct ArtCase {
    const char* fit;
    float tlx, tly, brx, bry;
    double artArea;  // of the picture's faces on the side, m²
};

// A side 4 m long on a wall 2.5 m high: a picture 1 m square, 0.5 m in and 0.3 m down.
const ArtCase kCases[] = {
    {"free", 0.5f, 0.3f, 1.5f, 1.3f, 1},
    {"tile-horizontally", 0.5f, 0.3f, 1.5f, 1.3f, 4},
    {"tile-vertically", 0.5f, 0.3f, 1.5f, 1.3f, 2.5},
    {"tile-both", 0.5f, 0.3f, 1.5f, 1.3f, 10},
    {"free", 5, 0.3f, 6, 1.3f, 0},                      // beyond the side's end
    {"tile-both", 0.5f, 0.3f, 0.5f, 1.3f, 0},           // no width
    {"tile-horizontally", 0.5f, 0.3f, 0.4f, 1.3f, 0},   // a negative width
    {"tile-both", 0.5f, 0.3f, 0.5f + 1e-30f, 1.3f, 0},  // a width too small to count
};

class WallArt : public testing::TestWithParam<ArtCase> {};

TEST_P(WallArt, CoversThePartOfThePictureOnTheSide) {
    const auto& c = GetParam();
    DesignBuilder b({20, {50, 50}});
    auto& wall = b.wall({0, 0, 0}, {4, 0, 0}, 0.2f, 2.5f);
    wall.left = {"", "", true, c.tlx, c.tly, c.brx, c.bry, "pictures/a.png", c.fit};
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    const MeshData* art = nullptr;
    const MeshData* side = nullptr;
    for (const auto& mesh : meshes) {
        if (mesh.name == "wall_0_left_art") art = &mesh;
        if (mesh.name == "wall_0_left") side = &mesh;
    }
    ASSERT_NE(side, nullptr);
    // The long face of side 0 plus the two end faces of its half of the wall.
    const double ends = 2 * 0.1 * 2.5;
    EXPECT_NEAR(test::areaOf(test::trianglesOf(*side)), 4 * 2.5 - c.artArea + ends, 1e-4);
    if (c.artArea == 0) {
        EXPECT_EQ(art, nullptr);
        return;
    }
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->material, "url:pictures/a.png");
    const auto triangles = test::trianglesOf(*art);
    EXPECT_NEAR(test::areaOf(triangles), c.artArea, 1e-4);
    EXPECT_EQ(test::misfacedCount(triangles), 0);
    // The whole wall still closes, picture and all.
    const auto all = test::trianglesOf(meshes);
    EXPECT_LT(test::openness(all), 1e-4);
    // One unit of u and of v is one picture, counted from its top corner nearest the side's
    // start (which lies at the wall's end b).
    const util::Vec2 start = b.frame()(util::Vec2(4, -0.1f));
    const util::Vec2 along = b.frame().turn({-1, 0});
    const std::string fit = c.fit;
    const bool across = fit == "tile-horizontally" || fit == "tile-both";
    const bool down = fit == "tile-vertically" || fit == "tile-both";
    const float x0 = across ? -0.5f : 0.5f, y0 = down ? -0.7f : 0.3f;
    for (const auto& v : art->vertices) {
        const float s = util::dot(util::Vec2(v.position.x, v.position.z) - start, along);
        EXPECT_NEAR(v.u, s - x0, 1e-4);
        EXPECT_NEAR(v.v, 2.5f - v.position.y - y0, 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(WallArt, WallArt, testing::ValuesIn(kCases));

TEST(WallArt, APictureReachingBeyondTheCoordinateRangeLeavesTheSideWhole) {
    DesignBuilder b;
    // Far out, where a float still holds the wall: side 1 runs towards +x, and the picture's
    // numbers are in range but its corners lie a million metres further on.
    auto& wall = b.wall({8e6f, 0, 0}, {8e6f + 4, 0, 0}, 0.2f, 2.5f);
    wall.right = {"", "", true, 1e6f, 0.3f, 1e6f + 1, 1.3f, "pictures/a.png", "free"};
    const auto meshes = buildFloorGeometry(*b.design(), false, 0);
    const auto triangles = test::trianglesOf(meshes);
    EXPECT_LT(test::openness(triangles), 1e-3);
    EXPECT_NEAR(test::volumeOf(triangles), 4 * 0.2 * 2.5, 1e-2);
}

TEST(WallArtRectangle, MovesTheFirstTileBackByWholeTiles) {
    auto wall = std::make_shared<model::Wall>();
    wall->b = {4, 0, 0};
    wall->heightA = wall->heightB = 2.5f;
    const WallEdge side(wall, 1);
    model::WallDecor decor{"", "", true, 2.7f, 1.9f, 3.2f, 2.3f, "", "tile-both"};
    const WallArtRectangle r = wallArtRectangle(side, *wall, decor);
    EXPECT_NEAR(r.x0, -0.3f, 1e-5);
    EXPECT_NEAR(r.y0, -0.1f, 1e-5);
    EXPECT_EQ(r.maxTop, 2.5f);
    decor.tlx = 1e6f;  // far along: counted directly, not tile by tile
    decor.brx = 1e6f + 0.5f;
    const WallArtRectangle far = wallArtRectangle(side, *wall, decor);
    EXPECT_LE(far.x0, 0);
    EXPECT_GT(far.x0, -0.5f);
}

}  // namespace
}  // namespace kv::engine
