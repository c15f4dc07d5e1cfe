#pragma once

#include <chrono>
#include <memory>
#include <vector>

namespace kv::viewer {

namespace scenegraph {
class Camera;
class CameraController;
class Light;
class Scenegraph;
}  // namespace scenegraph

namespace rendering {
class RenderQueue;
}

// What the floor-plan renderer and the single-model renderer do alike with their surface, their
// GL context and their lights. GL thread.

/// Milliseconds from `from` to `to`, the time that controllers and the scene graph advance by.
int millisecondsBetween(std::chrono::steady_clock::time_point from,
                        std::chrono::steady_clock::time_point to);

/// Fits `camera` to a surface of `width` by `height` pixels, with a vertical field of view of
/// `fieldOfViewDegrees`, and gives the controller, if any, the same projection. Scene lock held.
void fitCameraToSurface(scenegraph::Camera& camera, scenegraph::CameraController* controller,
                        float fieldOfViewDegrees, int width, int height);

/// Lets go of what the scene holds of a context that is gone: retires the context first, so that
/// every GL wrapper dropped from then on abandons its name without a GL call, then drops the
/// queue's buffers and textures and the shadow maps of `lights`. Takes the scene lock.
void abandonContext(scenegraph::Scenegraph& scene, rendering::RenderQueue& queue,
                    const std::vector<std::shared_ptr<scenegraph::Light>>& lights);

/// Gives a light that has none its two shadow maps: 2048 pixels square for the view, 1024 for
/// the whole scene. True when it made any.
bool ensureShadowMaps(const std::shared_ptr<scenegraph::Light>& light);

}  // namespace kv::viewer
