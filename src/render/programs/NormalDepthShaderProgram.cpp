/*
 * Binds each primitive for the normal and depth pass through the shared inspection code alone,
 * taking alpha from the texture only for transparent or cut-out materials.
 */
#include "render/programs/NormalDepthShaderProgram.h"

#include "models/gltf/Material.h"
#include "render/shaders/Shaders.h"

namespace kv::viewer::rendering {

NormalDepthShaderProgram::NormalDepthShaderProgram()
    : InspectionShaderProgram(shaders::kNormalDepthVert, shaders::kNormalDepthFrag,
                              AlphaSource::TransparentTextureAlpha) {}

bool NormalDepthShaderProgram::bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                                             SharedBufferCache& buffers) {
    bool same = false;
    // `same` is ignored, as this program has no uniforms of its own to skip.
    return bindShared(entry, textures, buffers, &same);
}

}  // namespace kv::viewer::rendering
