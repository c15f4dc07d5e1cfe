#pragma once

#include "render/programs/InspectionShaderProgram.h"

namespace kv::viewer::rendering {

/// Packed depth into one colour target.
class DepthShaderProgram : public InspectionShaderProgram {
public:
    DepthShaderProgram();
    bool bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                       SharedBufferCache& buffers) override;
};

}  // namespace kv::viewer::rendering
