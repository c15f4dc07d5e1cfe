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

}  // namespace

void SurfaceUniforms::reset(const gles20::Program& program) {
    inputs_.reset(program);
    cameraProjection_ = program.uniformLocation("uCameraProjection");
    cameraMatrix_ = program.uniformLocation("uCameraMatrix");
    modelMatrix_ = program.uniformLocation("uModelMatrix");
    cutSection_.reset(program, "uCutSection");
    alphaCutoff_.reset(program, "uAlphaCutoff");
    lastPrimitive_ = nullptr;
}

void SurfaceUniforms::setCamera(const scenegraph::Camera& camera) {
    sendMatrix(cameraProjection_, camera.projection);
    sendMatrix(cameraMatrix_, camera.view);
    lastPrimitive_ = nullptr;
}

SurfaceUniforms::Bound SurfaceUniforms::bind(RenderEntry& entry, SharedBufferCache& buffers) {
    const gltf::Primitive& primitive = *entry.primitive();
    cutSection_.set(cutValue(*entry.node));
    sendMatrix(modelMatrix_, entry.node->worldMatrix);
    if (&primitive == lastPrimitive_) return Bound::Again;
    lastPrimitive_ = nullptr;
    if (!PrimitiveBinder::bindAttributes(entry, primitive, buffers, inputs_)) return Bound::Nothing;
    lastPrimitive_ = &primitive;
    alphaCutoff_.set(alphaCutoff(*entry.material()));
    return Bound::Anew;
}

void ViewportUniform::reset(const gles20::Program& program) {
    location_ = program.uniformLocation("uViewport");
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
        glUniform1i(enabled_, 0);
        return;
    }
    bindOnUnit(*map, unit);
    glUniform1i(enabled_, 1);
    glUniform1i(map_, unit);
}

void ShadowMapUniforms::reset(const gles20::Program& program, int index) {
    const std::string suffix = "_" + std::to_string(index);
    const auto location = [&](const char* base) {
        return program.uniformLocation((base + suffix).c_str());
    };
    viewMap_ = location("uShadowMap");
    viewMatrix_ = location("uLightMatrix");
    sceneMap_ = location("uGlobalShadowMap");
    sceneMatrix_ = location("uGlobalLightMatrix");
}

void ShadowMapUniforms::send(const scenegraph::Light& light, int unit) const {
    sendMatrix(viewMatrix_, shadowMatrix(*light.viewShadowMap->camera));
    bindOnUnit(*light.viewShadowMap->depthTexture, unit);
    glUniform1i(viewMap_, unit);
    sendMatrix(sceneMatrix_, shadowMatrix(*light.sceneShadowMap->camera));
    bindOnUnit(*light.sceneShadowMap->depthTexture, unit + 1);
    glUniform1i(sceneMap_, unit + 1);
}

}  // namespace kv::viewer::rendering
