#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/BoundingBox.h"
#include "models/gltf/GlTF.h"
#include "models/rendering/Renderable.h"

namespace kv::gltf {

/// Decodes a model of the model service's MessagePack format into a document with one scene
/// ("defaultScene"), one node ("root") and one mesh of non-indexed triangle lists. Empty, with an
/// error line, when a material names a texture that the model lacks, when no geometry could be
/// decoded (bytes of another kind, or cut short), or when its objects would take more memory than
/// a glTF model may. When `bounds` is not null it is extended (not reset) by the bounds that the
/// model declares. Any thread.
std::shared_ptr<GlTF> readMessagePackModel(const std::vector<uint8_t>& bytes,
                                           util::BoundingBox* bounds);

/// The same model as self-contained renderables, one per geometry that has a material. Never
/// fails; textures that do not decode are left out.
std::vector<std::shared_ptr<viewer::rendering::Renderable>> readMessagePackRenderables(
    const std::vector<uint8_t>& bytes, util::BoundingBox* bounds);

}  // namespace kv::gltf
