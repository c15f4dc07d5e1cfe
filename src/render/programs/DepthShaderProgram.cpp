/*
 * Pairs the plain vertex shader with the depth fragment shader, with the diffuse texture as alpha
 * source, and leaves binding a primitive to `bindShared`.
 */
#include "render/programs/DepthShaderProgram.h"

#include "models/gltf/Material.h"
#include "render/shaders/Shaders.h"

namespace kv::viewer::rendering {

DepthShaderProgram::DepthShaderProgram()
    : InspectionShaderProgram(shaders::kPlainVert, shaders::kDepthFrag,
                              AlphaSource::DiffuseTexture) {}

bool DepthShaderProgram::bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                                       SharedBufferCache& buffers) {
    // Receives an output that is not used here.
    bool same = false;
    return bindShared(entry, textures, buffers, &same);
}

}  // namespace kv::viewer::rendering
