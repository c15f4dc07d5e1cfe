#pragma once

#include "render/programs/InspectionShaderProgram.h"

namespace kv::viewer::rendering {

/// Camera-space normals as colours, optionally with normal maps (render styles 4 and 5).
class NormalShaderProgram : public InspectionShaderProgram {
public:
    explicit NormalShaderProgram(bool useNormalMap);
    bool bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                       SharedBufferCache& buffers) override;

private:
    bool useNormalMap_;
    CachedUniform<int> normalTextureEnabled_;
    CachedUniform<int> normalTexture_;
};

}  // namespace kv::viewer::rendering
