// The two long faces of a straight wall, with the hole of a picture and its art faces.

#include <cmath>

#include "foundation/Geometry.h"
#include "geometry/Tessellation.h"
#include "geometry/WallArt.h"
#include "geometry/WallBuild.h"

namespace kv::engine {
namespace {

using util::Vec2;
using util::Vec3;

/// Band points closer than this, in metres, are one corner of the outline.
constexpr float kSamePoint = 1e-6f;

/// Appends the band's corner at `bottom` and `top`, or raises the last corner to `top` where the
/// band continues it.
void addRising(std::vector<Vec3>& outline, const JointBand& band, float top) {
    const Vec2 p = pointOf(band);
    if (outline.empty() || util::length(p - outline.back().xy()) >= kSamePoint) {
        outline.push_back({p, band.bottom});
        outline.push_back({p, top});
    } else {
        outline.back().z = top;
    }
}

void addFalling(std::vector<Vec3>& outline, const JointBand& band, float top, bool first) {
    const Vec2 p = pointOf(band);
    if (first || util::length(p - outline.back().xy()) >= kSamePoint) {
        outline.push_back({p, top});
        outline.push_back({p, band.bottom});
    } else {
        outline.back().z = band.bottom;
    }
}

/// The face of a side: up its end, across its top and down its start, under the cut.
std::vector<Vec3> sideOutline(const WallBuild& build, const WallEdge& side) {
    std::vector<Vec3> outline;
    const bool cut = build.isCut();
    const std::vector<JointBand> endBands = faceBands(build, side, false);
    const std::vector<JointBand> startBands = faceBands(build, side, true);
    for (const auto& band : endBands) {
        if (cut && band.bottom > build.cutHeight) break;
        addRising(outline, band, build.capped(band.top));
    }
    const JointBand& endTop = endBands.back();
    const JointBand& startTop = startBands.back();
    const float low = std::min(endTop.top, startTop.top), high = std::max(endTop.top, startTop.top);
    if (cut && build.cutHeight > low && build.cutHeight < high) {
        const float s = (build.cutHeight - endTop.top) / (startTop.top - endTop.top);
        outline.push_back({util::lerp(pointOf(endTop), pointOf(startTop), s), build.cutHeight});
    }
    bool first = true;
    for (auto band = startBands.rbegin(); band != startBands.rend(); ++band) {
        if (cut && band->bottom > build.cutHeight) continue;
        addFalling(outline, *band, build.capped(band->top), first || outline.empty());
        first = false;
    }
    return outline;
}

}  // namespace

std::vector<JointBand> faceBands(const WallBuild& build, const WallEdge& side, bool atStart) {
    const auto& bands = atStart ? side.startBands : side.endBands;
    const model::Wall& wall = build.wall;
    const float share = side.reversed ? wall.balance : 1 - wall.balance;
    if (wall.curved || share != 0) return bands;
    const bool atA = atStart != side.reversed;
    const Vec2 centre = atA ? wall.a.xy() : wall.b.xy();
    std::vector<JointBand> result = bands;
    for (auto& band : result) {
        const float along = util::dot(pointOf(band) - centre, side.direction);
        if (atStart ? along < 0 : along > 0) {
            band.x = centre.x;
            band.y = centre.y;
        }
    }
    return result;
}

float distanceAlong(const WallEdge& side, const Vec2& p) {
    const Vec2 d = p - side.start;
    const float distance = util::length(d);
    return util::dot(d, side.direction) < 0 ? -distance : distance;
}

void buildStraightSides(WallBuild& build) {
    for (const auto& sidePtr : {build.sides.side0, build.sides.side1}) {
        const WallEdge& side = *sidePtr;
        const bool left = side.side == 0;
        const model::WallDecor& decor = left ? build.wall.left : build.wall.right;
        const float slot = slotValue(left ? WallPartSlot::Left : WallPartSlot::Right);
        const Vec3 normal(side.normal.x, 0, side.normal.y);
        const std::vector<Vec3> outline = sideOutline(build, side);
        MeshData& mesh = build.mesh;
        const size_t first = mesh.vertices.size();
        bool withArt = decor.hasTexture && hasBuildablePicture(decor);
        WallArtRectangle rectangle;
        std::vector<Vec3> hole;
        if (withArt) {
            rectangle = wallArtRectangle(side, build.wall, decor);
            hole.assign(rectangle.corners.begin(), rectangle.corners.end());
            // A picture whose corners lie beyond the coordinate range lies far off the side: it
            // cuts no hole there and lays no faces, and the side is built whole.
            withArt = isTessellable(hole);
        }
        if (withArt) {
            tessellateWithHole(outline, hole, mesh, normal, false, slot);
        } else {
            tessellateOutline(outline, mesh, normal, false, slot);
        }
        for (size_t i = first; i < mesh.vertices.size(); ++i) {
            MeshVertex& v = mesh.vertices[i];
            v.u = distanceAlong(side, {v.position.x, v.position.z}) + side.uStart;
            v.v = -v.position.y;
        }
        if (withArt) {
            addWallArtFaces(outline, side, rectangle, mesh, normal,
                            slotValue(left ? WallPartSlot::LeftArt : WallPartSlot::RightArt),
                            decor.brx - decor.tlx, decor.bry - decor.tly);
        }
    }
}

}  // namespace kv::engine
