#pragma once

#include "render/programs/PrimitiveBinder.h"
#include "render/programs/ShaderProgram.h"
#include "render/programs/SurfaceUniforms.h"

namespace kv::viewer::rendering {

/// Draws the depth of a shadow map. Fragments whose material alpha is below 0.7 are dropped, so
/// transparent parts cast no shadow; the texture is consulted only for materials flagged
/// transparent. GL thread.
class ShadowShaderProgram : public ShaderProgram {
public:
    ShadowShaderProgram();

    /// Sends projection times view as one matrix.
    void setCamera(const std::shared_ptr<scenegraph::Camera>& camera) override;
    bool bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                       SharedBufferCache& buffers) override;
    void end() override { inputs_.disableAll(); }

private:
    const GLint modelMatrix_ = uniformLocation("uModelMatrix");
    const GLint cameraMatrix_ = uniformLocation("uCameraMatrix");
    TextureMatrixUniform textureMatrix_;
    CachedUniform<util::Vec4> materialColour_;
    CachedUniform<float> alphaCutoff_;
    CachedUniform<int> textureEnabled_;
    CachedUniform<int> texture_;
    VertexInputs inputs_;
    const gltf::Primitive* lastPrimitive_ = nullptr;
};

}  // namespace kv::viewer::rendering
