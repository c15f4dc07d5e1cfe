#include "viewer/WallCut.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "foundation/Geometry.h"

namespace kv::viewer {

using engine::MeshData;
using engine::MeshVertex;
using util::Vec3;

namespace {

/// Segment ends closer than this (squared metres, about 3 cm) are joined into one outline.
constexpr float kJoinDistanceSquared = 0.001f;
/// Per axis: the outline's last point meets its first.
constexpr float kCloseTolerance = 0.0001f;
/// Fewer segments enclose nothing.
constexpr size_t kLeastCapSegments = 3;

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

/// The segment between the two crossings of a face with normal `n`, turned so that its left side
/// is the face's inside.
CutSegment orientedSegment(const Vec3& a, const Vec3& b, const Vec3& n) {
    const Vec3 d = b - a;
    const Vec3 q = util::normalize(Vec3(d.z, 0, -d.x));
    // A zero-length segment gives NaN here and keeps its order.
    if (util::dot(n, q) < 0) return {b, a};
    return {a, b};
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
        for (const auto& loop :
             engine::chainCutSegments(wallSegments, kJoinDistanceSquared, kCloseTolerance)) {
            if (loop.size() >= kLeastCapSegments && engine::isClosedLoop(loop, kCloseTolerance)) {
                engine::appendLoopCap(loop, cap);
            }
        }
        if (cap.vertices.empty()) continue;
        cap.name = key + "_middle";
        cap.material = "wallTop";
        parts.push_back(std::move(cap));
    }
}

}  // namespace kv::viewer
