#pragma once

#include <memory>

#include "foundation/BoundingBox.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/Texture.h"

namespace kv::viewer::scenegraph {
class Camera;
class Light;
}  // namespace kv::viewer::scenegraph

namespace kv::viewer::rendering {

class RenderQueue;
class ShadowShaderProgram;

/// One shadow map of a light: a depth texture in its own framebuffer, drawn through an orthographic
/// camera that looks along the light. The colour programs sample `depthTexture` through `camera`.
/// GL thread.
class ShadowMap {
public:
    /// Made with a current context; lowered, with a warning, to what the device can hold. Leaves
    /// the map's framebuffer bound.
    ShadowMap(const std::shared_ptr<scenegraph::Light>& light, int width, int height);
    ~ShadowMap();

    /// Draws the shadow casters of `queue` into the map, fitted to `scene` (a box in plan
    /// coordinates, turned half around the y axis into the world) and, with a `view` camera, to
    /// the first 5 units of its frustum. Leaves the map's framebuffer and viewport bound. Nothing
    /// happens once the light is gone.
    void render(const util::BoundingBox& scene, const std::shared_ptr<scenegraph::Camera>& view,
                const std::shared_ptr<RenderQueue>& queue);

    std::weak_ptr<scenegraph::Light> light;
    std::shared_ptr<scenegraph::Camera> camera;  ///< Not in any scene graph.
    std::shared_ptr<ShadowShaderProgram> program;
    std::unique_ptr<gles20::Framebuffer> framebuffer;
    std::shared_ptr<gles20::Texture> depthTexture;
    int width = 0;
    int height = 0;
};

}  // namespace kv::viewer::rendering
