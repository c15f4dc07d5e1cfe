#include "viewer/WallCut.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "foundation/Geometry.h"

namespace kv::viewer {

using engine::MeshData;
using engine::MeshVertex;
using util::Vec3;
using util::Vec4;

namespace {

/// Segment ends closer than this (squared metres, about 3 cm) are joined into one outline.
constexpr float kJoinDistanceSquared = 0.001f;
/// Per axis: the outline's last point meets its first.
constexpr float kCloseTolerance = 0.0001f;
/// Cosine above which two segments run the same way and merge into one.
constexpr float kSameDirection = 0.9999f;

bool above(const MeshVertex& vertex, float height) {
    return vertex.position.y > height;
}

/// Where edge (a, b), one end above the plane and one not, crosses it.
MeshVertex crossing(const MeshVertex& a, const MeshVertex& b, float height) {
    const float s = std::fabs(a.position.y - height) / std::fabs(b.position.y - a.position.y);
    MeshVertex v;
    v.position = util::lerp(a.position, b.position, s);
    // Left at the length that interpolation gives; batches pack normals at unit length.
    v.normal = util::lerp(a.normal, b.normal, s);
    v.u = util::lerp(a.u, b.u, s);
    v.v = util::lerp(a.v, b.v, s);
    v.slot = a.slot;
    return v;
}

Vec4 point(const Vec3& p) {
    return {p, 0};
}

/// The segment between the two crossings of a face with normal `n`, turned so that its left side
/// is the face's inside.
CutSegment orientedSegment(const Vec3& a, const Vec3& b, const Vec3& n) {
    const Vec3 d = b - a;
    const Vec3 q = util::normalize(Vec3(d.z, 0, -d.x));
    // A zero-length segment gives NaN here and keeps its order.
    if (util::dot(n, q) < 0) return {point(b), point(a)};
    return {point(a), point(b)};
}

/// Cuts one face that has vertices on both sides of the plane.
void clipFace(const std::vector<int32_t>& face, float height, bool keepAbove, MeshData& target,
              std::vector<CutSegment>* segments) {
    const int32_t f[3] = {face[0], face[1], face[2]};
    const Vec3 n = util::normalize(
        util::cross(target.vertices[f[1]].position - target.vertices[f[0]].position,
                    target.vertices[f[2]].position - target.vertices[f[0]].position));
    std::vector<int32_t> kept;
    std::vector<Vec3> crossings;
    for (int e = 0; e < 3; ++e) {
        const int32_t a = f[e];
        const int32_t b = f[(e + 1) % 3];
        const bool aAbove = above(target.vertices[a], height);
        const bool bAbove = above(target.vertices[b], height);
        if (aAbove == keepAbove) kept.push_back(a);
        if (aAbove != bAbove) {
            const MeshVertex v = crossing(target.vertices[a], target.vertices[b], height);
            kept.push_back(static_cast<int32_t>(target.vertices.size()));
            crossings.push_back(v.position);
            target.vertices.push_back(v);
        }
    }
    if (segments && crossings.size() >= 2) {
        segments->push_back(orientedSegment(crossings[0], crossings[1], n));
    }
    if (kept.size() == 3) {
        target.addTriangle(kept[0], kept[1], kept[2]);
    } else if (kept.size() == 4) {
        target.addTriangle(kept[0], kept[1], kept[2]);
        target.addTriangle(kept[2], kept[3], kept[0]);
    }
}

float distanceSquared(const Vec4& a, const Vec4& b) {
    return util::lengthSquared((a - b).xyz());
}

bool sameDirection(const CutSegment& a, const CutSegment& b) {
    const Vec3 da = util::normalize((a.end - a.start).xyz());
    const Vec3 db = util::normalize((b.end - b.start).xyz());
    return util::dot(da, db) > kSameDirection;
}

bool closeTo(const Vec4& a, const Vec4& b) {
    return std::fabs(a.x - b.x) < kCloseTolerance && std::fabs(a.y - b.y) < kCloseTolerance &&
           std::fabs(a.z - b.z) < kCloseTolerance;
}

bool equal(const CutSegment& a, const CutSegment& b) {
    return a.start == b.start && a.end == b.end;
}

using Chain = std::vector<CutSegment>;

/// The outlines of one wall's segments. The segments are taken newest first; each chain grows at
/// its end by the nearest start point, merging runs that go on straight.
std::vector<Chain> chainSegments(const std::vector<CutSegment>& segments) {
    std::vector<CutSegment> pending(segments.rbegin(), segments.rend());
    std::vector<bool> used(pending.size(), false);
    size_t front = 0;
    std::vector<Chain> chains;
    while (true) {
        while (front < pending.size() && used[front]) ++front;
        if (front == pending.size()) break;
        Chain chain{pending[front]};
        used[front] = true;
        while (true) {
            const Vec4 end = chain.back().end;
            size_t best = pending.size();
            float bestDistance = 0;
            for (size_t i = front; i < pending.size(); ++i) {
                if (used[i]) continue;
                const float d = distanceSquared(pending[i].start, end);
                if (best == pending.size() || d < bestDistance) {
                    best = i;
                    bestDistance = d;
                }
            }
            if (best == pending.size() || !(bestDistance < kJoinDistanceSquared)) break;
            const CutSegment found = pending[best];
            if (sameDirection(chain.back(), found)) {
                chain.back().end = found.end;
            } else {
                chain.push_back(found);
            }
            for (size_t i = front; i < pending.size(); ++i) {
                if (!used[i] && equal(pending[i], found)) used[i] = true;
            }
        }
        if (chain.size() >= 2 && closeTo(chain.back().end, chain.front().start) &&
            sameDirection(chain.back(), chain.front())) {
            chain.front().start = chain.back().start;
            chain.pop_back();
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

bool isClosedOutline(const Chain& chain) {
    return chain.size() >= 3 && closeTo(chain.back().end, chain.front().start);
}

/// Adds the face that fills one closed outline, facing up.
void addCap(const Chain& chain, MeshData& cap) {
    std::vector<Vec3> outline;
    outline.reserve(chain.size());
    for (const CutSegment& s : chain) outline.emplace_back(s.start.x, s.start.z, s.start.y);
    const std::vector<uint16_t> triangles = util::triangulate(outline);
    const auto m = static_cast<int32_t>(cap.vertices.size());
    for (const CutSegment& s : chain) {
        MeshVertex v;
        v.position = s.start.xyz();
        v.normal = {0, 1, 0};
        v.u = s.start.x;
        v.v = s.start.z;
        v.slot = 0;
        cap.vertices.push_back(v);
    }
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        cap.addTriangle(m + triangles[i], m + triangles[i + 2], m + triangles[i + 1]);
    }
}

}  // namespace

std::string wallKeyOf(const std::string& partName) {
    if (partName.find("wall_") == std::string::npos) return {};
    const size_t underscore = partName.find('_', 5);
    if (underscore == std::string::npos) return {};
    return partName.substr(0, underscore);
}

void clipMeshAtHeight(float height, bool keepAbove, const MeshData& source, MeshData& target,
                      std::vector<CutSegment>* segments) {
    target.name = source.name;
    target.material = source.material;
    target.vertices = source.vertices;
    target.faces.clear();
    target.faces.reserve(source.faces.size());
    for (const std::vector<int32_t>& face : source.faces) {
        size_t retained = 0;
        for (int32_t index : face) {
            if (above(source.vertices[index], height) == keepAbove) ++retained;
        }
        if (retained == face.size()) {
            target.faces.push_back(face);  // also a face without indices
        } else if (retained > 0 && face.size() >= 3) {
            clipFace(face, height, keepAbove, target, segments);
        }
    }
}

void splitOuterWalls(std::vector<MeshData>& parts,
                     const std::function<bool(const std::string&)>& isOuterWall,
                     CutSegmentsByWall& segments) {
    std::vector<MeshData> upperPieces;
    for (MeshData& part : parts) {
        const std::string key = wallKeyOf(part.name);
        if (key.empty() || !isOuterWall(key)) continue;
        const MeshData whole = std::move(part);
        MeshData lower;
        clipMeshAtHeight(kWallSplitHeight, false, whole, lower, &segments[key]);
        lower.name += "_lower";
        MeshData upper;
        clipMeshAtHeight(kWallSplitHeight, true, whole, upper, nullptr);
        upper.name += "_upper";
        // Each piece keeps only the vertices of its own faces: a batch takes every vertex.
        part = engine::compactVertices(lower);
        upperPieces.push_back(engine::compactVertices(upper));
    }
    for (MeshData& upper : upperPieces) parts.push_back(std::move(upper));
}

void appendWallCaps(const CutSegmentsByWall& segments, std::vector<MeshData>& parts) {
    for (const auto& [key, wallSegments] : segments) {
        MeshData cap;
        for (const Chain& chain : chainSegments(wallSegments)) {
            if (isClosedOutline(chain)) addCap(chain, cap);
        }
        if (cap.vertices.empty()) continue;
        cap.name = key + "_middle";
        cap.material = "wallTop";
        parts.push_back(std::move(cap));
    }
}

}  // namespace kv::viewer
