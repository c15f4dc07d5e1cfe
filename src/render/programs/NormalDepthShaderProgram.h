#pragma once

#include "render/programs/InspectionShaderProgram.h"

namespace kv::viewer::rendering {

/// Normals into colour target 0 and packed 1 - depth into target 1, for the ambient-occlusion
/// pass. GLSL ES 3.00: made only on OpenGL ES 3.0 contexts.
class NormalDepthShaderProgram : public InspectionShaderProgram {
public:
    NormalDepthShaderProgram();
    bool bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                       SharedBufferCache& buffers) override;
};

}  // namespace kv::viewer::rendering
