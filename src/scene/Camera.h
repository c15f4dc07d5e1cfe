#pragma once

#include "scene/Node.h"

namespace kv::viewer::scenegraph {

/// A node whose world transform places the eye, with a projection and a view matrix. The view is
/// the inverse of the world matrix after each update that changed the node. Angles in degrees,
/// distances in metres. Guarded like every node.
class Camera : public Node {
public:
    explicit Camera(const std::string& name);

    /// Vertical field of view. The depth row takes far / (near - far), so clip depth +1 lies at
    /// about twice `far`: the visible range reaches twice as far as the value given.
    void setPerspective(float fovDegrees, float aspectRatio, float nearPlane, float farPlane);
    void setOrthographic(float left, float right, float bottom, float top, float nearPlane,
                         float farPlane);
    /// Sets the projection only.
    void setFrustum(float left, float right, float bottom, float top, float nearPlane,
                    float farPlane);

    bool update(const std::shared_ptr<Node>& parent, bool parentChanged, int elapsedMs) override;

    /// Every element 1 until a projection is set, as is `view` until the first update.
    util::Mat4 projection;
    util::Mat4 view;
    // The values of the last setPerspective (near and far also of setOrthographic); 0 until set.
    float fov = 0;
    float aspect = 0;
    float near = 0;
    float far = 0;
    bool orthographic = false;
};

}  // namespace kv::viewer::scenegraph
