/*
 * Finds where segments meet boxes, glTF primitives and render meshes by breaking each shape into
 * triangles for one shared test, `rayTriangle`. The box, primitive and render mesh queries each
 * feed a `NearestHit` in whatever order the triangles come and then ask it to report, so only the
 * smallest parameter survives; the glTF mesh query merges the reports of its primitives.
 * `PrimitiveTriangles` stands in between for glTF data and turns plain or indexed vertices into
 * positions. No state outlives a call. The 2D line intersection stands apart and uses cross
 * products alone.
 */
#include "scene/RayTests.h"

#include <cfloat>
#include <cmath>

#include "models/gltf/AccessorData.h"
#include "models/rendering/Mesh.h"

namespace kv::viewer::scenegraph {
namespace {

using util::Vec2;
using util::Vec3;

/// Below this a determinant counts as zero and a parameter as the segment's start.
constexpr float kEpsilon = 1e-6f;

/// Möller and Trumbore's test: the parameter along p0 + t (p1 - p0), without limits on t.
bool rayTriangle(const Vec3& p0, const Vec3& dir, const Vec3& k0, const Vec3& k1, const Vec3& k2,
                 float& t) {
    // For example, p0 = (0.25, 0.25, 1) and dir = (0, 0, -2) against (0, 0, 0), (1, 0, 0), (0, 1,
    // 0) give det = 2, u = v = 0.25 and t = 0.5, the point at z = 0.
    const Vec3 e1 = k1 - k0;
    const Vec3 e2 = k2 - k0;
    const Vec3 pv = util::cross(dir, e2);
    const float det = util::dot(e1, pv);
    // The sign of det depends on which side of the triangle is seen. Both signs pass, so nothing
    // is culled and callers need not care about winding.
    if (det > -kEpsilon && det < kEpsilon) return false;
    const Vec3 tv = p0 - k0;
    const float u = util::dot(tv, pv) / det;
    if (u < 0 || u > 1) return false;
    const Vec3 qv = util::cross(tv, e1);
    const float v = util::dot(dir, qv) / det;
    if (v < 0 || u + v > 1) return false;
    t = util::dot(e2, qv) / det;
    return t > kEpsilon;
}

/// Collects the nearest hit of one segment with triangles.
class NearestHit {
public:
    NearestHit(const Vec3& p0, const Vec3& p1) : start_(p0), dir_(p1 - p0) {}

    void triangle(const Vec3& k0, const Vec3& k1, const Vec3& k2) {
        float t;
        // `t` is set only when the test succeeds, so it must stay the first operand. A hit exactly
        // at p1 (t = 1) does not count.
        if (rayTriangle(start_, dir_, k0, k1, k2, t) && t < 1 && t < nearest_) nearest_ = t;
    }

    bool report(float* t) const {
        if (t) *t = nearest_;
        return nearest_ < FLT_MAX;
    }

private:
    Vec3 start_;
    Vec3 dir_;
    float nearest_ = FLT_MAX;
};

// Signed and float component types are refused, since `position` treats an index as an unsigned
// number.
bool isUnsignedIndexType(int componentType) {
    return componentType == gltf::kUnsignedByte || componentType == gltf::kUnsignedShort ||
           componentType == gltf::kUnsignedInt;
}

/// The triangles of a primitive, by vertex number, handed on as positions.
class PrimitiveTriangles {
public:
    // Each case that cannot be drawn leaves `vertexCount_` at 0, which makes `forEach` visit
    // nothing. With indices the count is that of the indices, not of the positions.
    explicit PrimitiveTriangles(const gltf::Primitive& primitive) : mode_(primitive.mode) {
        const auto found = primitive.attributes.find("POSITION");
        if (found == primitive.attributes.end() || !found->second) return;
        positions_ = gltf::AccessorData(*found->second);
        if (!primitive.indices) {
            vertexCount_ = positions_.count();
            return;
        }
        indices_ = gltf::AccessorData(*primitive.indices);
        indexed_ = true;
        if (isUnsignedIndexType(indices_.componentType())) vertexCount_ = indices_.count();
    }

    template <class Visit>
    void forEach(Visit&& visit) const {
        if (vertexCount_ < 3) return;
        if (mode_ == gltf::kTriangles) {
            // Leftover vertices are dropped: 7 give the triangles 0-1-2 and 3-4-5.
            for (int m = 0; m + 2 < vertexCount_; m += 3) triangle(m, m + 1, m + 2, visit);
        } else if (mode_ == gltf::kTriangleStrip) {
            // Each vertex after the second closes a triangle, so 5 give three. The swapped winding
            // of every other one is left as it is, because the triangle test accepts both sides.
            for (int c = 0; c + 2 < vertexCount_; ++c) triangle(c, c + 1, c + 2, visit);
        }
    }

private:
    template <class Visit>
    void triangle(int i0, int i1, int i2, Visit& visit) const {
        Vec3 k0, k1, k2;
        if (position(i0, k0) && position(i1, k1) && position(i2, k2)) visit(k0, k1, k2);
    }

    bool position(int vertex, Vec3& p) const {
        const uint32_t j = indexed_ ? indices_.index(vertex) : static_cast<uint32_t>(vertex);
        // Compared unsigned: as an int, an index of 4294967295 would become -1 and pass the check.
        if (j >= static_cast<uint32_t>(positions_.count())) return false;
        p = positions_.position(static_cast<int>(j));
        return true;
    }

    int mode_;
    gltf::AccessorData positions_;
    gltf::AccessorData indices_;
    bool indexed_ = false;
    int vertexCount_ = 0;
};

}  // namespace

bool intersectRayTriangle(const Vec3& p0, const Vec3& p1, const Vec3& k0, const Vec3& k1,
                          const Vec3& k2, float* t) {
    // `rayTriangle` writes its parameter even when the hit lies behind p0 and it returns false.
    // The local keeps such a value away from the caller.
    float found;
    if (!rayTriangle(p0, p1 - p0, k0, k1, k2, found)) return false;
    if (t) *t = found;
    return true;
}

bool intersectRayBox(const Vec3& p0, const Vec3& p1, const util::BoundingBox& box, float* t) {
    // Corner i takes max for x, y and z where bits 0, 1 and 2 of i are set.
    const auto corner = [&box](int i) {
        return Vec3((i & 1 ? box.max : box.min).x, (i & 2 ? box.max : box.min).y,
                    (i & 4 ? box.max : box.min).z);
    };
    // Each face by its four corners in order around it.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    NearestHit hit(p0, p1);
    // Each face is split along the diagonal from its first to its third corner. A segment that
    // starts inside the box reports the face through which it leaves; one that lies wholly inside
    // reports none.
    for (const auto& face : kFaces) {
        hit.triangle(corner(face[0]), corner(face[1]), corner(face[2]));
        hit.triangle(corner(face[0]), corner(face[2]), corner(face[3]));
    }
    return hit.report(t);
}

bool intersectRayPrimitive(const Vec3& p0, const Vec3& p1, const gltf::Primitive& primitive,
                           float* t) {
    NearestHit hit(p0, p1);
    // The temporary lives until the end of this statement, and `forEach` calls the lambda only
    // within it, so the reference to `hit` holds.
    PrimitiveTriangles(primitive).forEach(
        [&hit](const Vec3& k0, const Vec3& k1, const Vec3& k2) { hit.triangle(k0, k1, k2); });
    return hit.report(t);
}

bool intersectRayMesh(const Vec3& p0, const Vec3& p1, const std::shared_ptr<gltf::Mesh>& mesh,
                      float* t) {
    float nearest = FLT_MAX;
    if (mesh) {
        for (const auto& primitive : mesh->primitives) {
            float found;
            // `found` is also set on a miss, to FLT_MAX.
            if (intersectRayPrimitive(p0, p1, primitive, &found) && found < nearest) {
                nearest = found;
            }
        }
    }
    if (t) *t = nearest;
    return nearest < FLT_MAX;
}

bool intersectRayRenderMesh(const Vec3& p0, const Vec3& p1,
                            const std::shared_ptr<rendering::Mesh>& mesh, float* t) {
    NearestHit hit(p0, p1);
    const int stride = mesh ? mesh->floatsPerVertex() : 0;
    const int offset = mesh ? mesh->positionOffset() : -1;
    // The three floats of a position must fit within one vertex: with a stride of 8, an offset of
    // 5 passes and 6 does not.
    if (mesh && mesh->mode() == gltf::kTriangles && offset >= 0 && offset + 3 <= stride) {
        const float* data = mesh->vertices().data();
        const auto position = [&](int j) {
            // Widened before the multiplication, so that a large mesh does not overflow int. With
            // stride 8 and offset 3, vertex 2 starts at float 19.
            const float* p = data + static_cast<size_t>(j) * stride + offset;
            return Vec3(p[0], p[1], p[2]);
        };
        for (int m = 0; m + 2 < mesh->vertexCount(); m += 3) {
            hit.triangle(position(m), position(m + 1), position(m + 2));
        }
    }
    return hit.report(t);
}

// Solves by determinants. The diagonals (0, 0)-(2, 2) and (0, 2)-(2, 0) give den = -8, ca = 0 and
// cb = -4, so the point is (1, 1).
bool intersectLines2D(const Vec2& a0, const Vec2& a1, const Vec2& b0, const Vec2& b1, Vec2* point) {
    const Vec2 a = {a0.x - a1.x, a0.y - a1.y};
    const Vec2 b = {b0.x - b1.x, b0.y - b1.y};
    const float den = util::cross(a, b);
    if (std::abs(den) < 1e-5f) return false;
    const float ca = util::cross(a0, a1);
    const float cb = util::cross(b0, b1);
    if (point) *point = {(ca * b.x - a.x * cb) / den, (ca * b.y - a.y * cb) / den};
    return true;
}

}  // namespace kv::viewer::scenegraph
