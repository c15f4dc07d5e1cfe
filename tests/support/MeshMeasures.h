#pragma once

#include <string>
#include <vector>

#include "foundation/Vec.h"
#include "geometry/Csg.h"
#include "geometry/MeshData.h"

// What must be true of a built surface, measured without looking at its triangles: its volume,
// whether it closes, which way it faces, and what a ray meets.

namespace kv::test {

struct Triangle {
    util::Vec3 a, b, c;
    /// The normal that the vertices carry, averaged.
    util::Vec3 shading;
    float slot = 0;
};

std::vector<Triangle> trianglesOf(const engine::CsgMesh& mesh);
std::vector<Triangle> trianglesOf(const engine::MeshData& mesh);
std::vector<Triangle> trianglesOf(const std::vector<engine::MeshData>& meshes);

/// By the divergence theorem; positive for a closed surface that faces outward.
double volumeOf(const std::vector<Triangle>& triangles);
double areaOf(const std::vector<Triangle>& triangles);
/// The sum of the area vectors, which a closed surface makes zero; its length in square metres.
double openness(const std::vector<Triangle>& triangles);
/// The triangles whose carried normal points against their winding, among those wider than
/// 0.1 mm.
int misfacedCount(const std::vector<Triangle>& triangles);
/// How many times the surface winds around `point`: 1 inside a closed outward surface, 0 outside.
int windingAt(const std::vector<Triangle>& triangles, const util::Vec3& point);
/// How many triangles the segment from `from` to `to` passes through.
int hitsAlong(const std::vector<Triangle>& triangles, const util::Vec3& from, const util::Vec3& to);
/// The triangles whose slot is `slot`.
std::vector<Triangle> withSlot(const std::vector<Triangle>& triangles, float slot);

/// The meshes whose names start with `prefix`, such as "wall_0_" for the parts of the first wall.
std::vector<engine::MeshData> partsOf(const std::vector<engine::MeshData>& meshes,
                                      const std::string& prefix);

/// A plan point at height `h`, in the meshes' frame (y up, the plan's y along z).
inline util::Vec3 meshPoint(const util::Vec2& plan, float h) {
    return {plan.x, h, plan.y};
}

/// A box from `lo` to `hi`, faces outward, every vertex with `slot`.
engine::CsgMesh boxMesh(const util::Vec3& lo, const util::Vec3& hi, float slot = 0);

}  // namespace kv::test
