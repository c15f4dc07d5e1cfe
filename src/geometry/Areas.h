#pragma once

#include <vector>

#include "documents/Design.h"
#include "foundation/BoundingBox.h"
#include "foundation/Vec.h"
#include "geometry/MeshData.h"
#include "geometry/Tess2.h"

// Floor areas and raised surfaces as mesh records: a floor area is a flat face facing up, minus
// the cut-outs it overlaps; a surface with a thickness is a closed solid. Mesh space has y up,
// in metres. Pure computation on the caller's thread.

namespace kv::engine {

/// Appends "area_" n (floor areas and thin surfaces) and "area_3d_" n (raised surfaces) to `out`,
/// n counting the areas that are built; with a positive `cutHeight` they are then clipped there.
void buildAreaMeshes(const model::Design& design, std::vector<MeshData>& out, float cutHeight);

/// Adds the outline as one contour, clockwise in the plan, or counter-clockwise for a `hole`.
void addAreaContour(TESStesselator* tess, const std::vector<model::PolyPoint>& points, bool hole);

/// The plan extent of the outline, curves included, in z = 0.
util::BoundingBox areaBounds(const model::Area& area);

/// Whether every component differs by less than 0.001.
bool nearlyEqual(const util::Vec2& a, const util::Vec2& b);
bool nearlyEqual(const util::Vec3& a, const util::Vec3& b);

/// Whether an area's numbers can be built with.
bool isUsableArea(const model::Area& area);

}  // namespace kv::engine
