/*
 * Reduces meshes to a flat list of triangles and measures volume, area, closure, facing and ray
 * hits on that list. trianglesOf is the way in for both mesh kinds, after which the measures no
 * longer depend on how the faces were stored. The area vector of a triangle and its meeting with a
 * ray are the two primitives beneath most of them. boxMesh builds a simple solid whose measures
 * are known in advance.
 */
#include "support/MeshMeasures.h"

#include <algorithm>
#include <cmath>

namespace kv::test {
namespace {

util::Vec3 areaVector(const Triangle& t) {
    // The length is the area and the direction follows the winding: (0,0,0), (1,0,0), (0,1,0)
    // gives (0, 0, 0.5).
    return util::cross(t.b - t.a, t.c - t.a) * 0.5f;
}

/// The ray parameter at which the ray meets the triangle, or a negative number.
double rayHit(const Triangle& t, const util::Vec3& origin, const util::Vec3& direction) {
    // Moeller and Trumbore, in double precision.
    const double e1[3] = {t.b.x - t.a.x, t.b.y - t.a.y, t.b.z - t.a.z};
    const double e2[3] = {t.c.x - t.a.x, t.c.y - t.a.y, t.c.z - t.a.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                         d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // Near zero the ray runs parallel to the plane or the triangle has hardly any area, and the
    // divisions below would blow up.
    if (std::abs(det) < 1e-14) return -1;
    const double s[3] = {origin.x - t.a.x, origin.y - t.a.y, origin.z - t.a.z};
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
    // u and v are the weights of corners b and c at the meeting point. The bounds include the
    // edges, so a ray through a shared edge can meet both triangles.
    if (u < 0 || u > 1) return -1;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                         s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    if (v < 0 || u + v > 1) return -1;
    // Measured in lengths of `direction`, and negative when the triangle lies behind the origin.
    // Callers drop negative values, so that case and the -1 of a miss need no telling apart.
    return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
}

}  // namespace

std::vector<Triangle> trianglesOf(const engine::CsgMesh& mesh) {
    std::vector<Triangle> result;
    // Written as i + 2 < size, because size - 2 would wrap around for an empty list. One or two
    // leftover indices are ignored.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto& a = mesh.vertices[mesh.indices[i]];
        const auto& b = mesh.vertices[mesh.indices[i + 1]];
        const auto& c = mesh.vertices[mesh.indices[i + 2]];
        // The averaged normal is not brought back to unit length, as only its direction matters to
        // misfacedCount. The slot is that of the first corner.
        result.push_back({a.position, b.position, c.position,
                          (a.normal + b.normal + c.normal) * (1.0f / 3), a.slot});
    }
    return result;
}

std::vector<Triangle> trianglesOf(const engine::MeshData& mesh) {
    std::vector<Triangle> result;
    for (const auto& face : mesh.faces) {
        // Fans the face out from its first corner: corners 0 1 2 3 give 0 1 2 and 0 2 3. This
        // suits convex faces, and one with fewer than three corners yields nothing.
        for (size_t k = 2; k < face.size(); ++k) {
            const auto& a = mesh.vertices[face[0]];
            const auto& b = mesh.vertices[face[k - 1]];
            const auto& c = mesh.vertices[face[k]];
            result.push_back({a.position, b.position, c.position,
                              (a.normal + b.normal + c.normal) * (1.0f / 3), a.slot});
        }
    }
    return result;
}

std::vector<Triangle> trianglesOf(const std::vector<engine::MeshData>& meshes) {
    std::vector<Triangle> result;
    for (const auto& mesh : meshes) {
        const auto part = trianglesOf(mesh);
        result.insert(result.end(), part.begin(), part.end());
    }
    return result;
}

double volumeOf(const std::vector<Triangle>& triangles) {
    if (triangles.empty()) return 0;
    // About a point of the surface and in double precision, so that far from the origin the
    // products do not swamp the volume.
    const util::Vec3 o = triangles.front().a;
    double sum = 0;
    for (const auto& t : triangles) {
        const double a[3] = {double(t.a.x) - o.x, double(t.a.y) - o.y, double(t.a.z) - o.z};
        const double b[3] = {double(t.b.x) - o.x, double(t.b.y) - o.y, double(t.b.z) - o.z};
        const double c[3] = {double(t.c.x) - o.x, double(t.c.y) - o.y, double(t.c.z) - o.z};
        // The triple product a · (b × c) is six times the signed volume of the tetrahedron between
        // o and the triangle, hence the division at the end.
        sum += a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
               a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return sum / 6;
}

double areaOf(const std::vector<Triangle>& triangles) {
    double sum = 0;
    for (const auto& t : triangles) sum += util::length(areaVector(t));
    return sum;
}

double openness(const std::vector<Triangle>& triangles) {
    double x = 0, y = 0, z = 0;
    for (const auto& t : triangles) {
        const util::Vec3 n = areaVector(t);
        // Signed components cancel between opposite faces. A unit cube sums to zero, and without
        // one of its faces to a length of 1.
        x += n.x;
        y += n.y;
        z += n.z;
    }
    return std::sqrt(x * x + y * y + z * z);
}

int misfacedCount(const std::vector<Triangle>& triangles) {
    int count = 0;
    for (const auto& t : triangles) {
        // A sliver narrower than a tenth of a millimetre faces nowhere visible, and far from the
        // origin floats cannot tell which way it winds.
        const util::Vec3 n = areaVector(t);
        const float longest =
            std::sqrt(std::max({util::lengthSquared(t.b - t.a), util::lengthSquared(t.c - t.b),
                                util::lengthSquared(t.a - t.c)}));
        // Twice the area is the longest side times the height over it, so this compares the height
        // with 0.1 mm without dividing. With a side of 2 m, a doubled area below 0.0002 is
        // skipped.
        if (2 * util::length(n) < 1e-4f * longest) continue;
        // A shading normal at right angles to the face, or of zero length, counts as misfaced too.
        if (util::dot(n, t.shading) <= 0) ++count;
    }
    return count;
}

int windingAt(const std::vector<Triangle>& triangles, const util::Vec3& point) {
    // A direction that no face of a designed home lies along.
    const util::Vec3 direction = util::normalize(util::Vec3(0.5377f, 0.1833f, 0.8227f));
    int winding = 0;
    for (const auto& t : triangles) {
        if (rayHit(t, point, direction) <= 0) continue;
        // Leaving through an outward face adds 1 and entering takes 1 away. From inside a box the
        // ray only leaves, giving 1; from outside it enters and leaves, giving 0.
        winding += util::dot(areaVector(t), direction) > 0 ? 1 : -1;
    }
    return winding;
}

int hitsAlong(const std::vector<Triangle>& triangles, const util::Vec3& from,
              const util::Vec3& to) {
    int hits = 0;
    for (const auto& t : triangles) {
        // The direction is left unnormalised so that the parameter is 0 at `from` and 1 at `to`;
        // hits at both ends count.
        const double s = rayHit(t, from, to - from);
        if (s >= 0 && s <= 1) ++hits;
    }
    return hits;
}

std::vector<Triangle> withSlot(const std::vector<Triangle>& triangles, float slot) {
    std::vector<Triangle> result;
    for (const auto& t : triangles) {
        // Compared exactly, so `slot` must be the very value that the vertices were given.
        if (t.slot == slot) result.push_back(t);
    }
    return result;
}

std::vector<engine::MeshData> partsOf(const std::vector<engine::MeshData>& meshes,
                                      const std::string& prefix) {
    std::vector<engine::MeshData> parts;
    for (const auto& mesh : meshes) {
        // With position 0, rfind tests only the start of the name. An empty prefix keeps every
        // mesh.
        if (mesh.name.rfind(prefix, 0) == 0) parts.push_back(mesh);
    }
    return parts;
}

engine::CsgMesh boxMesh(const util::Vec3& lo, const util::Vec3& hi, float slot) {
    engine::CsgMesh mesh;
    const auto corner = [&](int bits) {
        // Bit 1 picks x, bit 2 picks y and bit 4 picks z: corner 5 is (hi.x, lo.y, hi.z). Faces
        // point outward only if `lo` is below `hi` on each axis.
        return util::Vec3(bits & 1 ? hi.x : lo.x, bits & 2 ? hi.y : lo.y, bits & 4 ? hi.z : lo.z);
    };
    // Each face as four corners, counter-clockwise seen from outside, with its normal.
    const struct {
        int corners[4];
        util::Vec3 normal;
    } faces[] = {{{0, 4, 6, 2}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}},  {{0, 1, 5, 4}, {0, -1, 0}},
                 {{2, 6, 7, 3}, {0, 1, 0}},  {{0, 2, 3, 1}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}}};
    for (const auto& face : faces) {
        const auto base = static_cast<uint32_t>(mesh.vertices.size());
        for (int c : face.corners) {
            const util::Vec3 p = corner(c);
            // Faces share no vertices, since each corner needs a different normal on each of its
            // three faces. That makes 24 vertices and 36 indices.
            mesh.vertices.push_back({p, face.normal, p.x, p.y, slot});
        }
        mesh.indices.insert(mesh.indices.end(),
                            {base, base + 1, base + 2, base + 2, base + 3, base});
    }
    return mesh;
}

}  // namespace kv::test
