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

}  // namespace
}  // namespace kv::engine
