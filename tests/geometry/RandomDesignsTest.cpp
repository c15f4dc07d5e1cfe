/*
 * Builds sixty floor designs from fixed seeds and checks that the geometry builder throws on none
 * of them and returns only finite vertex numbers and triangles whose indices lie inside their own
 * mesh. One generator feeds every draw for a design, so adding, removing or moving a single draw
 * changes everything drawn after it. The seed is put into the failure trace, which is enough to
 * build the same design again.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <random>

#include "geometry/FloorGeometry.h"
#include "support/DesignBuilder.h"

namespace kv::engine {
namespace {

using util::Vec3;

/// Walls between points of a coarse grid, so that they meet at junctions of every kind, with
/// every sort of height, thickness, balance, curve and opening, and areas over them.
std::shared_ptr<model::Design> randomDesign(unsigned seed) {
    // The standard fixes this engine's sequence but not the distributions' algorithms, so a seed
    // gives the same design only under the same standard library.
    std::mt19937 random(seed);
    const auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // Every number is drawn into a local of its own, so that a seed makes one design whatever
    // order a compiler gives the arguments of a call; the order kept is the one in which the
    // seeds' designs were first made (last argument first).
    const auto gridPoint = [&] {
        const float z = pick(4) == 0 ? uniform(0, 0.5f) : 0;
        // Only 4 x 5 = 20 plan points exist, so with more than ten walls some ends must coincide.
        // Both ends of one wall may also fall on the same point.
        const auto y = static_cast<float>(pick(4)) * 2;
        const auto x = static_cast<float>(pick(5)) * 2;
        return Vec3(x, y, z);
    };
    const char* codes[] = {"", "7000", "7001", "5178", "223", "7002"};
    const char* types[] = {"door", "window", "opening"};
    // Items in braces are evaluated left to right, so these draws need no locals; the same holds
    // for the wall decor below.
    test::DesignBuilder b({uniform(-180, 180), {uniform(-200, 200), uniform(-200, 200)}});
    const int walls = 3 + pick(20);
    for (int i = 0; i < walls; ++i) {
        const Vec3 a = gridPoint(), c = gridPoint();
        model::Wall* curved = nullptr;
        if (pick(5) == 0) {
            const float bendY = uniform(-2, 2);
            const float bendX = uniform(-2, 2);
            curved = &b.curvedWall(a, c, (a + c) * 0.5f + Vec3(bendX, bendY, 0));
        }
        auto& wall = curved ? *curved : b.wall(a, c);
        wall.thickness = pick(6) == 0 ? 0 : uniform(0.05f, 0.5f);
        wall.heightA = pick(8) == 0 ? -1 : uniform(0.5f, 3.5f);
        // A copied height may be the -1 drawn above, which makes both ends negative.
        wall.heightB = pick(3) == 0 ? wall.heightA : uniform(0.5f, 3.5f);
        wall.balance = pick(3) == 0 ? static_cast<float>(pick(2)) : uniform(0, 1);
        for (int k = pick(4); k > 0; --k) {
            const char* type = types[pick(3)];
            const float elevation = uniform(0, 1.5f);
            const float height = uniform(0.2f, 2.6f);
            const float width = uniform(0.2f, 2);
            const char* code = codes[pick(6)];
            // The range runs past 0 and 1 so that some openings are centred beyond their wall's
            // ends.
            const float t = uniform(-0.1f, 1.1f);
            auto& o = b.opening(wall, t, code, width, height, elevation, type);
            if (pick(3) == 0) o.thresholdColor = "#808080";
        }
        if (pick(4) == 0) {
            // The two corners are drawn independently, so a picture can have negative width or
            // height, as with x from 2 to 0.5.
            wall.left = {"",
                         "",
                         true,
                         uniform(-1, 3),
                         uniform(-1, 2),
                         uniform(-1, 4),
                         uniform(-1, 3),
                         "art.png",
                         pick(2) ? "tile-both" : "free"};
        }
    }
    for (int i = pick(4); i > 0; --i) {
        const Vec3 lo = gridPoint();
        const char* type = pick(2) ? "custom_area" : "generated_area";
        const float across = uniform(0.5f, 4);
        const float up = uniform(0.5f, 4);
        // The triangle never collapses: its area is across * up / 2, at least 0.125.
        auto& area = b.area({lo, lo + Vec3(across, 0, 0), lo + Vec3(2, up, 0)}, type);
        area.thickness = pick(2) ? uniform(0, 1) : 0;
        area.isCutout = pick(5) == 0;
    }
    return b.design();
}

TEST(RandomDesigns, BuildWithSoundNumbersAndIndices) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto design = randomDesign(seed);
        std::vector<MeshData> meshes;
        // The vector is declared outside because the macro runs its statement in a scope of its
        // own.
        ASSERT_NO_THROW(meshes = buildFloorGeometry(*design, true, seed % 3 == 0 ? 1.5f : 0));
        for (const auto& mesh : meshes) {
            for (const auto& v : mesh.vertices) {
                ASSERT_TRUE(util::isFinite(v.position) && util::isFinite(v.normal) &&
                            std::isfinite(v.u) && std::isfinite(v.v))
                    << mesh.name;
            }
            for (const auto& face : mesh.faces) {
                ASSERT_EQ(face.size(), 3u) << mesh.name;
                for (int32_t i : face) {
                    // The sign is checked before the cast, which would turn -1 into a huge
                    // unsigned number.
                    ASSERT_GE(i, 0);
                    ASSERT_LT(static_cast<size_t>(i), mesh.vertices.size()) << mesh.name;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kv::engine
