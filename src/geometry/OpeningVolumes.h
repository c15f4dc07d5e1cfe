#pragma once

#include "documents/Design.h"
#include "foundation/Vec.h"
#include "geometry/MeshData.h"

// The solids that doors, windows and openings cut from their walls, shaped by catalogue code. A
// generator builds in volume space: x across the opening from -width/2 to +width/2, y up from its
// base (the floor of a door, the sill of a window) to its height, z through the wall from
// -depth/2 to +depth/2. Faces wind counter-clockwise seen from outside, and the faces that run
// through the wall (the reveals) are split at z = 0 into a back half of slot 1 and a front half of
// slot 2. The floor face of a door or plain opening takes slot 0, so that it can become a
// threshold; a window's sill is a reveal like the others. Pure computation on any thread.

namespace kv::engine {

/// The placed solid of `opening`, in mesh space (x plan x, y elevation, z plan y), turned about
/// the vertical by its rotation and standing at its position. `deeper` makes it 0.5 m deeper than
/// the wall, so that it surely cuts through both faces.
MeshData buildOpeningMesh(const model::Opening& opening, bool deeper);

/// Code "7000": an ellipse through the middles of the four sides of the size, in 36 segments.
/// `size` is (width, height, depth).
MeshData buildEllipseOpeningVolume(const util::Vec3& size);
/// Codes "7001" (a semicircular arch) and "5178" and "223" (`flatArch`: an arch 0.5 m high) on
/// top of a rectangle.
MeshData buildArchedOpeningVolume(const util::Vec3& size, bool flatArch, bool isWindow);
/// Code "7002": half an ellipse standing on its base, in 18 segments.
MeshData buildHalfEllipseOpeningVolume(const util::Vec3& size, bool isWindow);
/// Every other code: a box.
MeshData buildBoxOpeningVolume(const util::Vec3& size, bool isWindow);

}  // namespace kv::engine
