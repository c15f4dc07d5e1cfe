#pragma once

#include <memory>

#include "render/gl/FullScreenQuad.h"
#include "render/gl/Program.h"
#include "render/gl/Texture.h"

namespace kv::viewer::scenegraph {
class Camera;
}

namespace kv::viewer::rendering {

/// The full-screen shader that estimates how much each pixel is occluded by its neighbours, from
/// a target of camera-space normals and one of packed depth: twelve taps on a spiral around the
/// pixel, turned by a per-pixel angle, within a disk of `radius` metres. Writes grey, white where
/// nothing occludes. GL thread.
class SSAOPass {
public:
    /// Metres around a point in which the samples look for what occludes it.
    static constexpr float kRadius = 0.5f;
    /// Metres per metre of depth by which an occluder must stand out of the surface, so that a flat
    /// surface does not shade itself.
    static constexpr float kBias = 0.01f;
    /// Scale of the occlusion found: as it is.
    static constexpr float kIntensity = 1.0f;
    /// Handed to the shader, which declares it and leaves the occlusion as it is.
    static constexpr float kContrast = 1.0f;

    SSAOPass();

    void setInputs(const std::shared_ptr<gles20::Texture>& normal,
                   const std::shared_ptr<gles20::Texture>& depth);
    /// Draws the occlusion over the bound framebuffer's viewport of `width` x `height` pixels.
    void draw(const std::shared_ptr<scenegraph::Camera>& camera, float width, float height);

private:
    std::shared_ptr<gles20::Texture> normal_;
    std::shared_ptr<gles20::Texture> depth_;
    gles20::Program program_;
    GLint radius_ = -1;
    GLint bias_ = -1;
    GLint intensity_ = -1;
    GLint contrast_ = -1;
    GLint inverseProjection_ = -1;
    GLint fov_ = -1;
    GLint near_ = -1;
    GLint far_ = -1;
    GLint width_ = -1;
    GLint height_ = -1;
    GLint normalTexture_ = -1;
    GLint depthTexture_ = -1;
    GLint position_ = -1;
    GLint texCoord_ = -1;
    gles20::FullScreenQuad quad_;
};

}  // namespace kv::viewer::rendering
