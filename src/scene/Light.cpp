/*
 * Hands the name to Node, stores position and colour, and defines the destructor outside the
 * header.
 */
#include "scene/Light.h"

namespace kv::viewer::scenegraph {

Light::Light(const std::string& lightName, const util::Vec4& lightPosition,
             const util::Vec4& lightColour)
    : Node(lightName), colour(lightColour), position(lightPosition) {}

Light::~Light() = default;

}  // namespace kv::viewer::scenegraph
