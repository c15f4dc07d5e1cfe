/*
 * Extends the shared inspection state with two factors and an optional map, which `bindPrimitive`
 * sends after the base class has bound the primitive.
 */
#pragma once

#include "render/programs/InspectionShaderProgram.h"

namespace kv::viewer::rendering {

/// Roughness in green and metallic in blue (render style 2).
class MetallicRoughnessFactorShaderProgram : public InspectionShaderProgram {
public:
    MetallicRoughnessFactorShaderProgram();
    bool bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                       SharedBufferCache& buffers) override;

private:
    CachedUniform<float> metallicFactor_;
    CachedUniform<float> roughnessFactor_;
    CachedUniform<int> mapEnabled_;
    // The sampler's unit, 1 once a map has been bound.
    CachedUniform<int> map_;
};

}  // namespace kv::viewer::rendering
