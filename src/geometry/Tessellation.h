#pragma once

#include <memory>
#include <vector>

#include "foundation/Vec.h"
#include "geometry/MeshData.h"
#include "geometry/Tess2.h"

// Flat faces from plan outlines, through the tessellator. An outline is a polygon of points (plan
// x, plan y, elevation) whose last point joins the first. Vertices go to mesh space (x, elevation,
// y) with u = plan x and v = plan y. Each call uses a tessellator of its own, so calls on
// different meshes may run on any threads.

namespace kv::engine {

struct TessDeleter {
    void operator()(TESStesselator* tess) const { tessDeleteTess(tess); }
};
/// A tessellator made with the default allocator; null if it could not be made.
using Tessellator = std::unique_ptr<TESStesselator, TessDeleter>;
Tessellator makeTessellator();

/// Whether every coordinate may be handed to the tessellator: it fails on numbers that are not
/// finite or huge, so no such outline reaches it.
bool isTessellable(const std::vector<util::Vec3>& outline);

/// Adds the outline as one contour of three coordinates a point.
void addTessContour(TESStesselator* tess, const std::vector<util::Vec3>& outline);

/// Fills the outline under the positive winding rule and appends the triangles, all with `normal`
/// and `slot`; `flip` reverses their winding. An outline that is not tessellable adds nothing.
void tessellateOutline(const std::vector<util::Vec3>& outline, MeshData& mesh,
                       const util::Vec3& normal, bool flip, float slot);

/// The same with a hole, which cuts only where it winds against the outline.
void tessellateWithHole(const std::vector<util::Vec3>& outline, const std::vector<util::Vec3>& hole,
                        MeshData& mesh, const util::Vec3& normal, bool flip, float slot);

/// Appends what `tessTesselate` (polygons of 3, vertices of 3) left in `tess`.
void appendTessResult(TESStesselator* tess, MeshData& mesh, const util::Vec3& normal, bool flip,
                      float slot);

}  // namespace kv::engine
