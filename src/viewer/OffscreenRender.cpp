// The floor-plan renderer's own scene drawn through another camera into a PNG file.

#include <cstdint>
#include <utility>

#include "foundation/LogMessage.h"
#include "render/RenderQueue.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/OffscreenTarget.h"
#include "scene/Camera.h"
#include "scene/CameraController.h"
#include "scene/Scenegraph.h"
#include "viewer/FloorplanRenderer.h"
#include "viewer/PixelReadback.h"

namespace kv::viewer {

namespace {

/// Vertical, in degrees; the planes in metres.
constexpr float kFieldOfViewDegrees = 90.0f;
constexpr float kNearPlane = 0.01f;
constexpr float kFarPlane = 100.0f;

/// What an offscreen picture replaces for its duration, given back when it ends.
struct BorrowedView {
    std::shared_ptr<scenegraph::Camera> camera;
    std::shared_ptr<scenegraph::CameraController> controller;
    bool ambientOcclusion = false;
    std::shared_ptr<data::Item> selection;
};

}  // namespace

FloorplanRenderer::Bytes FloorplanRenderer::renderOffscreen(
    std::shared_ptr<scenegraph::CameraController> controller, int pictureWidth, int pictureHeight,
    const util::Vec4& clearColour) {
    if (!surfaceLive_) {
        util::LogMessage(util::LogLevel::Error) << "Offscreen picture not drawn: no GL surface";
        return {};
    }
    if (!offscreenSizeAllowed(pictureWidth, pictureHeight)) return {};
    rendering::gles20::GlName::deleteOrphans();
    const auto lock = scenegraph_->lockScene();

    BorrowedView kept{camera_, cameraController_, ambientOcclusionEnabled_, selectedItem_};
    ambientOcclusionEnabled_ = false;
    cameraController_ = std::move(controller);
    selectedItem_.reset();
    camera_ = std::make_shared<scenegraph::Camera>("other_camera");
    camera_->setPerspective(kFieldOfViewDegrees,
                            static_cast<float>(pictureWidth) / static_cast<float>(pictureHeight),
                            kNearPlane, kFarPlane);
    if (cameraController_) cameraController_->apply(camera_, 0);
    camera_->update(nullptr, false, 0);

    // A picture is drawn whole: every texture uploads in it, whatever the budget of a frame.
    renderQueue_->beginFrame(SIZE_MAX);
    update();
    // The x-ray walls of the first update were chosen for the camera before it.
    if (xRayWallsEnabled_) update();
    renderShadowMaps();

    const GLenum format = clearColour.w == 1.0f ? GL_RGB : GL_RGBA;
    Bytes picture;
    {
        rendering::gles20::OffscreenTarget target(pictureWidth, pictureHeight,
                                                  {format, GL_NEAREST, true});
        if (target.isComplete()) {
            glClearStencil(0);
            glClearColor(clearColour.x, clearColour.y, clearColour.z, clearColour.w);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glViewport(0, 0, pictureWidth, pictureHeight);
            renderScene(0, 0, static_cast<float>(pictureWidth), static_cast<float>(pictureHeight),
                        false);
            picture = readPixels(pictureWidth, pictureHeight, GL_RGBA);
        } else {
            util::LogMessage(util::LogLevel::Error)
                << "Offscreen picture not drawn: its framebuffer is incomplete";
        }
        rendering::gles20::Framebuffer::getDefault()->bind();
    }

    selectedItem_ = std::move(kept.selection);
    camera_ = std::move(kept.camera);
    ambientOcclusionEnabled_ = kept.ambientOcclusion;
    cameraController_ = std::move(kept.controller);
    if (xRayWallsEnabled_) update();
    glViewport(0, 0, width_, height_);
    return picture;
}

}  // namespace kv::viewer
