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

/// The default look: Blinn-Phong shading of the common material with any number of lights, taken
/// as directional, each optionally with its two shadow maps; ambient occlusion, the cut section,
/// transparency and the diffuse texture's transform. The GLSL is made for the set of enabled lights
/// and their shadows, and rebuilt when that set changes. GL thread.
///
/// Per frame: `use`, `setViewport`, `setLights`, then the render queue draws with it.
class ModelShaderProgram : public ShaderProgram {
public:
    /// Texture units: the base colour 0, ambient occlusion 1, and from 2 on two per shadowing
    /// light (its view map, then its scene map).
    static constexpr int kAmbientUnit = 1;
    static constexpr int kFirstShadowUnit = 2;

    /// Draws with ambient light only until `setLights` gives it lights.
    ModelShaderProgram();

    void setViewport(int x, int y, int width, int height);
    /// `ambientOcclusion` may be empty. A light that casts shadows must have both shadow maps.
    void setLights(const std::shared_ptr<scenegraph::Camera>& camera, const util::Vec3& ambient,
                   const std::vector<std::shared_ptr<scenegraph::Light>>& lights,
                   const std::shared_ptr<gles20::Texture>& ambientOcclusion);

    void setCamera(const std::shared_ptr<scenegraph::Camera>& camera) override;
    bool bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                       SharedBufferCache& buffers) override;
    void end() override { surface_.end(); }

    /// Whether shadow code may be compiled in; cleared for good by a failed link with it.
    bool shadowsAllowed() const { return shadowsAllowed_; }

private:
    struct LightRecord {
        bool castsShadow = false;
        LightUniforms uniforms;
        ShadowMapUniforms shadowMaps;
    };

    void generateSources();
    void lookUpLocations();

    bool shadowsAllowed_ = true;
    std::vector<LightRecord> lights_;
    SurfaceUniforms surface_;
    ViewportUniform viewport_;
    AmbientOcclusionUniforms ambientOcclusion_;

    TextureMatrixUniform textureMatrix_;
    GLint ambientColour_ = -1;
    CachedUniform<util::Vec4> materialColour_;
    CachedUniform<util::Vec4> specularColour_;
    CachedUniform<float> shininess_;
    CachedUniform<float> transparency_;
    CachedUniform<int> shadowOnly_;
    CachedUniform<int> textureEnabled_;
    CachedUniform<int> texture_;
};

}  // namespace kv::viewer::rendering
