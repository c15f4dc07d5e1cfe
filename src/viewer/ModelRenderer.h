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

    int width = 0;  ///< Surface size in pixels.
    int height = 0;
    std::shared_ptr<scenegraph::Node> modelNode;
    std::shared_ptr<scenegraph::Scenegraph> scenegraph;
    std::shared_ptr<scenegraph::Camera> camera;
    std::shared_ptr<scenegraph::CameraController> cameraController;
    std::vector<std::shared_ptr<scenegraph::Light>> lights;  ///< The sun.
    util::Vec4 ambientColor{0.85f, 0.85f, 0.85f, 1.0f};
    Clock::time_point startTime;
    Clock::time_point frameTime;  ///< Of the last frame.
    std::shared_ptr<rendering::RenderQueue> renderQueue;
    std::shared_ptr<rendering::ModelShaderProgram> modelProgram;
    std::vector<util::Vec4> backgroundColors{{1.0f, 1.0f, 1.0f, 1.0f}};
    bool backgroundHorizontal = false;
    std::unique_ptr<rendering::GradientBackground> gradientBackground;

private:
    void releaseContextObjects();

    /// True from `onSurfaceCreated` to `onSurfaceDestroyed`.
    bool surfaceLive_ = false;
};

}  // namespace kv::viewer
