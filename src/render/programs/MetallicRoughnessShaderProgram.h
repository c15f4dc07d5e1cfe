#pragma once

#include <memory>
#include <vector>

#include "foundation/Vec.h"
#include "render/programs/PrimitiveBinder.h"
#include "render/programs/ShaderProgram.h"
#include "render/programs/SurfaceUniforms.h"

namespace kv::viewer::scenegraph {
class Light;
}

namespace kv::viewer::rendering {

/// Physically based shading of the glTF metallic-roughness material: base colour, metallic-
/// roughness and normal textures, one directional light (the first of the list) with its shadow
/// maps, ambient occlusion and an optional environment map. The GLSL is rebuilt when the shadows,
/// the environment map or its kind change. A material without a metallic-roughness block is given
/// one made from its common record, which it keeps. GL thread.
class MetallicRoughnessShaderProgram : public ShaderProgram {
public:
    // Texture units.
    static constexpr int kBaseColourUnit = 0;
    static constexpr int kNormalUnit = 1;
    static constexpr int kMetallicRoughnessUnit = 2;
    static constexpr int kAmbientUnit = 3;
    static constexpr int kShadowUnit = 4;
    static constexpr int kSceneShadowUnit = kShadowUnit + 1;
    static constexpr int kEnvironmentUnit = 6;

    MetallicRoughnessShaderProgram();

    void setViewport(int x, int y, int width, int height);
    /// The ambient colour is not used. `environment` is a GL texture name, 0 for none; an
    /// equirectangular one is a 2D texture, any other a cube map.
    void setLights(const std::shared_ptr<scenegraph::Camera>& camera, const util::Vec3& ambient,
                   const std::vector<std::shared_ptr<scenegraph::Light>>& lights,
                   const std::shared_ptr<gles20::Texture>& ambientOcclusion, GLuint environment,
                   bool equirectangular);

    void setCamera(const std::shared_ptr<scenegraph::Camera>& camera) override;
    bool bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                       SharedBufferCache& buffers) override;
    void end() override { surface_.end(); }

    bool hasShadowCode() const { return shadows_; }
    bool hasEnvironmentCode() const { return environment_; }

private:
    void generateSources();
    void lookUpLocations();

    bool shadows_ = false;
    bool shadowsAllowed_ = true;
    bool environment_ = false;
    bool equirectangular_ = false;
    SurfaceUniforms surface_;
    ViewportUniform viewport_;
    AmbientOcclusionUniforms ambientOcclusion_;
    ShadowMapUniforms shadowMaps_;

    TextureMatrixUniform textureMatrix_;
    GLint environmentMap_ = -1;
    LightUniforms light_;
    CachedUniform<float> metallicFactor_;
    CachedUniform<float> roughnessFactor_;
    CachedUniform<float> transparency_;
    CachedUniform<util::Vec4> materialColour_;
    CachedUniform<int> texture_;
    CachedUniform<int> textureEnabled_;
    CachedUniform<int> metallicRoughnessTexture_;
    CachedUniform<int> metallicRoughnessTextureEnabled_;
    CachedUniform<int> normalTexture_;
    CachedUniform<int> normalTextureEnabled_;
};

}  // namespace kv::viewer::rendering
