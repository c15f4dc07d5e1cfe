#pragma once

#include <memory>

#include "foundation/Vec.h"
#include "render/programs/PrimitiveBinder.h"

namespace kv::viewer::scenegraph {
class Light;
}

namespace kv::viewer::rendering {

/// What every program that draws the scene's surfaces sends before a draw call: the camera and
/// model matrices, the cut height and the vertex attributes. A run of entries that share one
/// primitive binds its attributes once. GL thread, with the program current.
class SurfaceUniforms {
public:
    /// What `bind` did with an entry's primitive.
    enum class Bound {
        /// Nothing to draw: the primitive has no positions.
        Nothing,
        /// It was the primitive bound last, whose material state is in place too.
        Again,
        /// Its attributes are bound now; its material state is still to be sent.
        Anew,
    };

    /// Looks up "uCameraProjection", "uCameraMatrix", "uModelMatrix", "uCutSection",
    /// "uAlphaCutoff" and the vertex inputs after a link.
    void reset(const gles20::Program& program);
    /// Sends the camera's matrices and forgets the primitive bound last.
    void setCamera(const scenegraph::Camera& camera);
    /// Sends the entry's cut height and model matrix, then binds its primitive's attributes and
    /// its material's alpha cutoff unless they are bound already.
    Bound bind(RenderEntry& entry, SharedBufferCache& buffers);
    void end() { inputs_.disableAll(); }

private:
    VertexInputs inputs_;
    const gltf::Primitive* lastPrimitive_ = nullptr;
    GLint cameraProjection_ = -1;
    GLint cameraMatrix_ = -1;
    GLint modelMatrix_ = -1;
    CachedUniform<float> cutSection_;
    CachedUniform<float> alphaCutoff_;
};

/// "uViewport": x, y, width and height in pixels. The value outlives a link, which sends it again.
/// GL thread, with the program current.
class ViewportUniform {
public:
    void reset(const gles20::Program& program);
    void set(int x, int y, int width, int height);

private:
    void send() const;

    GLint location_ = -1;
    util::Vec4 value_;
};

/// "uTextureMatrix": the transform of the texture link that a primitive is drawn with, times its
/// node's texture matrix. GL thread, with the program current.
class TextureMatrixUniform {
public:
    void reset(const gles20::Program& program);
    void send(const gltf::TextureLink& link, const scenegraph::Node& node) const;

private:
    GLint location_ = -1;
};

/// "uAmbientEnabled" and "uAmbientMap", the ambient occlusion picture of the frame.
class AmbientOcclusionUniforms {
public:
    void reset(const gles20::Program& program);
    /// Binds `map` on `unit`, which stays the active unit, or switches ambient occlusion off when
    /// there is no map.
    void send(const std::shared_ptr<gles20::Texture>& map, int unit) const;

private:
    GLint enabled_ = -1;
    GLint map_ = -1;
};

/// "uLightColor_N" and "uLightPosition_N" of light `index`: its colour, and where it stands in
/// view space. GL thread, with the program current.
class LightUniforms {
public:
    void reset(const gles20::Program& program, int index);
    void sendColour(const scenegraph::Light& light) const;
    /// `view` is the camera's view matrix.
    void sendPosition(const scenegraph::Light& light, const util::Mat4& view) const;

private:
    GLint colour_ = -1;
    GLint position_ = -1;
};

/// The two shadow maps of light `index`: "uShadowMap_N" with "uLightMatrix_N" for the view's
/// shadows and "uGlobalShadowMap_N" with "uGlobalLightMatrix_N" for the whole scene's.
class ShadowMapUniforms {
public:
    void reset(const gles20::Program& program, int index);
    /// Binds the view's map on `unit` and the scene's on `unit + 1`, which stays the active unit.
    /// The light must have both maps.
    void send(const scenegraph::Light& light, int unit) const;

private:
    GLint viewMap_ = -1;
    GLint viewMatrix_ = -1;
    GLint sceneMap_ = -1;
    GLint sceneMatrix_ = -1;
};

}  // namespace kv::viewer::rendering
