#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "foundation/Vec.h"

namespace kv::gltf {
struct GlTF;
struct Node;
}  // namespace kv::gltf

namespace kv::viewer {

namespace scenegraph {
class Camera;
class CameraController;
class Light;
class Node;
class Scenegraph;
}  // namespace scenegraph

namespace rendering {
class GradientBackground;
class ModelShaderProgram;
class RenderQueue;
}  // namespace rendering

/// A small renderer for one glTF document on its own: the model, a camera, and a sun that casts
/// shadows onto it, drawn with the Model program over a gradient background. It follows the
/// surface life cycle of the floor-plan renderer in a reduced form.
///
/// GL thread: every operation, and the constructor too.
class ModelRenderer {
public:
    using Clock = std::chrono::steady_clock;

    /// Makes the scene graph with the camera, the empty model node "glTF" and the sun. No GL call.
    ModelRenderer();
    ~ModelRenderer();
    ModelRenderer(const ModelRenderer&) = delete;
    ModelRenderer& operator=(const ModelRenderer&) = delete;

    void onSurfaceCreated();
    void onSurfaceChanged(int width, int height);
    void onSurfaceDestroyed();
    /// One frame on the default framebuffer; nothing without a live surface of positive size.
    void render();

    /// Stops from the bottom (or left) edge to the top (or right) edge.
    void setBackgroundGradient(const std::vector<util::Vec4>& colours, bool horizontal);
    /// An empty pointer removes the controller. The camera's projection is not copied into it.
    void setCameraController(std::shared_ptr<scenegraph::CameraController> controller);
    /// Replaces the model; a document without a scene leaves the model node empty.
    void setModel(const std::shared_ptr<gltf::GlTF>& model);
    /// Hangs a node showing `content`, and through it its descendants, under `parent`.
    void buildNode(const std::shared_ptr<scenegraph::Node>& parent,
                   const std::shared_ptr<gltf::Node>& content);

    int width() const { return width_; }  ///< Surface size in pixels.
    int height() const { return height_; }
    const std::shared_ptr<scenegraph::Node>& modelNode() const { return modelNode_; }
    const std::shared_ptr<scenegraph::Scenegraph>& scenegraph() const { return scenegraph_; }
    const std::shared_ptr<scenegraph::Camera>& camera() const { return camera_; }
    /// The sun.
    const std::vector<std::shared_ptr<scenegraph::Light>>& lights() const { return lights_; }
    Clock::time_point frameTime() const { return frameTime_; }  ///< Of the last frame.
    const std::shared_ptr<rendering::RenderQueue>& renderQueue() const { return renderQueue_; }

private:
    void releaseContextObjects();

    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<scenegraph::Node> modelNode_;
    std::shared_ptr<scenegraph::Scenegraph> scenegraph_;
    std::shared_ptr<scenegraph::Camera> camera_;
    std::shared_ptr<scenegraph::CameraController> cameraController_;
    std::vector<std::shared_ptr<scenegraph::Light>> lights_;
    util::Vec4 ambientColor_{0.85f, 0.85f, 0.85f, 1.0f};
    Clock::time_point startTime_;
    Clock::time_point frameTime_;
    std::shared_ptr<rendering::RenderQueue> renderQueue_;
    std::shared_ptr<rendering::ModelShaderProgram> modelProgram_;
    std::vector<util::Vec4> backgroundColors_{{1.0f, 1.0f, 1.0f, 1.0f}};
    bool backgroundHorizontal_ = false;
    std::unique_ptr<rendering::GradientBackground> gradientBackground_;

    /// True from `onSurfaceCreated` to `onSurfaceDestroyed`.
    bool surfaceLive_ = false;
};

}  // namespace kv::viewer
