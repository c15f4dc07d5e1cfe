#pragma once

#include <vector>

#include "foundation/Vec.h"
#include "geometry/MeshData.h"

// Area meshes cut at a horizontal plane: what lies above goes, and each raised surface that the
// plane cuts is closed by a cap at the cut. The chaining of cut segments into loops and the filling
// of a loop also close the walls that the viewer splits. Pure computation on the caller's thread.

namespace kv::engine {

/// Where one triangle meets the cutting plane, directed along the edge of the part kept.
struct CutSegment {
    util::Vec3 start;
    util::Vec3 end;
};

/// Clips the meshes named "area_…" of `meshes` at `cutHeight` (> 0) and appends a cap, named
/// like its surface with "_top" and of material "wallTop", for each "area_3d_…" that is cut.
void clipAreaMeshes(std::vector<MeshData>& meshes, float cutHeight);

/// The part of a triangle below `plane` (a point p lies above it where dot(xyz, p) + w > epsilon).
/// False when nothing lies below; a triangle cut in two gives its 3 or 4 vertices without faces and
/// records the cut in `segments`.
bool splitMeshByPlane(const util::Vec4& plane, const MeshData& in, MeshData& out, float epsilon,
                      std::vector<CutSegment>* segments);

/// Joins segments into loops: each loop goes on with the segment whose start is nearest its end,
/// if that lies within `reach` (squared metres); straight runs merge. A loop closes when its end
/// comes back within `closing` metres of its start in every coordinate.
std::vector<std::vector<CutSegment>> chainCutSegments(const std::vector<CutSegment>& segments,
                                                      float reach, float closing);

/// Whether the loop ends where it starts, within `closing` in every coordinate.
bool isClosedLoop(const std::vector<CutSegment>& loop, float closing);

/// Fills a closed loop, counter-clockwise in mesh (x, z), with faces that face up (+y):
/// appends a vertex at each segment's start (normal up, texture coordinates the plan x and z) and
/// the triangles over them. An outline that cannot be cut into triangles adds its vertices only.
void appendLoopCap(const std::vector<CutSegment>& loop, MeshData& cap);

}  // namespace kv::engine
