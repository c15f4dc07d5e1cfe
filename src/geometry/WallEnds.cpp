// The ends of a wall and the steps where a lower neighbour moves a side's corner.

#include <cmath>

#include "foundation/Geometry.h"
#include "geometry/FloorGeometry.h"
#include "geometry/Tessellation.h"
#include "geometry/WallBuild.h"

namespace kv::engine {
namespace {

using util::Vec2;
using util::Vec3;

/// Corners whose distances from the side's middle differ less than this, in metres, need no step.
constexpr float kNoStep = 1e-6f;

float cappedAt(float height, float cutHeight) {
    return cutHeight == 0 ? height : std::min(height, cutHeight);
}

}  // namespace

// Goes up the bands, which must be sorted by bottom, and closes the gap at each height where the
// corner jumps. If the corner is 2.1 m from the side's middle below height 1 and 2.0 m above it, a
// ledge is left at height 1 and the triangle faces up. The opposite jump leaves an overhang, which
// faces down.
void addJointStepFaces(const std::shared_ptr<WallEdge>& side, MeshData& mesh, float cutHeight,
                       const std::vector<JointBand>& bands, const Vec2& centre, bool flip) {
    if (bands.size() < 2) return;
    const Vec2 middle = util::lerp(side->start, side->end, 0.5f);
    Vec2 previous = pointOf(bands.front());
    float distance = util::length(previous - middle);
    for (size_t i = 1; i < bands.size(); ++i) {
        const float h = bands[i].bottom;
        // The bands go upwards, so the remaining steps lie at or above the cut as well.
        if (cutHeight > 0 && h >= cutHeight) return;
        const Vec2 p = pointOf(bands[i]);
        const float d = util::length(p - middle);
        // `previous` and `distance` are kept here, so tiny shifts add up over several bands until
        // they need a step.
        if (std::abs(d - distance) < kNoStep) continue;
        const bool shorterAbove = distance > d;
        const Vec3 normal = shorterAbove ? Vec3(0, 1, 0) : Vec3(0, -1, 0);
        const float slot = slotValue(shorterAbove ? WallPartSlot::Top : WallPartSlot::Other);
        const auto n = static_cast<int32_t>(mesh.vertices.size());
        for (const Vec2& q : {centre, p, previous}) {
            mesh.vertices.push_back({{q.x, h, q.y}, normal, q.x, q.y, slot});
        }
        // `flip` depends on the end of the side and not on the jump: when the jump goes the other
        // way, `p` and `previous` change places along the side, which turns the winding over by
        // itself.
        if (flip) {
            mesh.addTriangle(n, n + 2, n + 1);
        } else {
            mesh.addTriangle(n, n + 1, n + 2);
        }
        previous = p;
        distance = d;
    }
}

// Closes a wall end between the centre line and the side's corner, with one upright quad a band.
// Both vertex orders start at the tail of `dir`, go up and then along it, so winding and normal
// agree in the same way at either end.
void addWallEndFaces(const std::shared_ptr<WallEdge>& side, MeshData& mesh, float cutHeight,
                     float u0, const Vec2& sidePoint, const std::vector<JointBand>& bands,
                     const Vec2& centre, int slot, bool atEnd) {
    for (const auto& band : bands) {
        if (cutHeight > 0 && band.bottom > cutHeight) return;
        const Vec2 q = pointOf(band);
        if (q == centre) continue;  // a side on the centre line that ends at the centre
        const Vec2 dir = atEnd ? util::normalize(q - centre) : util::normalize(centre - q);
        const float top = cappedAt(band.top, cutHeight);
        const std::vector<Vec3> quad =
            atEnd ? std::vector<Vec3>{{centre, band.bottom},
                                      {centre, top},
                                      {q, top},
                                      {q, band.bottom}}
                  : std::vector<Vec3>{
                        {q, band.bottom}, {q, top}, {centre, top}, {centre, band.bottom}};
        // `c` becomes the signed way along the side from `sidePoint` to the corner. At an end it
        // is positive when the corner lies outside the side and negative within it; at a start it
        // is the reverse.
        const float t = util::projectionParameter(side->start, side->end, q);
        const bool outside = t < 0 || t > 1;
        float c = util::length(sidePoint - q);
        if (outside != atEnd) c = -c;
        const size_t first = mesh.vertices.size();
        tessellateOutline(quad, mesh, {dir.y, 0, -dir.x}, false, static_cast<float>(slot));
        // Replaces the plan coordinates so that the texture runs on round the corner. With `u0` =
        // 5 at an end, a corner 0.1 past it and a vertex 0.15 from that corner, u is 5.25. At a
        // start the distances count backwards.
        for (size_t i = first; i < mesh.vertices.size(); ++i) {
            MeshVertex& v = mesh.vertices[i];
            float along = util::length(Vec2(v.position.x, v.position.z) - q);
            if (!atEnd) along = -along;
            v.u = c + u0 + along;
            v.v = 1 - v.position.y;
        }
    }
}

void buildJointStepsAndEnds(WallBuild& build) {
    const model::Wall& wall = build.wall;
    const auto& s0 = build.sides.side0;
    const auto& s1 = build.sides.side1;
    const Vec2 a = wall.a.xy(), b = wall.b.xy();
    MeshData& mesh = build.mesh;
    const float cut = build.cutHeight;
    // A side on the centre line needs its steps and end faces too where a joint moved its corner
    // off the wall's end; where it did not, they have no area.
    const bool withSide0 = wall.balance >= 0, withSide1 = wall.balance <= 1;
    // Side 0 runs from b to a, so its start closes against b and its end against a; side 1 runs
    // the other way. Starts are flipped, ends are not.
    if (withSide0) addJointStepFaces(s0, mesh, cut, s0->startBands, b, true);
    if (withSide1) addJointStepFaces(s1, mesh, cut, s1->endBands, b, false);
    if (withSide0) addJointStepFaces(s0, mesh, cut, s0->endBands, a, false);
    if (withSide1) addJointStepFaces(s1, mesh, cut, s1->startBands, a, true);
    const int left = static_cast<int>(WallPartSlot::Left);
    const int right = static_cast<int>(WallPartSlot::Right);
    if (withSide0) {
        addWallEndFaces(s0, mesh, cut, s0->uStart, s0->start, faceBands(build, *s0, true), b, left,
                        false);
        addWallEndFaces(s0, mesh, cut, s0->uEnd, s0->end, faceBands(build, *s0, false), a, left,
                        true);
    }
    if (withSide1) {
        addWallEndFaces(s1, mesh, cut, s1->uStart, s1->start, faceBands(build, *s1, true), a, right,
                        false);
        addWallEndFaces(s1, mesh, cut, s1->uEnd, s1->end, faceBands(build, *s1, false), b, right,
                        true);
    }
}

}  // namespace kv::engine
