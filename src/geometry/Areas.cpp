#include "geometry/Areas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "foundation/Geometry.h"
#include "foundation/LogMessage.h"
#include "foundation/Units.h"
#include "geometry/AreaClipping.h"
#include "geometry/Limits.h"
#include "geometry/OutlineBudget.h"
#include "geometry/Tessellation.h"

namespace kv::engine {
namespace {

using util::kDegreesToRadians;
using util::Vec2;
using util::Vec3;

/// A surface thicker than this is a solid; also the lift of each layer and the least distance
/// between the top and bottom of a surface, m.
constexpr float kThin = 1e-4f;
/// An outline edge shorter than this, in squared metres, adds no point: it would only repeat one.
constexpr double kLeastEdgeSquared = 1e-5;
/// Metres by which a detour through a point may exceed the direct way for the point to lie on it.
constexpr float kCollinear = 1e-5f;
/// Steps in which a curved outline edge is sampled, for the outline, its bounds and the sides.
constexpr int kCurveSteps = 10;
/// Metres per coordinate within which two points count as the same.
constexpr float kNearlyEqual = 0.001f;
/// The design keeps texture offsets as the document wrote them; a hundredth of one is the
/// shift of the texture coordinates, which run in metres.
constexpr float kOffsetDivisor = 100;

bool isSurface(const model::Area& area) {
    return area.type == "custom_area";
}

std::string materialOf(const model::Area& area) {
    if (!area.assetId.empty()) return area.assetId;
    if (!area.color.empty() && area.color[0] == '#') return area.color;
    return "#" + area.color;
}

/// The outline as a polyline, short edges left out and curves sampled.
std::vector<Vec3> polylineOf(const std::vector<model::PolyPoint>& points) {
    std::vector<Vec3> polyline;
    for (const auto& p : points) {
        const Vec3 edge = p.next - p.point;
        const double squared = static_cast<double>(edge.x) * edge.x +
                               static_cast<double>(edge.y) * edge.y +
                               static_cast<double>(edge.z) * edge.z;
        if (squared < kLeastEdgeSquared) continue;
        polyline.push_back(p.point);
        if (!p.curved) continue;
        for (int k = 1; k < kCurveSteps; ++k) {
            polyline.push_back(util::quadraticBezier(p.point, p.next, p.control,
                                                     static_cast<float>(k) / kCurveSteps));
        }
    }
    return polyline;
}

bool liesBetween(const Vec3& previous, const Vec3& p, const Vec3& next) {
    const float direct = util::length(next - previous);
    const float around = util::length(next - p) + util::length(p - previous);
    return std::abs(direct - around) < kCollinear;
}

/// Removes the points that lie on the line between their neighbours. Each point is judged against
/// the neighbours that remain when its turn comes, so that a finely drawn curve keeps its shape.
std::vector<Vec3> withoutCollinearPoints(const std::vector<Vec3>& polyline) {
    const size_t n = polyline.size();
    std::vector<size_t> previous(n), next(n);
    std::vector<bool> alive(n, true);
    for (size_t i = 0; i < n; ++i) {
        previous[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    size_t remaining = n;
    for (bool removed = true; removed && remaining > 0;) {
        removed = false;
        for (size_t k = n; k-- > 0;) {
            if (!alive[k] || remaining == 0) continue;
            if (!liesBetween(polyline[previous[k]], polyline[k], polyline[next[k]])) continue;
            alive[k] = false;
            --remaining;
            next[previous[k]] = next[k];
            previous[next[k]] = previous[k];
            removed = true;
        }
    }
    std::vector<Vec3> result;
    for (size_t i = 0; i < n; ++i) {
        if (alive[i]) result.push_back(polyline[i]);
    }
    return result;
}

/// A texture scale of 0 counts as 1, and so does one so small that a metre would hold more than
/// 2^23 repeats: the texture coordinates would overflow.
float textureScale(float scale) {
    return std::abs(scale) * kMaxCoordinate < 1 ? 1 : scale;
}

/// The area's texture transform: turned by -rotation, scaled, then offset.
struct AreaTexture {
    float c, s, sx, sy, tx, ty;

    explicit AreaTexture(const model::Area& area)
        : c(std::cos(area.rotation * kDegreesToRadians)),
          s(std::sin(area.rotation * kDegreesToRadians)),
          sx(textureScale(area.sx)),
          sy(textureScale(area.sy)),
          tx(area.tx / kOffsetDivisor),
          ty(area.ty / kOffsetDivisor) {}

    Vec2 operator()(float x, float y) const {
        return {(x * c + y * s) / sx - tx, (-x * s + y * c) / sy - ty};
    }
};

void addTopFaces(TESStesselator* tess, const model::Area& area, MeshData& mesh) {
    const AreaTexture texture(area);
    const float lift = area.thickness + static_cast<float>(area.layer) * kThin;
    const int count = tessGetElementCount(tess);
    const TESSreal* coordinates = tessGetVertices(tess);
    const TESSindex* elements = tessGetElements(tess);
    for (int i = 0; i < count; ++i) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) {
            const TESSreal* c = coordinates + ptrdiff_t{3} * elements[3 * i + k];
            p[k] = {c[0], c[2] + lift, c[1]};
        }
        const Vec3 normal = util::triangleNormal(p[0], p[1], p[2]);
        const auto base = static_cast<int32_t>(mesh.vertices.size());
        for (const Vec3& q : p) {
            const Vec2 uv = texture(q.x, q.z);
            mesh.vertices.push_back({q, normal, uv.x, uv.y, 0});
        }
        mesh.addTriangle(base, base + 1, base + 2);
    }
}

void addBottomFaces(const model::Area& area, MeshData& mesh) {
    const auto top = static_cast<int32_t>(mesh.vertices.size());
    const float drop = std::max(kThin, area.thickness);
    for (int32_t i = 0; i < top; ++i) {
        MeshVertex v = mesh.vertices[i];
        v.position.y -= drop;
        v.normal = -v.normal;
        mesh.vertices.push_back(v);
    }
    const size_t faces = mesh.faces.size();
    for (size_t f = 0; f < faces; ++f) {
        const auto face = mesh.faces[f];
        mesh.addTriangle(top + face[2], top + face[1], top + face[0]);
    }
}

/// The side walls of a solid surface, their outside always on the left of each quad.
class SideWalls {
public:
    SideWalls(const model::Area& area, MeshData& mesh) : mesh_(mesh), thickness_(area.thickness) {
        for (const auto& p : area.points) {
            clockwise_ += (p.next.x - p.point.x) * (p.next.y + p.point.y);
        }
    }

    /// Adds the quad from `a` to `b`; returns its first vertex, or -1 for an edge without length.
    int32_t addQuad(Vec3 a, Vec3 b) {
        const bool flipped = clockwise_ < 0;
        if (flipped) std::swap(a, b);
        const Vec2 n = util::normalize(Vec2(-(b.y - a.y), b.x - a.x));
        if (!util::isFinite(n)) return -1;
        const Vec3 normal(n.x, 0, n.y);
        const float d = util::length(b - a);
        const float far = flipped ? length_ - d : length_ + d;
        const float dz = a.z - b.z;
        const float slant = -dz / std::sqrt(d * d + dz * dz) * thickness_;
        const float ua = flipped ? far : length_, ub = flipped ? length_ : far;
        const auto c = static_cast<int32_t>(mesh_.vertices.size());
        const float t = thickness_;
        mesh_.vertices.push_back({{a.x, a.z, a.y}, normal, ua, 0, 0});
        mesh_.vertices.push_back({{b.x, b.z, b.y}, normal, ub, 0, 0});
        mesh_.vertices.push_back({{a.x, a.z + t, a.y}, normal, ua + slant, -t, 0});
        mesh_.vertices.push_back({{b.x, b.z + t, b.y}, normal, ub + slant, -t, 0});
        mesh_.addTriangle(c, c + 1, c + 3);
        mesh_.addTriangle(c + 3, c + 2, c);
        length_ = far;
        return c;
    }

    /// Gives the shared corners of two quads of one curve the mean of their normals.
    void smooth(int32_t previous, int32_t current) {
        const bool flipped = clockwise_ < 0;
        const int32_t pairs[2][2] = {
            {flipped ? previous + 2 : previous + 3, flipped ? current + 3 : current + 2},
            {flipped ? previous : previous + 1, flipped ? current + 1 : current}};
        for (const auto& pair : pairs) {
            Vec3& a = mesh_.vertices[pair[0]].normal;
            Vec3& b = mesh_.vertices[pair[1]].normal;
            a = b = util::normalize(a * 0.5f + b * 0.5f);
        }
    }

private:
    MeshData& mesh_;
    float thickness_;
    float clockwise_ = 0;
    float length_ = 0;
};

void addSideWalls(const model::Area& area, MeshData& mesh) {
    SideWalls walls(area, mesh);
    for (const auto& p : area.points) {
        if (!p.curved) {
            walls.addQuad(p.point, p.next);
            continue;
        }
        Vec3 previousPoint = p.point;
        int32_t previousQuad = -1;
        for (int j = 1; j <= kCurveSteps; ++j) {
            const Vec3 q = util::quadraticBezier(p.point, p.next, p.control,
                                                 static_cast<float>(j) / kCurveSteps);
            const int32_t quad = walls.addQuad(previousPoint, q);
            if (quad >= 0 && previousQuad >= 0) walls.smooth(previousQuad, quad);
            previousQuad = quad;
            previousPoint = q;
        }
    }
}

bool isUsablePoint(const model::PolyPoint& p) {
    return isUsable(p.point) && isUsable(p.next) && (!p.curved || isUsable(p.control));
}

/// The points that the outline gives the tessellator at most, curve samples included.
size_t sampledPointCount(const std::vector<model::PolyPoint>& points) {
    size_t count = 0;
    for (const auto& p : points) count += p.curved ? kCurveSteps : 1;
    return count;
}

/// The outline as a contour: short edges and collinear points left out, clockwise for an outline
/// and counter-clockwise for a hole; empty when it cannot be tessellated.
std::vector<Vec3> contourOf(const std::vector<model::PolyPoint>& points, bool hole) {
    std::vector<Vec3> polyline = withoutCollinearPoints(polylineOf(points));
    const bool counterClockwise = util::polygonNormal(polyline).z > 0;
    if (hole != counterClockwise) std::reverse(polyline.begin(), polyline.end());
    if (!isTessellable(polyline)) polyline.clear();
    return polyline;
}

/// What the areas of one design have given the tessellator so far.
struct OutlineTally {
    size_t points = 0;
    size_t crossings = 0;
};

/// A cut-out that can be built, with its plan box and the points it gives the tessellator.
struct Cutout {
    const model::Area* area;
    util::BoundingBox box;
    size_t points;
};

/// The design's cut-outs, measured once for all the areas that they may cut.
std::vector<Cutout> cutoutsOf(const model::Design& design) {
    std::vector<Cutout> cutouts;
    for (const auto& area : design.areas) {
        if (!area->isCutout || !isUsableArea(*area)) continue;
        cutouts.push_back({area.get(), areaBounds(*area), sampledPointCount(area->points)});
    }
    return cutouts;
}

/// The outline and the holes of its cut-outs, or nothing when they are beyond the tessellator's
/// budget, which a log line then tells.
std::vector<std::vector<Vec3>> contoursWithinBudget(const std::vector<Cutout>& allCutouts,
                                                    const model::Area& area, const MeshData& mesh,
                                                    OutlineTally& tally) {
    std::vector<const model::Area*> cutouts;
    size_t points = sampledPointCount(area.points);
    if (!isSurface(area)) {
        const util::BoundingBox box = areaBounds(area);
        for (const auto& cutout : allCutouts) {
            if (!cutout.box.intersects(box)) continue;
            cutouts.push_back(cutout.area);
            points += cutout.points;
        }
    }
    // Counted before the outline is simplified, which on this many points would cost much itself.
    OutlineVerdict verdict = !fitsPointBudget(points) ? OutlineVerdict::TooManyPoints
                             : tally.points + points > kMaxDesignOutlinePoints
                                 ? OutlineVerdict::DesignFull
                                 : OutlineVerdict::Fits;
    std::vector<std::vector<Vec3>> contours;
    size_t crossings = 0;
    if (verdict == OutlineVerdict::Fits) {
        contours.push_back(contourOf(area.points, false));
        for (const auto* cutout : cutouts) contours.push_back(contourOf(cutout->points, true));
        verdict = measureOutline(contours, crossings);
    }
    if (verdict == OutlineVerdict::Fits &&
        tally.crossings + crossings > kMaxDesignOutlineCrossings) {
        verdict = OutlineVerdict::DesignFull;
    }
    if (verdict == OutlineVerdict::Fits) {
        tally.points += points;
        tally.crossings += crossings;
        return contours;
    }
    util::LogMessage(util::LogLevel::Warning)
        << "Area " << mesh.name << " left out: with its cut-outs it " << describe(verdict) << " ("
        << points << " points; at most " << kMaxOutlinePoints << " points and "
        << kMaxOutlineCrossings << " crossings, and " << kMaxDesignOutlinePoints << " points and "
        << kMaxDesignOutlineCrossings << " crossings for all areas together)";
    return {};
}

void buildArea(const std::vector<Cutout>& cutouts, const model::Area& area, MeshData& mesh,
               OutlineTally& tally) {
    const auto contours = contoursWithinBudget(cutouts, area, mesh, tally);
    if (contours.empty()) return;
    const Tessellator tess = makeTessellator();
    if (!tess) return;
    for (const auto& contour : contours) addTessContour(tess.get(), contour);
    const TESSreal down[3] = {0, 0, -1};
    tessTesselate(tess.get(), TESS_WINDING_POSITIVE, TESS_POLYGONS, 3, 3, down);
    addTopFaces(tess.get(), area, mesh);
    if (!isSurface(area)) return;
    addBottomFaces(area, mesh);
    if (area.thickness > kThin) addSideWalls(area, mesh);
}

}  // namespace

bool isUsableArea(const model::Area& area) {
    if (!(isUsable(area.thickness) && isUsable(area.rotation) && isUsable(area.sx) &&
          isUsable(area.sy) && isUsable(area.tx) && isUsable(area.ty))) {
        return false;
    }
    // The top and bottom lie up to the thickness and the layers' lift away from the outline.
    const float reach = std::max(kThin, std::abs(area.thickness)) +
                        std::abs(static_cast<float>(area.layer)) * kThin;
    const auto fits = [reach](float z) { return isUsable(std::abs(z) + reach); };
    return std::all_of(area.points.begin(), area.points.end(), [&](const model::PolyPoint& p) {
        return isUsablePoint(p) && fits(p.point.z) && fits(p.next.z) &&
               (!p.curved || fits(p.control.z));
    });
}

void addAreaContour(TESStesselator* tess, const std::vector<model::PolyPoint>& points, bool hole) {
    addTessContour(tess, contourOf(points, hole));
}

util::BoundingBox areaBounds(const model::Area& area) {
    util::BoundingBox box;
    for (const auto& p : area.points) {
        box.extend(Vec3(p.point.x, p.point.y, 0));
        if (!p.curved) continue;
        for (int i = 1; i < kCurveSteps; ++i) {
            const Vec3 q = util::quadraticBezier(p.point, p.next, p.control,
                                                 static_cast<float>(i) / kCurveSteps);
            box.extend(Vec3(q.x, q.y, 0));
        }
    }
    return box;
}

bool nearlyEqual(const Vec2& a, const Vec2& b) {
    return std::abs(a.x - b.x) < kNearlyEqual && std::abs(a.y - b.y) < kNearlyEqual;
}

bool nearlyEqual(const Vec3& a, const Vec3& b) {
    return nearlyEqual(a.xy(), b.xy()) && std::abs(a.z - b.z) < kNearlyEqual;
}

void buildAreaMeshes(const model::Design& design, std::vector<MeshData>& out, float cutHeight) {
    int n = 0;
    OutlineTally tally;
    const std::vector<Cutout> cutouts = cutoutsOf(design);
    for (const auto& area : design.areas) {
        if (area->isCutout || area->hideIn3D) continue;
        const bool solid = isSurface(*area) && area->thickness > kThin;
        out.push_back(
            {(solid ? "area_3d_" : "area_") + std::to_string(n), materialOf(*area), {}, {}});
        // An area with numbers that cannot be built keeps its empty record and its number.
        if (isUsableArea(*area)) buildArea(cutouts, *area, out.back(), tally);
        ++n;
    }
    if (cutHeight > 0) clipAreaMeshes(out, cutHeight);
}

}  // namespace kv::engine
