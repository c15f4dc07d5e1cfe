/*
 * Keeps a small scene graph and draws it frame by frame. Surface callbacks create and give up the
 * GL objects, while the scene, the camera and the background colours live in the renderer from its
 * construction. Each frame runs in a fixed order: controller, scene update, shadow maps,
 * background, model. The scene lock is held wherever the scene is changed or drawn after
 * construction, and the render queue hears of scene changes as a listener of the graph.
 */
#include "viewer/ModelRenderer.h"

#include "foundation/LogMessage.h"
#include "foundation/Mat3.h"
#include "models/gltf/GlTF.h"
#include "passes/GradientBackground.h"
#include "render/RenderQueue.h"
#include "render/ShadowMap.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/GlContext.h"
#include "render/programs/ModelShaderProgram.h"
#include "scene/Camera.h"
#include "scene/CameraController.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "viewer/RendererSurface.h"

namespace kv::viewer {

namespace {

/// A dim directional light (w = 0) from above and to the side.
constexpr util::Vec4 kSunPosition{-0.5f, 1.0f, 0.75f, 0.0f};
constexpr util::Vec4 kSunColour{0.15f, 0.15f, 0.15f, 1.0f};
/// Vertical, in degrees.
constexpr float kFieldOfViewDegrees = 75.0f;

/// The shadow maps take their box in plan coordinates, the world turned half around the y axis.
util::BoundingBox toPlanFrame(const util::BoundingBox& world) {
    util::BoundingBox plan;
    if (world.empty) return plan;
    // Negating an axis swaps its ends, so the low corner comes from the world's maximum: x from 1
    // to 3 becomes -3 to -1. The height y keeps its sign and its ends.
    plan.extend(util::Vec3(-world.max.x, world.min.y, -world.max.z));
    plan.extend(util::Vec3(-world.min.x, world.max.y, -world.min.z));
    return plan;
}

}  // namespace

// The start time must stay declared before the frame time, which is initialised from it.
ModelRenderer::ModelRenderer()
    : modelNode_(std::make_shared<scenegraph::Node>("glTF")),
      scenegraph_(std::make_shared<scenegraph::Scenegraph>()),
      camera_(std::make_shared<scenegraph::Camera>("camera")),
      startTime_(Clock::now()),
      frameTime_(startTime_),
      renderQueue_(std::make_shared<rendering::RenderQueue>()) {
    // Registered before the first node is added, so that the queue is already listening for these
    // additions.
    scenegraph_->addListener(renderQueue_.get());
    auto sun = std::make_shared<scenegraph::Light>("sun", kSunPosition, kSunColour);
    sun->castShadows = true;
    lights_.push_back(sun);
    scenegraph_->addNode(camera_);
    scenegraph_->addNode(modelNode_);
    scenegraph_->addNode(sun);
}

ModelRenderer::~ModelRenderer() {
    // The graph holds a bare pointer to the queue and is shared through an accessor, so it may
    // outlive this object.
    scenegraph_->removeListener(renderQueue_.get());
}

void ModelRenderer::onSurfaceCreated() {
    // A second creation without a destruction means the context was replaced.
    if (surfaceLive_) releaseContextObjects();
    rendering::gles20::GlContext::contextCreated();
    surfaceLive_ = true;
    util::LogMessage(util::LogLevel::Debug) << "onSurfaceCreated()";
    modelProgram_ = std::make_shared<rendering::ModelShaderProgram>();
    gradientBackground_ = std::make_unique<rendering::GradientBackground>();
    // Colours set before a surface existed wait in the fields and take effect here.
    gradientBackground_->setColors(backgroundColors_, backgroundHorizontal_);
}

void ModelRenderer::onSurfaceChanged(int newWidth, int newHeight) {
    width_ = newWidth;
    height_ = newHeight;
    util::LogMessage(util::LogLevel::Debug)
        << "onSurfaceChanged(" << width_ << ", " << height_ << ")";
    const auto lock = scenegraph_->lockScene();
    fitCameraToSurface(*camera_, cameraController_.get(), kFieldOfViewDegrees, width_, height_);
}

void ModelRenderer::onSurfaceDestroyed() {
    releaseContextObjects();
    util::LogMessage(util::LogLevel::Debug) << "onSurfaceDestroyed()";
}

void ModelRenderer::releaseContextObjects() {
    abandonContext(*scenegraph_, *renderQueue_, lights_);
    surfaceLive_ = false;
}

void ModelRenderer::render() {
    // Both sizes are 0 until the first onSurfaceChanged, so creation alone draws nothing.
    if (!surfaceLive_ || width_ < 1 || height_ < 1) return;
    rendering::gles20::GlName::deleteOrphans();

    // Held to the end of the frame, so that shadows and model show the same state of the scene.
    const auto lock = scenegraph_->lockScene();
    frameTime_ = Clock::now();
    // Counted from construction, not from the last frame: a frame 2.5 seconds after it passes
    // 2500.
    const int elapsedMs = millisecondsBetween(startTime_, frameTime_);
    if (cameraController_) cameraController_->apply(camera_, elapsedMs);
    scenegraph_->update(elapsedMs);

    // The Model program samples both maps of a light that casts shadows.
    const util::BoundingBox box = toPlanFrame(scenegraph_->getBoundingBox(modelNode_));
    for (const auto& light : lights_) {
        if (!light->castShadows) continue;
        // Must come before the two calls below, which use the maps unconditionally.
        ensureShadowMaps(light);
        light->viewShadowMap->render(box, camera_, renderQueue_);
        light->sceneShadowMap->render(box, nullptr, renderQueue_);
    }

    // The shadow passes come first because the model samples their maps; the screen's framebuffer
    // and viewport are then set for the visible passes.
    rendering::gles20::Framebuffer::getDefault()->bind();
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gradientBackground_->draw();

    modelProgram_->use();
    modelProgram_->setViewport(0, 0, width_, height_);
    modelProgram_->setLights(camera_, ambientColor_.xyz(), lights_, nullptr);
    renderQueue_->render(camera_, modelProgram_, false, false);
}

void ModelRenderer::setBackgroundGradient(const std::vector<util::Vec4>& colours, bool horizontal) {
    if (&colours != &backgroundColors_) backgroundColors_ = colours;
    backgroundHorizontal_ = horizontal;
    // Null until the first surface is created.
    if (gradientBackground_)
        gradientBackground_->setColors(backgroundColors_, backgroundHorizontal_);
}

void ModelRenderer::setCameraController(std::shared_ptr<scenegraph::CameraController> controller) {
    cameraController_ = std::move(controller);
}

void ModelRenderer::setModel(const std::shared_ptr<gltf::GlTF>& model) {
    const auto lock = scenegraph_->lockScene();
    // The old node goes even when the new model is null, so a null model clears the view. A node
    // obtained earlier from modelNode() is then no longer the current one.
    scenegraph_->removeNode(modelNode_);
    modelNode_ = std::make_shared<scenegraph::Node>("glTF");
    scenegraph_->addNode(modelNode_);
    if (!model || !model->scene) return;
    for (const auto& root : model->scene->nodes) {
        if (root) buildNode(modelNode_, root);
    }
}

// Takes no lock itself; setModel calls it with the scene lock held.
void ModelRenderer::buildNode(const std::shared_ptr<scenegraph::Node>& parent,
                              const std::shared_ptr<gltf::Node>& content) {
    auto node = std::make_shared<scenegraph::Node>(content->name);
    // The sign of the determinant tells mirroring: a scale of (-1, 1, 1) gives -1 and counts as
    // mirrored, while two negated axes give +1 and do not.
    node->localMatrix = content->matrix;
    // A mirrored node is drawn with the other winding, so that it shows its outside.
    node->ownMirrored = util::determinant(content->matrix.linear()) < 0;
    node->markDirty();
    scenegraph_->addNode(node, parent);
    // The content makes the node's children itself, one for each of its children.
    node->setGltfNode(content);
}

}  // namespace kv::viewer
