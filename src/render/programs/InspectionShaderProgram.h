#pragma once

#include "render/programs/PrimitiveBinder.h"
#include "render/programs/ShaderProgram.h"

namespace kv::viewer::rendering {

/// The part that the fixed programs share, which show or record one property of the scene instead
/// of shading it: camera and model matrices, vertex inputs, and the material colour and
/// transparency by which their cut-outs leave holes. GL thread.
class InspectionShaderProgram : public ShaderProgram {
public:
    void setCamera(const std::shared_ptr<scenegraph::Camera>& camera) override;
    void end() override { inputs_.disableAll(); }

protected:
    /// How the material colour is found.
    enum class AlphaSource {
        /// The diffuse texture when there is one, else the diffuse colour.
        DiffuseTexture,
        /// Only the alpha, and only from the texture of materials flagged transparent.
        TransparentTextureAlpha,
    };

    /// Links the sources and looks up the shared locations.
    InspectionShaderProgram(const char* vertexSource, const char* fragmentSource,
                            AlphaSource alphaSource);

    /// The model matrix and cut value, then, unless the primitive is the one bound last, the
    /// attributes and the material colour. False without positions; `*same` tells whether the
    /// primitive was the last one, so that the rest is in place.
    bool bindShared(RenderEntry& entry, SharedTextureCache& textures, SharedBufferCache& buffers,
                    bool* same);

private:
    AlphaSource alphaSource_;
    VertexInputs inputs_;
    const gltf::Primitive* lastPrimitive_ = nullptr;
    GLint cameraProjection_ = -1;
    GLint cameraMatrix_ = -1;
    GLint modelMatrix_ = -1;
    CachedUniform<util::Vec4> materialColour_;
    CachedUniform<float> transparency_;
    CachedUniform<float> cutSection_;
    CachedUniform<int> textureEnabled_;
    CachedUniform<int> texture_;
};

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
    CachedUniform<int> map_;
};

/// Camera-space normals as colours, optionally with normal maps (render styles 4 and 5).
class NormalShaderProgram : public InspectionShaderProgram {
public:
    explicit NormalShaderProgram(bool useNormalMap);
    bool bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                       SharedBufferCache& buffers) override;
    bool usesNormalMap() const { return useNormalMap_; }

private:
    bool useNormalMap_;
    CachedUniform<int> normalTextureEnabled_;
    CachedUniform<int> normalTexture_;
};

/// Normals into colour target 0 and packed 1 - depth into target 1, for the ambient-occlusion
/// pass. GLSL ES 3.00: made only on OpenGL ES 3.0 contexts.
class NormalDepthShaderProgram : public InspectionShaderProgram {
public:
    NormalDepthShaderProgram();
    bool bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                       SharedBufferCache& buffers) override;
};

/// Packed depth into one colour target.
class DepthShaderProgram : public InspectionShaderProgram {
public:
    DepthShaderProgram();
    bool bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                       SharedBufferCache& buffers) override;
};

}  // namespace kv::viewer::rendering
