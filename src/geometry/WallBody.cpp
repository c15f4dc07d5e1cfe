// The body of a wall: the bottom and top of a straight wall, and the whole of a curved one.

#include <array>
#include <cmath>
#include <initializer_list>

#include "foundation/Geometry.h"
#include "geometry/Tessellation.h"
#include "geometry/WallBuild.h"

namespace kv::engine {
namespace {

using util::Vec2;
using util::Vec3;

// Normals of the top and bottom faces, in the y-up mesh space.
constexpr Vec3 kUp(0, 1, 0);
constexpr Vec3 kDown(0, -1, 0);
/// Tops that differ less than this, in metres, are level: a cut crosses no slope.
constexpr float kLevel = 1e-5f;

int32_t addPlanVertex(MeshData& mesh, const Vec2& p, float height, const Vec3& normal,
                      WallPartSlot slot) {
    mesh.vertices.push_back({{p.x, height, p.y}, normal, p.x, p.y, slotValue(slot)});
    return static_cast<int32_t>(mesh.vertices.size() - 1);
}

void addTriangles(MeshData& mesh, int32_t base, std::initializer_list<std::array<int, 3>> list) {
    for (const auto& t : list) mesh.addTriangle(base + t[0], base + t[1], base + t[2]);
}

/// Whether the bottom and top are built as two halves that meet on the centre line. A wall with
/// its whole thickness on one side is built so too: joints move the corners of the side that lies
/// on the centre line away from the wall's ends, and only the halves meet the end faces there.
bool splitsOnCentreLine(const model::Wall& wall) {
    return wall.balance >= 0 && wall.balance <= 1;
}

/// The band of a list that the top is built at: the last, or under a cut the one that holds it.
const JointBand& topBand(const std::vector<JointBand>& bands, float cutHeight) {
    if (cutHeight <= 0) return bands.back();
    const JointBand* chosen = &bands.front();
    for (const auto& band : bands) {
        if (band.bottom < cutHeight) chosen = &band;
    }
    return *chosen;
}

}  // namespace

void buildStraightBottom(WallBuild& build) {
    const model::Wall& wall = build.wall;
    const WallEdge& s0 = *build.sides.side0;
    const WallEdge& s1 = *build.sides.side1;
    MeshData& mesh = build.mesh;
    const auto base = static_cast<int32_t>(mesh.vertices.size());
    for (const JointBand* band : {&s0.startBands.front(), &s0.endBands.front(),
                                  &s1.startBands.front(), &s1.endBands.front()}) {
        addPlanVertex(mesh, pointOf(*band), band->bottom, kDown, WallPartSlot::Other);
    }
    addPlanVertex(mesh, wall.a.xy(), wall.a.z, kDown, WallPartSlot::Other);
    addPlanVertex(mesh, wall.b.xy(), wall.b.z, kDown, WallPartSlot::Other);
    if (splitsOnCentreLine(wall)) {
        addTriangles(mesh, base, {{3, 2, 4}, {4, 5, 3}, {1, 0, 5}, {5, 4, 1}});
    } else {
        addTriangles(mesh, base, {{3, 2, 1}, {1, 0, 3}});
    }
}

void buildStraightTop(WallBuild& build) {
    const model::Wall& wall = build.wall;
    const WallEdge& s0 = *build.sides.side0;
    const WallEdge& s1 = *build.sides.side1;
    MeshData& mesh = build.mesh;
    const float rawA = wall.a.z + wall.heightA, rawB = wall.b.z + wall.heightB;
    const float topA = build.capped(rawA), topB = build.capped(rawB);
    const Vec2 s0Start = pointOf(topBand(s0.startBands, build.cutHeight));
    const Vec2 s0End = pointOf(topBand(s0.endBands, build.cutHeight));
    const Vec2 s1Start = pointOf(topBand(s1.startBands, build.cutHeight));
    const Vec2 s1End = pointOf(topBand(s1.endBands, build.cutHeight));
    const auto base = static_cast<int32_t>(mesh.vertices.size());
    addPlanVertex(mesh, s0Start, topB, kUp, WallPartSlot::Top);
    addPlanVertex(mesh, s0End, topA, kUp, WallPartSlot::Top);
    addPlanVertex(mesh, s1Start, topA, kUp, WallPartSlot::Top);
    addPlanVertex(mesh, s1End, topB, kUp, WallPartSlot::Top);
    addPlanVertex(mesh, wall.a.xy(), topA, kUp, WallPartSlot::Top);
    addPlanVertex(mesh, wall.b.xy(), topB, kUp, WallPartSlot::Top);

    bool crossed = false;
    if (build.isCut() && std::abs(rawA - rawB) > kLevel) {
        const float t = (build.cutHeight - rawA) / (rawB - rawA);
        if (t > 0 && t < 1) {
            crossed = true;
            addPlanVertex(mesh, util::lerp(s0End, s0Start, t), build.cutHeight, kUp,
                          WallPartSlot::Top);
            addPlanVertex(mesh, util::lerp(s1Start, s1End, t), build.cutHeight, kUp,
                          WallPartSlot::Top);
        }
    }
    if (splitsOnCentreLine(wall)) {
        if (crossed) {
            addTriangles(
                mesh, base - 6,
                {{12, 7, 10}, {12, 10, 8}, {12, 8, 13}, {12, 13, 9}, {12, 9, 11}, {12, 11, 6}});
        } else {
            addTriangles(mesh, base - 6, {{6, 7, 10}, {10, 11, 6}, {8, 9, 11}, {11, 10, 8}});
        }
    } else if (crossed) {
        addTriangles(mesh, base - 6, {{6, 12, 13}, {13, 9, 6}, {12, 7, 8}, {8, 13, 12}});
    } else {
        addTriangles(mesh, base - 6, {{6, 7, 8}, {8, 9, 6}});
    }
}

void buildCurvedBody(WallBuild& build) {
    const model::Wall& wall = build.wall;
    MeshData& mesh = build.mesh;
    const float topA = build.capped(wall.a.z + wall.heightA);
    const float topB = build.capped(wall.b.z + wall.heightB);
    std::vector<Vec3> bottom{wall.a}, top{{wall.a.x, wall.a.y, topA}};
    const auto walk = [&](const WallEdge& side, float slot) {
        const auto count = side.samples.size();
        auto k = static_cast<int32_t>(mesh.vertices.size());
        for (size_t n = 0; n < count; ++n) {
            const EdgeSample& s = side.samples[side.reversed ? n : count - 1 - n];
            const float height = build.capped(s.position.z + s.height);
            const Vec3 normal(s.normal.x, 0, s.normal.y);
            mesh.vertices.push_back(
                {{s.position.x, s.position.z, s.position.y}, normal, s.u, -s.position.z, slot});
            mesh.vertices.push_back(
                {{s.position.x, height, s.position.y}, normal, s.u, -height, slot});
            bottom.push_back(s.position);
            top.push_back({s.position.x, s.position.y, height});
            if (n > 0) {
                mesh.addTriangle(k, k + 1, k + 3);
                mesh.addTriangle(k + 3, k + 2, k);
                k += 2;
            }
        }
    };
    walk(*build.sides.side0, slotValue(WallPartSlot::Left));
    bottom.push_back(wall.b);
    top.push_back({wall.b.x, wall.b.y, topB});
    walk(*build.sides.side1, slotValue(WallPartSlot::Right));
    tessellateOutline(top, mesh, kUp, true, slotValue(WallPartSlot::Top));
    tessellateOutline(bottom, mesh, kDown, false, slotValue(WallPartSlot::Other));
}

}  // namespace kv::engine
