#pragma once

#include <memory>

#include "foundation/Mat4.h"

namespace kv::viewer::scenegraph {

class Camera;

/// Turns the host application's input into the matrices of the camera node. The frame calls
/// `isDirty` and `apply` on the GL thread with the scene lock held; the application's setters may
/// arrive on another thread, so every operation of a controller takes the controller's own lock,
/// which comes after the scene lock.
class CameraController {
public:
    virtual ~CameraController() = default;

    /// Back to the start state.
    virtual void reset() = 0;
    /// Whether `apply` would change the camera.
    virtual bool isDirty() const = 0;
    /// Writes the camera's projection and local matrix, marks it dirty and clears `isDirty`. The
    /// time since start, in milliseconds, is for controllers that move by themselves.
    virtual void apply(const std::shared_ptr<Camera>& camera, int elapsedMs) = 0;

    /// The camera's projection, copied in by the viewer when it installs the controller and when
    /// the surface changes size; GL thread.
    util::Mat4 projection;
};

}  // namespace kv::viewer::scenegraph
