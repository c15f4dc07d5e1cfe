#include "geometry/AreaClipping.h"

#include <cmath>
#include <string>

#include "foundation/Geometry.h"
#include "geometry/Limits.h"

namespace kv::engine {
namespace {

using util::Vec3;

/// Squared metres within which a cut segment's start continues the chain at the previous end.
constexpr float kChainReach = 0.001f;
/// Metres, per coordinate, within which a chain's end meets its start and the loop is closed.
constexpr float kClosing = 0.001f;
/// Unit directions at least this aligned are one straight run.
constexpr float kCollinear = 0.9999f;
/// Fewer cut segments than a triangle's three enclose nothing to cap.
constexpr size_t kLeastCapSegments = 3;

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

Vec3 directionOf(const CutSegment& s) {
    return util::normalize(s.end - s.start);
}

bool withinEach(const Vec3& a, const Vec3& b, float tolerance) {
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance &&
           std::abs(a.z - b.z) < tolerance;
}

bool equal(const CutSegment& a, const CutSegment& b) {
    return a.start == b.start && a.end == b.end;
}

void addCap(const MeshData& surface, const std::vector<CutSegment>& segments,
            std::vector<MeshData>& caps) {
    MeshData* cap = nullptr;
    for (const auto& loop : chainCutSegments(segments, kChainReach, kClosing)) {
        if (loop.size() < 3 || !isClosedLoop(loop, kClosing)) continue;
        if (!cap) {
            caps.push_back({surface.name + "_top", "wallTop", {}, {}});
            cap = &caps.back();
        }
        appendLoopCap(loop, *cap);
    }
}

}  // namespace

// Rule: a loop starts with the first unused segment, latest recorded first, and goes on with the
// unused segment whose start lies nearest the loop's end (squared distance below `reach`; on equal
// distances the earlier in that order). A segment that runs on in the direction of the loop's last
// element (`kCollinear`) lengthens it instead of being added, so a straight run of the cut is one
// element, and every unused exact copy of the segment found is used up with it (the copies of the
// segment that starts a loop are not: they stay for later). With no segment in reach, the loop
// ends; when its end comes back to its start (`closing`, per coordinate) along the same line
// as its first element, the last element is folded into the first.
// Invariant: each segment is taken once, as an element, as the lengthening of one or as an exact
// copy of one, so the loops hold every segment; consecutive elements join within `reach`. The
// search for the nearest start makes the chaining quadratic in the number of segments of one mesh
// or wall.
std::vector<std::vector<CutSegment>> chainCutSegments(const std::vector<CutSegment>& segments,
                                                      float reach, float closing) {
    // Latest first, as the segments would be found when pushed on a list.
    std::vector<CutSegment> open(segments.rbegin(), segments.rend());
    std::vector<bool> used(open.size(), false);
    std::vector<std::vector<CutSegment>> loops;
    for (size_t head = 0; head < open.size(); ++head) {
        if (used[head]) continue;
        used[head] = true;
        std::vector<CutSegment> loop{open[head]};
        while (true) {
            size_t best = open.size();
            float bestDistance = INFINITY;
            for (size_t i = 0; i < open.size(); ++i) {
                if (used[i]) continue;
                const float d = util::lengthSquared(open[i].start - loop.back().end);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            if (best == open.size() || !(bestDistance < reach)) break;
            const CutSegment next = open[best];
            if (util::dot(directionOf(loop.back()), directionOf(next)) > kCollinear) {
                loop.back().end = next.end;
            } else {
                loop.push_back(next);
            }
            for (size_t i = 0; i < open.size(); ++i) {
                if (!used[i] && equal(open[i], next)) used[i] = true;
            }
        }
        if (loop.size() >= 2 && withinEach(loop.back().end, loop.front().start, closing) &&
            util::dot(directionOf(loop.front()), directionOf(loop.back())) > kCollinear) {
            loop.front().start = loop.back().start;
            loop.pop_back();
        }
        loops.push_back(std::move(loop));
    }
    return loops;
}

bool isClosedLoop(const std::vector<CutSegment>& loop, float closing) {
    return !loop.empty() && withinEach(loop.back().end, loop.front().start, closing);
}

void appendLoopCap(const std::vector<CutSegment>& loop, MeshData& cap) {
    // The ear clipper works in the plan: x and z of mesh space.
    std::vector<Vec3> outline;
    outline.reserve(loop.size());
    for (const CutSegment& s : loop) outline.emplace_back(s.start.x, s.start.z, s.start.y);
    const std::vector<uint16_t> triangles = util::triangulate(outline);
    const auto base = static_cast<int32_t>(cap.vertices.size());
    for (const CutSegment& s : loop)
        cap.vertices.push_back({s.start, {0, 1, 0}, s.start.x, s.start.z, 0});
    // Counter-clockwise in (x, z) faces down, since x cross z is -y: each triangle is turned.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        cap.addTriangle(base + triangles[i], base + triangles[i + 2], base + triangles[i + 1]);
    }
}

bool splitMeshByPlane(const util::Vec4& plane, const MeshData& in, MeshData& out, float epsilon,
                      std::vector<CutSegment>* segments) {
    enum : int { kOn = 0, kAbove = 1, kBelow = 2 };
    int sides = kOn;
    std::vector<int> side(in.vertices.size());
    for (size_t i = 0; i < in.vertices.size(); ++i) {
        const float d = util::planeDistance(plane, in.vertices[i].position);
        side[i] = d > epsilon ? kAbove : d < -epsilon ? kBelow : kOn;
        sides |= side[i];
    }
    if (!(sides & kAbove)) {
        if (&out != &in) out = in;
        return true;
    }
    if (!(sides & kBelow)) return false;
    const MeshData source = in;  // `out` may be `in`
    out.vertices.clear();
    out.faces.clear();
    out.name = source.name;
    out.material = source.material;
    CutSegment segment;
    const size_t n = source.vertices.size();
    for (size_t h = 0; h < n; ++h) {
        const size_t k = (h + 1) % n;
        const MeshVertex& vh = source.vertices[h];
        const MeshVertex& vk = source.vertices[k];
        if (side[h] != kAbove) out.vertices.push_back(vh);
        if ((side[h] | side[k]) == (kAbove | kBelow)) {
            float t = 0;
            util::intersectSegmentPlane(plane, vh.position, vk.position, t);
            const MeshVertex cut{util::lerp(vh.position, vk.position, t),
                                 util::lerp(vh.normal, vk.normal, t), util::lerp(vh.u, vk.u, t),
                                 util::lerp(vh.v, vk.v, t), 0};
            out.vertices.push_back(cut);
            (side[h] == kBelow ? segment.start : segment.end) = cut.position;
        } else if (side[k] == kOn) {
            (side[h] == kBelow ? segment.start : segment.end) = vk.position;
        }
    }
    if (segments) segments->push_back(segment);
    return true;
}

void clipAreaMeshes(std::vector<MeshData>& meshes, float cutHeight) {
    const util::Vec4 plane(0, 1, 0, -cutHeight);
    std::vector<MeshData> caps;
    for (auto& mesh : meshes) {
        if (!startsWith(mesh.name, "area_")) continue;
        std::vector<MeshData> pieces;
        std::vector<CutSegment> segments;
        for (const auto& face : mesh.faces) {
            if (face.size() < 3) continue;
            MeshData triangle{
                mesh.name,
                mesh.material,
                {mesh.vertices[face[0]], mesh.vertices[face[1]], mesh.vertices[face[2]]},
                {{0, 1, 2}}};
            MeshData piece;
            if (splitMeshByPlane(plane, triangle, piece, kPlaneEpsilon, &segments)) {
                pieces.push_back(std::move(piece));
            }
        }
        if (startsWith(mesh.name, "area_3d_") && segments.size() >= kLeastCapSegments) {
            addCap(mesh, segments, caps);
        }
        mesh.vertices.clear();
        mesh.faces.clear();
        for (const auto& piece : pieces) {
            const auto b = static_cast<int32_t>(mesh.vertices.size());
            mesh.vertices.insert(mesh.vertices.end(), piece.vertices.begin(), piece.vertices.end());
            mesh.addTriangle(b, b + 1, b + 2);
            if (piece.vertices.size() == 4) mesh.addTriangle(b + 2, b + 3, b);
        }
    }
    for (auto& cap : caps) meshes.push_back(std::move(cap));
}

}  // namespace kv::engine
