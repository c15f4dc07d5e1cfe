#include "geometry/OpeningVolumes.h"

#include <gmock/gmock.h>

#include <cmath>

#include "support/Matchers.h"
#include "support/MeshMeasures.h"

namespace kv::engine {
namespace {

using test::IsNear;
using util::Vec3;

constexpr double kPi = util::kPi;

struct ShapeCase {
    const char* code;
    float width, height;
    size_t vertices, triangles;
    double crossSection;  // of the ideal shape, m²
};

// 1.6 m wide, 2.2 m high; the arch rises 0.8 m ("7001") or 0.5 m ("5178").
const ShapeCase kShapes[] = {
    {"", 1.6f, 2.2f, 40, 20, 1.6 * 2.2},
    {"7000", 1.6f, 2.2f, 224, 216, kPi * 0.8 * 1.1},
    {"7001", 1.6f, 2.2f, 160, 140, 1.6 * 1.4 + kPi * 0.8 * 0.8 / 2},
    {"5178", 1.6f, 2.2f, 160, 140, 1.6 * 1.7 + kPi * 0.8 * 0.5 / 2},
    {"223", 1.6f, 2.2f, 160, 140, 1.6 * 1.7 + kPi * 0.8 * 0.5 / 2},
    {"7002", 1.6f, 2.2f, 122, 110, kPi * 0.8 * 2.2 / 2},
    // Arches that meet the floor.
    {"7001", 2, 1, 140, 128, kPi * 1 * 1 / 2},
    {"7001", 2, 0.6f, 116, 104, 0},
    {"5178", 1, 0.3f, 116, 104, 0},
};

model::Opening openingOf(const std::string& code, float width, float height,
                         const std::string& type = "door") {
    model::Opening opening;
    opening.type = type;
    opening.assetId = code;
    opening.size = {width, 0.2f, height};
    return opening;
}

class OpeningShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(OpeningShape, IsAClosedOutwardSolidOfItsShape) {
    const auto& c = GetParam();
    for (const char* type : {"door", "window"}) {
        const MeshData mesh = buildOpeningMesh(openingOf(c.code, c.width, c.height, type), false);
        EXPECT_EQ(mesh.vertices.size(), c.vertices) << type;
        EXPECT_EQ(mesh.faces.size(), c.triangles) << type;
        const auto triangles = test::trianglesOf(mesh);
        EXPECT_LT(test::openness(triangles), 1e-4) << type;
        EXPECT_EQ(test::misfacedCount(triangles), 0) << type;
        EXPECT_EQ(test::windingAt(triangles, {0.01f, c.height * 0.1f, 0.01f}), 1) << type;
        if (c.crossSection > 0) {
            EXPECT_NEAR(test::volumeOf(triangles), c.crossSection * 0.2,
                        c.crossSection * 0.2 * 0.01)
                << type;
        }
        for (const auto& v : mesh.vertices) {
            EXPECT_GE(v.position.y, -1e-5f);
            EXPECT_LE(v.position.y, c.height + 1e-5f);
            EXPECT_LE(std::abs(v.position.x), c.width / 2 + 1e-5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OpeningVolumes, OpeningShape, testing::ValuesIn(kShapes));

TEST(OpeningVolumes, CodesAreMatchedWhole) {
    for (const char* code : {"07000", "7000 ", "70001", "22", "2230", ""}) {
        EXPECT_EQ(buildOpeningMesh(openingOf(code, 1, 2), true).vertices.size(), 40u) << code;
    }
}

TEST(OpeningVolumes, OnlyAWindowHasASillOfRevealHalves) {
    const auto bottomSlots = [](const MeshData& mesh) {
        std::vector<float> slots;
        for (const auto& v : mesh.vertices) {
            if (v.normal.y < -0.5f) slots.push_back(v.slot);
        }
        return slots;
    };
    using testing::Each;
    using testing::Eq;
    EXPECT_THAT(bottomSlots(buildOpeningMesh(openingOf("", 1, 2, "door"), true)), Each(Eq(0)));
    EXPECT_THAT(bottomSlots(buildOpeningMesh(openingOf("", 1, 2, "Window"), true)), Each(Eq(0)));
    const MeshData window = buildOpeningMesh(openingOf("", 1, 2, "window"), true);
    for (const auto& v : window.vertices) {
        if (v.normal.y > -0.5f) continue;
        EXPECT_EQ(v.slot, v.position.z > 0 || (v.position.z == 0 && v.slot == 2) ? 2 : 1);
    }
    // The ellipse has no floor: doors and windows are alike.
    const MeshData door = buildOpeningMesh(openingOf("7000", 1, 2, "door"), true);
    const MeshData round = buildOpeningMesh(openingOf("7000", 1, 2, "window"), true);
    ASSERT_EQ(door.vertices.size(), round.vertices.size());
    for (size_t i = 0; i < door.vertices.size(); ++i) {
        EXPECT_EQ(door.vertices[i].slot, round.vertices[i].slot);
    }
}

TEST(OpeningVolumes, DeeperReachesAQuarterMetrePastEachFace) {
    const auto depthOf = [](bool deeper) {
        float most = 0;
        for (const auto& v : buildOpeningMesh(openingOf("", 1, 2), deeper).vertices) {
            most = std::max(most, v.position.z);
        }
        return most;
    };
    EXPECT_FLOAT_EQ(depthOf(false), 0.1f);
    EXPECT_FLOAT_EQ(depthOf(true), 0.35f);
}

TEST(OpeningVolumes, StandsTurnedAtItsPosition) {
    model::Opening opening = openingOf("7002", 1, 2);
    const MeshData local = buildOpeningMesh(opening, true);
    opening.rotation.z = 90;
    opening.position = {100, -50, 0.5f};
    const MeshData placed = buildOpeningMesh(opening, true);
    ASSERT_EQ(local.vertices.size(), placed.vertices.size());
    for (size_t i = 0; i < local.vertices.size(); ++i) {
        const Vec3 p = local.vertices[i].position, n = local.vertices[i].normal;
        EXPECT_THAT(placed.vertices[i].position, IsNear(Vec3(-p.z + 100, p.y + 0.5f, p.x - 50)));
        EXPECT_THAT(placed.vertices[i].normal, IsNear(Vec3(-n.z, n.y, n.x)));
    }
}

TEST(OpeningVolumes, RevealsCarryTheirNormalsAndTextureCoordinates) {
    // The vertices of `mesh` at `p` of the face whose normal is `normal`.
    const auto revealAt = [](const MeshData& mesh, const Vec3& p, const Vec3& normal) {
        std::vector<MeshVertex> found;
        for (const auto& v : mesh.vertices) {
            if (util::length(v.position - p) < 1e-5f && util::dot(v.normal, normal) > 0.9999f) {
                found.push_back(v);
            }
        }
        return found;
    };
    const float hd = 0.2f;  // 0.4 m deep
    const auto ninth = static_cast<float>(kPi / 20);

    // A box's side runs v from 1 at the base; u is the depth.
    for (const auto& v :
         revealAt(buildBoxOpeningVolume({1, 2, 2 * hd}, false), {0.5f, 0, hd}, {1, 0, 0})) {
        EXPECT_FLOAT_EQ(v.u, hd);
        EXPECT_FLOAT_EQ(v.v, 1);
    }
    // The arch: its first point 9 degrees from the top, u the chord to the top, v the depth, the
    // normal square to the ellipse of the arch; the vertical sides run v = -y.
    for (const auto& [flat, rise] : {std::pair{false, 0.8f}, {true, 0.5f}}) {
        const MeshData arch = buildArchedOpeningVolume({1.6f, 2.2f, 2 * hd}, flat, false);
        const Vec3 first(0.8f * std::sin(ninth), rise * std::cos(ninth) + 2.2f - rise, -hd);
        const Vec3 normal = util::normalize(Vec3(first.x, rise * std::cos(ninth), 0));
        const auto found = revealAt(arch, first, normal);
        ASSERT_EQ(found.size(), 1u) << rise;
        EXPECT_NEAR(found[0].u, util::length(first.xy() - util::Vec2(0, 2.2f)), 1e-5);
        EXPECT_FLOAT_EQ(found[0].v, -hd);
        // Where the arch ends its reveal meets the side's top, which faces the same way.
        const auto side = revealAt(arch, {0.8f, 2.2f - rise, hd}, {1, 0, 0});
        EXPECT_TRUE(std::any_of(side.begin(), side.end(), [&](const MeshVertex& v) {
            return v.u == hd && std::abs(v.v - (rise - 2.2f)) < 1e-6f;
        })) << rise;
    }
    // The ellipse's tube runs u through the wall and v along the outline from the top.
    const MeshData ellipse = buildEllipseOpeningVolume({1, 2, 2 * hd});
    const auto top = revealAt(ellipse, {0, 2, hd}, {0, 1, 0});
    ASSERT_FALSE(top.empty());
    float least = INFINITY;
    for (const auto& v : top) {
        EXPECT_FLOAT_EQ(v.u, hd);
        least = std::min(least, v.v);
    }
    EXPECT_NEAR(least, 0, 1e-6);  // the tube closes there at the outline's full length
}

}  // namespace
}  // namespace kv::engine
