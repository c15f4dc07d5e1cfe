/*
 * Lays a picture onto a straight wall side as faces whose texture coordinates count tiles. The
 * rectangle comes first, in metres along the side and down from the wall's highest top, enlarged
 * where the picture repeats. The faces are the overlap of that rectangle with the side outline, so
 * what the outline leaves out is missing from the picture too. The tile sizes given for the faces
 * must be those the rectangle was made with.
 */
#include "geometry/WallArt.h"

#include <algorithm>
#include <cmath>

#include "geometry/Limits.h"
#include "geometry/Tessellation.h"
#include "geometry/WallBuild.h"

namespace kv::engine {
namespace {

using util::Vec2;
using util::Vec3;

// A value of `fit` that neither test knows lays the picture once.
bool repeatsAcross(const std::string& fit) {
    return fit == "tile-horizontally" || fit == "tile-both";
}
bool repeatsDown(const std::string& fit) {
    return fit == "tile-vertically" || fit == "tile-both";
}

/// `start` moved back by whole tiles until it lies at or before 0.
float firstTile(float start, float tile) {
    // A start of 0.7 with tiles of 0.3 goes back ceil(2.33) = 3 tiles, to -0.2. Another tile comes
    // off if rounding still leaves the result above 0.
    if (!(start > 0)) return start;
    double first = start - std::ceil(static_cast<double>(start) / tile) * tile;
    if (first > 0) first -= tile;
    return static_cast<float>(first);
}

}  // namespace

bool hasBuildablePicture(const model::WallDecor& decor) {
    const float width = decor.brx - decor.tlx, height = decor.bry - decor.tly;
    // A tile so small that the picture would repeat beyond what a float counts has no size.
    const auto positive = [](float size) { return isUsable(size) && size * kMaxCoordinate > 1; };
    return isUsable(decor.tlx) && isUsable(decor.tly) && isUsable(decor.brx) &&
           isUsable(decor.bry) && positive(width) && positive(height);
}

WallArtRectangle wallArtRectangle(const WallEdge& side, const model::Wall& wall,
                                  const model::WallDecor& decor) {
    const float width = decor.brx - decor.tlx, height = decor.bry - decor.tly;
    WallArtRectangle r;
    r.maxTop = std::max(wall.a.z + wall.heightA, wall.b.z + wall.heightB);
    r.x0 = decor.tlx;
    r.y0 = decor.tly;
    float across = width, down = height;
    if (repeatsAcross(decor.fit)) {
        r.x0 = firstTile(r.x0, width);
        // The extra tile makes up for the start moved back: 0.7 with tiles of 1 m becomes -0.3,
        // and on a side of 4 m the rectangle then ends at 4.7.
        across = util::length(side.end - side.start) + width;
    }
    if (repeatsDown(decor.fit)) {
        r.y0 = firstTile(r.y0, height);
        down = std::max(wall.heightA, wall.heightB) + height;
    }
    const auto corner = [&](float s, float h) { return Vec3(side.start + side.direction * s, h); };
    const float top = r.maxTop - r.y0;
    r.corners = {corner(r.x0 + across, top), corner(r.x0 + across, top - down),
                 corner(r.x0, top - down), corner(r.x0, top)};
    return r;
}

void addWallArtFaces(const std::vector<Vec3>& sideOutline, const WallEdge& side,
                     const WallArtRectangle& rectangle, MeshData& mesh, const Vec3& normal,
                     float slot, float tileWidth, float tileHeight) {
    // Reversed, the picture winds like the side outline, so the winding number is two where they
    // overlap and one where a single contour covers. The rule used below keeps the twofold part.
    const std::vector<Vec3> picture(rectangle.corners.rbegin(), rectangle.corners.rend());
    if (sideOutline.empty() || !isTessellable(sideOutline) || !isTessellable(picture)) return;
    const Tessellator tess = makeTessellator();
    if (!tess) return;
    addTessContour(tess.get(), sideOutline);
    addTessContour(tess.get(), picture);
    tessTesselate(tess.get(), TESS_WINDING_ABS_GEQ_TWO, TESS_POLYGONS, 3, 3, nullptr);
    const size_t first = mesh.vertices.size();
    appendTessResult(tess.get(), mesh, normal, false, slot);
    // Earlier vertices keep their coordinates. With x0 = -0.3 and tiles of 1 m, a point 0.7 m
    // along gets u = 1; v grows downwards.
    for (size_t i = first; i < mesh.vertices.size(); ++i) {
        MeshVertex& v = mesh.vertices[i];
        const float s = distanceAlong(side, {v.position.x, v.position.z});
        v.u = (s - rectangle.x0) / tileWidth;
        v.v = (rectangle.maxTop - v.position.y - rectangle.y0) / tileHeight;
    }
}

}  // namespace kv::engine
