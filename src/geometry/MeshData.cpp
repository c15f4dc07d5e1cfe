/*
 * Copies meshes with something left out: faces that touch a non-finite vertex, or vertices that no
 * face uses. Dropping faces keeps the vertex list and so the indices; vertices orphaned by it go
 * only when the result is compacted afterwards.
 */
#include "geometry/MeshData.h"

#include <algorithm>

#include "foundation/Assert.h"

namespace kv::engine {

bool isSoundFace(const MeshData& mesh, const std::vector<int32_t>& face) {
    return std::all_of(face.begin(), face.end(), [&](int32_t i) {
        KV_ASSERT(i >= 0 && static_cast<size_t>(i) < mesh.vertices.size(), "a vertex of the mesh");
        const MeshVertex& v = mesh.vertices[static_cast<size_t>(i)];
        return util::isFinite(v.position) && util::isFinite(v.normal);
    });
}

MeshData dropInvalidFaces(const MeshData& mesh) {
    MeshData result{mesh.name, mesh.material, mesh.vertices, {}};
    result.faces.reserve(mesh.faces.size());
    for (const auto& face : mesh.faces) {
        if (isSoundFace(mesh, face)) result.faces.push_back(face);
    }
    return result;
}

MeshData compactVertices(const MeshData& mesh) {
    VertexCompactor compactor;
    return compactor.part(mesh.name, mesh.material, mesh.vertices, mesh.faces);
}

MeshData VertexCompactor::part(std::string name, std::string material,
                               const std::vector<MeshVertex>& vertices,
                               std::vector<std::vector<int32_t>> faces) {
    // The table grows but never shrinks. Its entries are all -1 here, because a call ends by
    // resetting those it set.
    if (renumbered_.size() < vertices.size()) renumbered_.resize(vertices.size(), -1);
    MeshData result{std::move(name), std::move(material), {}, std::move(faces)};
    size_t corners = 0;
    for (const auto& face : result.faces) corners += face.size();
    result.vertices.reserve(std::min(corners, vertices.size()));
    for (auto& face : result.faces) {
        for (int32_t& i : face) {
            KV_ASSERT(i >= 0 && static_cast<size_t>(i) < vertices.size(), "a vertex of the mesh");
            int32_t& entry = renumbered_[static_cast<size_t>(i)];
            // The first use of a vertex gives it the next free index: faces {5, 2, 7} and {7, 2,
            // 9} become {0, 1, 2} and {2, 1, 3}, over copies of vertices 5, 2, 7 and 9.
            if (entry < 0) {
                entry = static_cast<int32_t>(result.vertices.size());
                result.vertices.push_back(vertices[static_cast<size_t>(i)]);
                // Noted before i is overwritten with its new index.
                used_.push_back(i);
            }
            i = entry;
        }
    }
    // Only the entries this part touched are reset, so many small parts of one large vertex list
    // cost what they hold.
    for (int32_t i : used_) renumbered_[static_cast<size_t>(i)] = -1;
    used_.clear();
    return result;
}

}  // namespace kv::engine
