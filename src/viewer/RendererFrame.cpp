// The frame of the floor-plan renderer: update, shadow maps, the render style, the overlays.

#include "assets/Item.h"
#include "render/RenderQueue.h"
#include "render/ShadowMap.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/Gl.h"
#include "render/gl/GlContext.h"
#include "render/programs/MetallicRoughnessFactorShaderProgram.h"
#include "render/programs/MetallicRoughnessShaderProgram.h"
#include "render/programs/ModelShaderProgram.h"
#include "render/programs/NormalShaderProgram.h"
#include "scene/Camera.h"
#include "scene/CameraController.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "viewer/FloorplanRenderer.h"
#include "viewer/RendererSurface.h"

namespace kv::viewer {

namespace {

/// The stencil write mask that lets a clear reach all eight bits.
constexpr GLuint kAllStencilBits = 255;

}  // namespace

void FloorplanRenderer::render() {
    // Leaves before any GL work, so pending GL tasks are not run while there is no live surface or
    // its size is empty.
    if (!surfaceLive_ || width_ < 1 || height_ < 1) return;
    rendering::gles20::GlName::deleteOrphans();
    runGlTasks();

    // A frame reads the whole scene; completions wait until it is drawn.
    const auto lock = scenegraph_->lockScene();
    // `update` and `renderScene` take the scene lock again on this thread while it is held here,
    // so the lock must stay re-entrant.
    renderQueue_->beginFrame();
    update();
    renderShadowMaps();
    rendering::gles20::Framebuffer::getDefault()->bind();
    // The passes leave clear colours of their own behind.
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    renderScene(0, 0, static_cast<float>(width_), static_cast<float>(height_), true);
    // Pictures left for later come in the next frame, and so do the shadows of what came in now.
    if (renderQueue_->wantsAnotherFrame()) {
        // `renderShadowMaps` has already cleared this flag for the current frame. Setting it only
        // now, after drawing, carries it into the next frame, where the scene shadow maps are
        // drawn again.
        sceneChanged_ = true;
        dirty_ = true;
    }
}

// Order matters: the controller moves the camera, the scene graph updates, and only then does the
// x-ray step read the camera's world matrix to choose walls.
void FloorplanRenderer::update() {
    frameTime_ = Clock::now();
    // Time since the start, not since the last frame. The second scene update below passes the
    // same value, so it does not advance time.
    const int elapsedMs = millisecondsBetween(startTime_, frameTime_);
    const auto lock = scenegraph_->lockScene();
    if (cameraController_) cameraController_->apply(camera_, elapsedMs);
    scenegraph_->update(elapsedMs);

    bool changed = false;
    for (const auto& door : doorNodes_) {
        // Doors already in the wanted state are skipped, so a frame without a switch marks nothing
        // dirty and needs no second update.
        if (door->ownVisible == doorsVisible_) continue;
        door->ownVisible = doorsVisible_;
        door->markDirty();
        changed = true;
    }
    if (xRayWallsEnabled_) {
        const util::Vec4 position = camera_->worldMatrix * util::Vec4{0, 0, 0, 1};
        // Plan coordinates are the negated world x and z: a camera at world (2, 1.6, -3) stands at
        // plan point (-2, 3).
        const util::Vec2 planPoint{-position.x, -position.z};
        // `|=` evaluates its right side even when `changed` is already true. Writing `changed ||
        // showFrom(...)` would skip the walls in each frame that switches a door.
        changed |= xRayWalls_.showFrom(planPoint, cutHeight_, items_, otherFloors_.floors());
    }
    // What the doors and walls changed is drawn in this frame, not the next.
    if (changed) scenegraph_->update(elapsedMs);
}

// A casting light has two maps. The view map follows the camera and is drawn every frame; the
// scene map gets no camera and is drawn only when `sceneChanged_` is set.
void FloorplanRenderer::renderShadowMaps() {
    for (const auto& light : lights_) {
        if (!light->castShadows) {
            // A light that stops casting gives up both maps; `ensureShadowMaps` has to provide
            // them before they are used again.
            light->viewShadowMap.reset();
            light->sceneShadowMap.reset();
            continue;
        }
        if (ensureShadowMaps(light)) {
            glBindTexture(GL_TEXTURE_2D, 0);
            // Forces the scene map to be drawn in this frame even if the scene itself is
            // unchanged. The flag stays set for the rest of the loop, so later casting lights
            // redraw theirs too.
            sceneChanged_ = true;
        }
        light->viewShadowMap->render(bounds_, camera_, renderQueue_);
        if (sceneChanged_) light->sceneShadowMap->render(bounds_, nullptr, renderQueue_);
    }
    // Cleared after the loop, not inside it: otherwise the first light would use up the change and
    // the others would keep stale maps.
    sceneChanged_ = false;
    // The style that shows the occlusion alone needs the pass even when occlusion is switched off
    // for the shaded styles.
    if (ambientOcclusionEnabled_ || renderStyle_ == RenderStyle::AmbientOcclusion) {
        passes_.renderAmbientOcclusion(camera_, renderQueue_);
    }
}

// Draws into a rectangle whose origin is the lower left corner, as in `glViewport`; fractions are
// cut off, so 99.9 becomes 99. It clears nothing: `render` does that beforehand.
void FloorplanRenderer::renderScene(float x, float y, float sceneWidth, float sceneHeight,
                                    bool background) {
    const int left = static_cast<int>(x);
    const int bottom = static_cast<int>(y);
    const int w = static_cast<int>(sceneWidth);
    const int h = static_cast<int>(sceneHeight);
    const auto lock = scenegraph_->lockScene();
    glViewport(left, bottom, w, h);
    if (background) passes_.drawBackground(camera_);
    drawStyle(left, bottom, w, h);
    if (selectedItem_) {
        // The style's pass may have changed the blending; the overlays blend as in every style.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        passes_.drawSelection(selectedItem_, camera_, left, bottom, w, h);
    }
    if (fpsCounter_) {
        fpsCounter_->frame(
            static_cast<int>(renderQueue_->opaqueCount() + renderQueue_->transparentCount()));
    }
}

void FloorplanRenderer::drawStyle(int x, int y, int w, int h) {
    glEnable(GL_BLEND);
    // Blending for premultiplied colours: the source is added unscaled. White at half alpha must
    // arrive as 0.5, and over a grey of 0.4 gives 0.5 + 0.4 * 0.5 = 0.7.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glStencilMask(kAllStencilBits);
    // Null while occlusion is off, so the Model and MetallicRoughness styles are handed no texture
    // then, whatever the pass may still hold.
    const auto occlusion = ambientOcclusionEnabled_ ? passes_.ambientOcclusionTexture() : nullptr;
    switch (renderStyle_) {
    case RenderStyle::Model:
        programs_.modelProgram->use();
        programs_.modelProgram->setViewport(x, y, w, h);
        programs_.modelProgram->setLights(camera_, ambientColor_.xyz(), lights_, occlusion);
        renderQueue_->render(camera_, programs_.modelProgram, false, false);
        break;
    case RenderStyle::MetallicRoughness:
        programs_.metallicRoughnessProgram->use();
        programs_.metallicRoughnessProgram->setViewport(x, y, w, h);
        programs_.metallicRoughnessProgram->setLights(camera_, ambientColor_.xyz(), lights_,
                                                      occlusion,
                                                      backgroundImages_.environmentTexture(), true);
        renderQueue_->render(camera_, programs_.metallicRoughnessProgram, false, false);
        break;
    case RenderStyle::MetallicRoughnessFactor:
        programs_.metallicRoughnessFactorProgram->use();
        renderQueue_->render(camera_, programs_.metallicRoughnessFactorProgram, false, false);
        break;
    case RenderStyle::Normal:
        programs_.normalProgram->use();
        renderQueue_->render(camera_, programs_.normalProgram, false, false);
        break;
    case RenderStyle::NormalMap:
        programs_.normalMapProgram->use();
        renderQueue_->render(camera_, programs_.normalMapProgram, false, false);
        break;
    case RenderStyle::AmbientOcclusion: passes_.drawAmbientOcclusion(); break;
    }
}

// Only asks for a redraw. `sceneChanged_` is left alone, since the style does not affect the scene
// shadow maps.
void FloorplanRenderer::setRenderStyle(RenderStyle style) {
    renderStyle_ = style;
    dirty_ = true;
}

void FloorplanRenderer::setAmbientOcclusionEnabled(bool enabled) {
    ambientOcclusionEnabled_ = enabled;
    dirty_ = true;
}

// Each enabling call starts a new counter, even if one is running. No redraw is requested because
// the picture stays the same.
void FloorplanRenderer::setFPSLoggingEnabled(bool enabled) {
    fpsCounter_ = enabled ? std::make_unique<FpsCounter>() : nullptr;
}

}  // namespace kv::viewer
