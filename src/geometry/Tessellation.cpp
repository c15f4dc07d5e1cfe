/*
 * Fills plan outlines with triangles through libtess2 and appends them to a mesh. Both entry
 * points check their points, load a new tessellator, run it and copy its result out while it is
 * still alive. Input that fails a check leaves the mesh untouched.
 */
#include "geometry/Tessellation.h"

#include <algorithm>
#include <cstddef>

#include "foundation/Geometry.h"
#include "geometry/Limits.h"

namespace kv::engine {

Tessellator makeTessellator() {
    return Tessellator(tessNewTess(nullptr));
}

bool isTessellable(const std::vector<util::Vec3>& outline) {
    return std::all_of(outline.begin(), outline.end(),
                       [](const util::Vec3& p) { return isUsable(p); });
}

void addTessContour(TESStesselator* tess, const std::vector<util::Vec3>& outline) {
    std::vector<float> packed;
    packed.reserve(outline.size() * 3);
    for (const auto& p : outline) packed.insert(packed.end(), {p.x, p.y, p.z});
    // The stride is in bytes, the count in points rather than floats.
    tessAddContour(tess, 3, packed.data(), 3 * sizeof(float), static_cast<int>(outline.size()));
}

void appendTessResult(TESStesselator* tess, MeshData& mesh, const util::Vec3& normal, bool flip,
                      float slot) {
    // Result indices start at 0 and are shifted past the vertices already present: after 10 of
    // them, {0, 1, 2} becomes {10, 11, 12}, or {10, 12, 11} flipped.
    const auto base = static_cast<int32_t>(mesh.vertices.size());
    const int vertexCount = tessGetVertexCount(tess);
    const TESSreal* coordinates = tessGetVertices(tess);
    for (int i = 0; i < vertexCount; ++i) {
        const float* p = coordinates + ptrdiff_t{3} * i;
        // Exchanging y and z mirrors the shape, so a triangle counter-clockwise in plan faces
        // down, to -y, unless flipped.
        mesh.vertices.push_back({{p[0], p[2], p[1]}, normal, p[0], p[1], slot});
    }
    const int elementCount = tessGetElementCount(tess);
    const TESSindex* elements = tessGetElements(tess);
    for (int i = 0; i < elementCount; ++i) {
        const TESSindex* e = elements + ptrdiff_t{3} * i;
        if (flip) {
            mesh.addTriangle(base + e[0], base + e[2], base + e[1]);
        } else {
            mesh.addTriangle(base + e[0], base + e[1], base + e[2]);
        }
    }
}

void tessellateOutline(const std::vector<util::Vec3>& outline, MeshData& mesh,
                       const util::Vec3& normal, bool flip, float slot) {
    if (outline.empty() || !isTessellable(outline)) return;
    const Tessellator tess = makeTessellator();
    if (!tess) return;
    addTessContour(tess.get(), outline);
    // Given no normal, the tessellator orients the plane to a positive total area, so the outline
    // may run either way round.
    tessTesselate(tess.get(), TESS_WINDING_POSITIVE, TESS_POLYGONS, 3, 3, nullptr);
    appendTessResult(tess.get(), mesh, normal, flip, slot);
}

void tessellateWithHole(const std::vector<util::Vec3>& outline, const std::vector<util::Vec3>& hole,
                        MeshData& mesh, const util::Vec3& normal, bool flip, float slot) {
    if (outline.empty() || !isTessellable(outline) || !isTessellable(hole)) return;
    const util::Vec3 projection = util::polygonNormal(outline);
    if (!util::isFinite(projection)) return;
    const Tessellator tess = makeTessellator();
    if (!tess) return;
    addTessContour(tess.get(), outline);
    addTessContour(tess.get(), hole);
    const TESSreal projectionNormal[3] = {projection.x, projection.y, projection.z};
    // The hole must run against the outline: the windings then add to 1 - 1 = 0 and the area stays
    // empty, while the same direction gives 2, which the positive rule fills.
    tessTesselate(tess.get(), TESS_WINDING_POSITIVE, TESS_POLYGONS, 3, 3, projectionNormal);
    appendTessResult(tess.get(), mesh, normal, flip, slot);
}

}  // namespace kv::engine
