#include "geometry/MeshData.h"

#include <algorithm>
#include <unordered_map>

namespace kv::engine {
namespace {

bool isSound(const MeshVertex& vertex) {
    return util::isFinite(vertex.position) && util::isFinite(vertex.normal);
}

}  // namespace

MeshData dropInvalidFaces(const MeshData& mesh) {
    MeshData result{mesh.name, mesh.material, mesh.vertices, {}};
    result.faces.reserve(mesh.faces.size());
    for (const auto& face : mesh.faces) {
        const bool sound = std::all_of(face.begin(), face.end(),
                                       [&](int32_t i) { return isSound(mesh.vertices[i]); });
        if (sound) result.faces.push_back(face);
    }
    return result;
}

MeshData compactVertices(const MeshData& mesh) {
    MeshData result{mesh.name, mesh.material, {}, {}};
    result.faces.reserve(mesh.faces.size());
    std::unordered_map<int32_t, int32_t> renumbered;
    for (const auto& face : mesh.faces) {
        auto& copy = result.faces.emplace_back();
        copy.reserve(face.size());
        for (int32_t i : face) {
            const auto [entry, isNew] =
                renumbered.try_emplace(i, static_cast<int32_t>(result.vertices.size()));
            if (isNew) result.vertices.push_back(mesh.vertices[i]);
            copy.push_back(entry->second);
        }
    }
    return result;
}

}  // namespace kv::engine
