/*
 * Picks the material for a draw, falling back to one shared default, so the result is not null.
 */
#include "render/RenderEntry.h"

#include "models/gltf/Material.h"

namespace kv::viewer::rendering {
namespace {

std::shared_ptr<gltf::Material> makeDefaultDrawMaterial() {
    auto material = std::make_shared<gltf::Material>();
    material->pbrMetallicRoughness.emplace();
    // The queue files no ordinary entry whose material lacks this record.
    gltf::KHRMaterialsCommon& common = material->khrMaterialsCommon.emplace();
    common.diffuse = {1, 1, 1, 1};
    return material;
}

}  // namespace

const std::shared_ptr<gltf::Material>& defaultDrawMaterial() {
    static const std::shared_ptr<gltf::Material> material = makeDefaultDrawMaterial();
    return material;
}

const std::shared_ptr<gltf::Material>& RenderEntry::material() const {
    // Dereferences `primitive()` unchecked and returns a reference into the mesh, valid only while
    // that primitive stays.
    const std::shared_ptr<gltf::Material>& own = primitive()->material;
    return own ? own : defaultDrawMaterial();
}

}  // namespace kv::viewer::rendering
