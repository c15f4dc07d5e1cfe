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
#include "viewer/RendererPasses.h"
#include "viewer/RendererSurface.h"

namespace kv::viewer {

namespace {

/// The stencil write mask that lets a clear reach all eight bits.
constexpr GLuint kAllStencilBits = 255;

}  // namespace

void FloorplanRenderer::render() {
    if (!surfaceLive_ || width < 1 || height < 1) return;
    rendering::gles20::GlName::deleteOrphans();
    runGlTasks();

    // A frame reads the whole scene; completions wait until it is drawn.
    const auto lock = scenegraph->lockScene();
    renderQueue->beginFrame();
    update();
    renderShadowMaps();
    rendering::gles20::Framebuffer::getDefault()->bind();
    // The passes leave clear colours of their own behind.
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    renderScene(0, 0, static_cast<float>(width), static_cast<float>(height), true);
    // Pictures left for later come in the next frame, and so do the shadows of what came in now.
    if (renderQueue->wantsAnotherFrame()) {
        sceneChanged = true;
        dirty = true;
    }
}

void FloorplanRenderer::update() {
    frameTime = Clock::now();
    const int elapsedMs = millisecondsBetween(startTime, frameTime);
    const auto lock = scenegraph->lockScene();
    if (cameraController) cameraController->apply(camera, elapsedMs);
    scenegraph->update(elapsedMs);

    bool changed = false;
    for (const auto& door : doorNodes) {
        if (door->ownVisible == doorsVisible) continue;
        door->ownVisible = doorsVisible;
        door->markDirty();
        changed = true;
    }
    if (xRayWallsEnabled) {
        const util::Vec4 position = camera->worldMatrix * util::Vec4{0, 0, 0, 1};
        const util::Vec2 planPoint{-position.x, -position.z};
        changed |= updateXRayWalls(planPoint);
    }
    // What the doors and walls changed is drawn in this frame, not the next.
    if (changed) scenegraph->update(elapsedMs);
}

void FloorplanRenderer::renderShadowMaps() {
    for (const auto& light : lights) {
        if (!light->castShadows) {
            light->viewShadowMap.reset();
            light->sceneShadowMap.reset();
            continue;
        }
        if (ensureShadowMaps(light)) {
            glBindTexture(GL_TEXTURE_2D, 0);
            sceneChanged = true;
        }
        light->viewShadowMap->render(bounds, camera, renderQueue);
        if (sceneChanged) light->sceneShadowMap->render(bounds, nullptr, renderQueue);
    }
    sceneChanged = false;
    if (ambientOcclusionEnabled || renderStyle == RenderStyle::AmbientOcclusion) {
        renderAmbientOcclusion(*this);
    }
}

void FloorplanRenderer::renderScene(float x, float y, float sceneWidth, float sceneHeight,
                                    bool background) {
    const int left = static_cast<int>(x);
    const int bottom = static_cast<int>(y);
    const int w = static_cast<int>(sceneWidth);
    const int h = static_cast<int>(sceneHeight);
    const auto lock = scenegraph->lockScene();
    glViewport(left, bottom, w, h);
    if (background) drawBackground(*this);
    drawStyle(left, bottom, w, h);
    if (selectedItem) {
        // The style's pass may have changed the blending; the overlays blend as in every style.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        drawSelection(*this, left, bottom, w, h);
    }
    if (fpsCounter) {
        fpsCounter->frame(
            static_cast<int>(renderQueue->opaqueCount() + renderQueue->transparentCount()));
    }
}

void FloorplanRenderer::drawStyle(int x, int y, int w, int h) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glStencilMask(kAllStencilBits);
    const auto occlusion = ambientOcclusionEnabled ? ambientOcclusionTexture(*this) : nullptr;
    switch (renderStyle) {
    case RenderStyle::Model:
        modelProgram->use();
        modelProgram->setViewport(x, y, w, h);
        modelProgram->setLights(camera, ambientColor.xyz(), lights, occlusion);
        renderQueue->render(camera, modelProgram, false, false);
        break;
    case RenderStyle::MetallicRoughness:
        metallicRoughnessProgram->use();
        metallicRoughnessProgram->setViewport(x, y, w, h);
        metallicRoughnessProgram->setLights(camera, ambientColor.xyz(), lights, occlusion,
                                            environmentTexture, true);
        renderQueue->render(camera, metallicRoughnessProgram, false, false);
        break;
    case RenderStyle::MetallicRoughnessFactor:
        metallicRoughnessFactorProgram->use();
        renderQueue->render(camera, metallicRoughnessFactorProgram, false, false);
        break;
    case RenderStyle::Normal:
        normalProgram->use();
        renderQueue->render(camera, normalProgram, false, false);
        break;
    case RenderStyle::NormalMap:
        normalMapProgram->use();
        renderQueue->render(camera, normalMapProgram, false, false);
        break;
    case RenderStyle::AmbientOcclusion: drawAmbientOcclusion(*this); break;
    }
}

void FloorplanRenderer::setFPSLoggingEnabled(bool enabled) {
    fpsCounter = enabled ? std::make_unique<FpsCounter>() : nullptr;
}

}  // namespace kv::viewer
