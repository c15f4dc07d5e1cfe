/*
 * Sends the uniforms that surface programs have in common. The reset methods look up locations,
 * which belong to one link of a program, so they must run again after each link and before
 * anything is sent. For every entry, SurfaceUniforms::bind reports through its result whether the
 * caller still has to send material state. Textures go out in two halves: the texture is bound on
 * a unit, and the sampler uniform receives that unit's number.
 */
#include "render/programs/SurfaceUniforms.h"

#include <string>

#include "render/ShadowMap.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"

namespace kv::viewer::rendering {
namespace {

void bindOnUnit(const gles20::Texture& texture, int unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    texture.bind();
}

/// The location of the uniform that light `index` has of its own: `base`, "_" and the index.
GLint lightLocation(const gles20::Program& program, const char* base, int index) {
    // The inner parentheses make a std::string first, since two plain character pointers cannot be
    // added. The temporary lives until the call returns, which keeps c_str valid. Base
    // "uLightColor" with index 1 asks for "uLightColor_1".
    return program.uniformLocation((base + ("_" + std::to_string(index))).c_str());
}

}  // namespace

void SurfaceUniforms::reset(const gles20::Program& program) {
    inputs_.reset(program);
    cameraProjection_ = program.uniformLocation("uCameraProjection");
    cameraMatrix_ = program.uniformLocation("uCameraMatrix");
    modelMatrix_ = program.uniformLocation("uModelMatrix");
    cutSection_.reset(program, "uCutSection");
    alphaCutoff_.reset(program, "uAlphaCutoff");
    // A new link loses the uniform values, so the material of the last primitive no longer counts
    // as sent.
    lastPrimitive_ = nullptr;
}

void SurfaceUniforms::setCamera(const scenegraph::Camera& camera) {
    sendMatrix(cameraProjection_, camera.projection);
    sendMatrix(cameraMatrix_, camera.view);
    lastPrimitive_ = nullptr;
}

SurfaceUniforms::Bound SurfaceUniforms::bind(RenderEntry& entry, SharedBufferCache& buffers) {
    const gltf::Primitive& primitive = *entry.primitive();
    // Cut height and model matrix depend on the node, and entries sharing a primitive can have
    // different nodes, so both are sent before the shortcut below.
    cutSection_.set(cutValue(*entry.node));
    sendMatrix(modelMatrix_, entry.node->worldMatrix);
    if (&primitive == lastPrimitive_) return Bound::Again;
    // Stays null if binding fails, so a primitive without positions yields Nothing each time
    // rather than Again.
    lastPrimitive_ = nullptr;
    if (!PrimitiveBinder::bindAttributes(entry, primitive, buffers, inputs_)) return Bound::Nothing;
    lastPrimitive_ = &primitive;
    alphaCutoff_.set(alphaCutoff(*entry.material()));
    return Bound::Anew;
}

void ViewportUniform::reset(const gles20::Program& program) {
    location_ = program.uniformLocation("uViewport");
    // Linking sets uniforms back to zero, so the remembered viewport is sent again at once.
    send();
}

void ViewportUniform::set(int x, int y, int width, int height) {
    value_ = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
              static_cast<float>(height)};
    send();
}

void ViewportUniform::send() const {
    glUniform4f(location_, value_.x, value_.y, value_.z, value_.w);
}

void TextureMatrixUniform::reset(const gles20::Program& program) {
    location_ = program.uniformLocation("uTextureMatrix");
}

void TextureMatrixUniform::send(const gltf::TextureLink& link, const scenegraph::Node& node) const {
    sendMatrix(location_, PrimitiveBinder::textureMatrix(link, node.textureMatrix));
}

void AmbientOcclusionUniforms::reset(const gles20::Program& program) {
    enabled_ = program.uniformLocation("uAmbientEnabled");
    map_ = program.uniformLocation("uAmbientMap");
}

void AmbientOcclusionUniforms::send(const std::shared_ptr<gles20::Texture>& map, int unit) const {
    if (!map) {
        // Only the switch is sent; the sampler uniform and the texture units stay as they were.
        glUniform1i(enabled_, 0);
        return;
    }
    bindOnUnit(*map, unit);
    glUniform1i(enabled_, 1);
    glUniform1i(map_, unit);
}

void LightUniforms::reset(const gles20::Program& program, int index) {
    colour_ = lightLocation(program, "uLightColor", index);
    position_ = lightLocation(program, "uLightPosition", index);
}

void LightUniforms::sendColour(const scenegraph::Light& light) const {
    glUniform3f(colour_, light.colour.x, light.colour.y, light.colour.z);
}

void LightUniforms::sendPosition(const scenegraph::Light& light, const util::Mat4& view) const {
    // The w component decides what the view matrix does: with w = 1 a point is moved and turned
    // with the camera, with w = 0 a direction is only turned.
    const util::Vec4 position = view * light.getWorldPosition();
    glUniform4f(position_, position.x, position.y, position.z, position.w);
}

void ShadowMapUniforms::reset(const gles20::Program& program, int index) {
    viewMap_ = lightLocation(program, "uShadowMap", index);
    viewMatrix_ = lightLocation(program, "uLightMatrix", index);
    sceneMap_ = lightLocation(program, "uGlobalShadowMap", index);
    sceneMatrix_ = lightLocation(program, "uGlobalLightMatrix", index);
}

// Takes two neighbouring units: with unit 4, the view's map is on 4 and the scene's on 5, so the
// caller must keep both free for this light. Both maps are dereferenced unchecked.
void ShadowMapUniforms::send(const scenegraph::Light& light, int unit) const {
    sendMatrix(viewMatrix_, shadowMatrix(*light.viewShadowMap->camera));
    bindOnUnit(*light.viewShadowMap->depthTexture, unit);
    glUniform1i(viewMap_, unit);
    sendMatrix(sceneMatrix_, shadowMatrix(*light.sceneShadowMap->camera));
    bindOnUnit(*light.sceneShadowMap->depthTexture, unit + 1);
    glUniform1i(sceneMap_, unit + 1);
}

}  // namespace kv::viewer::rendering
