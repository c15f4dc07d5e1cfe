#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "models/gltf/GlTF.h"
#include "render/gl/Buffer.h"
#include "render/gl/Texture.h"

namespace kv::viewer::scenegraph {
class Node;
}

namespace kv::viewer::rendering {

// GL objects by the glTF object they were made from, keyed by address. An owning cache keeps its
// GL objects alive; a shared one only lets other entries find them while some entry holds them.
using BufferCache = std::map<std::shared_ptr<gltf::BufferView>, std::shared_ptr<gles20::Buffer>>;
using SharedBufferCache =
    std::map<std::shared_ptr<gltf::BufferView>, std::weak_ptr<gles20::Buffer>>;
using TextureCache = std::map<std::shared_ptr<gltf::Texture>, std::shared_ptr<gles20::Texture>>;
using SharedTextureCache = std::map<std::shared_ptr<gltf::Texture>, std::weak_ptr<gles20::Texture>>;

/// One drawable glTF primitive of a node, with the GL objects it draws with. Copies share the GL
/// objects. It keeps its node and mesh alive; its GL objects die with the last entry holding them,
/// on the GL thread.
struct RenderEntry {
    std::shared_ptr<scenegraph::Node> node;
    std::shared_ptr<gltf::Mesh> mesh;
    int primitiveIndex = 0;
    TextureCache textureCache;
    BufferCache bufferCache;
    /// Which filing of its node made the entry; the queue drops entries of an earlier one.
    uint64_t filing = 0;
    /// The place of the entry in the order of filing, over the whole queue.
    uint64_t sequence = 0;
    /// Its textures are made, or the frame's upload budget has room for them; until then the
    /// entry is not drawn. Cleared with the caches.
    bool uploaded = false;

    /// The primitive, or null when the mesh no longer has it.
    const gltf::Primitive* primitive() const {
        const auto index = static_cast<size_t>(primitiveIndex);
        return mesh && index < mesh->primitives.size() ? &mesh->primitives[index] : nullptr;
    }

    /// The material the primitive is drawn with: its own, or the default material of glTF for a
    /// primitive that has none. Call only while `primitive` is not null.
    const std::shared_ptr<gltf::Material>& material() const;
};

/// The material of glTF for primitives without one: white, metallic 1 and roughness 1, a plain
/// white surface to the Phong-style programs. One object for the process, never changed.
const std::shared_ptr<gltf::Material>& defaultDrawMaterial();

}  // namespace kv::viewer::rendering
