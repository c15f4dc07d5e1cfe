#pragma once

#include <array>
#include <vector>

#include "documents/Design.h"
#include "foundation/Vec.h"
#include "geometry/MeshData.h"
#include "geometry/WallGraph.h"

// A picture laid onto a straight wall side, once or repeated across, down or both. Its rectangle is
// cut out of the side and filled with faces whose texture coordinates count tiles of the picture.
// Metres along the side and up; pure computation on the caller's thread.

namespace kv::engine {

/// The picture's rectangle on a side: corners as (plan x, plan y, elevation), wound against the
/// side outline, with what the texture coordinates need. Distances along the side start at its
/// `start`.
struct WallArtRectangle {
    std::array<util::Vec3, 4> corners;
    float x0 = 0;      ///< Along the side, where the first tile starts, m.
    float y0 = 0;      ///< Below `maxTop`, where the first tile starts, m.
    float maxTop = 0;  ///< The wall's highest top, from which the picture is measured down.
};

/// Whether `decor` carries a picture that can be built: finite numbers and a tile of positive size.
bool hasBuildablePicture(const model::WallDecor& decor);

/// The rectangle of the picture of `decor` on `side`; the decoration must have a buildable picture.
WallArtRectangle wallArtRectangle(const WallEdge& side, const model::Wall& wall,
                                  const model::WallDecor& decor);

/// Adds the part of the rectangle that lies on the side outline, in tiles of `tileWidth` by
/// `tileHeight`.
void addWallArtFaces(const std::vector<util::Vec3>& sideOutline, const WallEdge& side,
                     const WallArtRectangle& rectangle, MeshData& mesh, const util::Vec3& normal,
                     float slot, float tileWidth, float tileHeight);

}  // namespace kv::engine
