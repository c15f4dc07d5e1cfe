/*
 * Free functions that fit a camera to its surface and manage what the lights and the render queue
 * hold of a GL context. They work on objects the caller passes in and keep no state here.
 * fitCameraToSurface expects the scene lock to be held already, while abandonContext takes it
 * itself. Once abandonContext has emptied a light's shadow maps, ensureShadowMaps finds the null
 * pointers and makes new ones.
 */
#include "viewer/RendererSurface.h"

#include "foundation/Assert.h"
#include "render/RenderQueue.h"
#include "render/ShadowMap.h"
#include "render/gl/GlContext.h"
#include "scene/Camera.h"
#include "scene/CameraController.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"

namespace kv::viewer {
namespace {

/// Metres: the planes of the surface's camera; the overview moves the far plane behind the plan.
constexpr float kNearPlane = 0.2f;
constexpr float kFarPlane = 40.0f;
/// Texels a side: the shadow map fitted to the view, and the one of the whole scene.
constexpr int kViewShadowMapSize = 2048;
constexpr int kSceneShadowMapSize = 1024;

}  // namespace

int millisecondsBetween(std::chrono::steady_clock::time_point from,
                        std::chrono::steady_clock::time_point to) {
    // The cast truncates: 16.9 ms gives 16, and a `to` earlier than `from` gives a negative count.
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

void fitCameraToSurface(scenegraph::Camera& camera, scenegraph::CameraController* controller,
                        float fieldOfViewDegrees, int width, int height) {
    KV_ASSERT(camera.sceneLockHeld(), "the caller holds the scene lock");
    // Both sides are cast before the division: 1080 by 1920 gives 0.5625, where integer division
    // would give 0.
    camera.setPerspective(fieldOfViewDegrees,
                          static_cast<float>(width) / static_cast<float>(height), kNearPlane,
                          kFarPlane);
    // Done after setPerspective, so the controller gets the new projection and not the previous
    // one.
    if (controller) controller->projection = camera.projection;
}

void abandonContext(scenegraph::Scenegraph& scene, rendering::RenderQueue& queue,
                    const std::vector<std::shared_ptr<scenegraph::Light>>& lights) {
    rendering::gles20::GlContext::contextDestroyed();
    queue.releaseBuffers();
    const auto lock = scene.lockScene();
    for (const auto& light : lights) {
        light->viewShadowMap.reset();
        light->sceneShadowMap.reset();
    }
}

bool ensureShadowMaps(const std::shared_ptr<scenegraph::Light>& light) {
    bool made = false;
    if (!light->viewShadowMap) {
        light->viewShadowMap =
            std::make_shared<rendering::ShadowMap>(light, kViewShadowMapSize, kViewShadowMapSize);
        made = true;
    }
    // Tested apart from the view map, so a light that lacks only one map keeps the other.
    if (!light->sceneShadowMap) {
        light->sceneShadowMap =
            std::make_shared<rendering::ShadowMap>(light, kSceneShadowMapSize, kSceneShadowMapSize);
        made = true;
    }
    return made;
}

}  // namespace kv::viewer
