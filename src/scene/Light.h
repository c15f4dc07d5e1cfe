#pragma once

#include "foundation/Vec.h"
#include "scene/Node.h"

namespace kv::viewer::rendering {
class ShadowMap;
}

namespace kv::viewer::scenegraph {

/// A node that carries a light: a homogeneous position in its own frame (w = 0 for a direction),
/// an RGBA colour, and the shadow maps made for it once it casts shadows. Guarded like every
/// node; the shadow maps are made and dropped on the GL thread.
class Light : public Node {
public:
    Light(const std::string& name, const util::Vec4& lightPosition, const util::Vec4& lightColour);
    ~Light() override;

    /// The position in world space, all four components: with w = 0 the translation is left out.
    util::Vec4 getWorldPosition() const { return worldMatrix * position; }

    bool enabled = true;
    util::Vec4 colour;
    bool castShadows = false;
    /// Fitted to the part of the view near the camera.
    std::shared_ptr<rendering::ShadowMap> viewShadowMap;
    /// Of the whole scene.
    std::shared_ptr<rendering::ShadowMap> sceneShadowMap;
    util::Vec4 position;
};

}  // namespace kv::viewer::scenegraph
