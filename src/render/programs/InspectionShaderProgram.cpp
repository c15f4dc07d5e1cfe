#include "render/programs/InspectionShaderProgram.h"

#include "models/gltf/Material.h"
#include "scene/Camera.h"

namespace kv::viewer::rendering {

InspectionShaderProgram::InspectionShaderProgram(const char* vertexSource,
                                                 const char* fragmentSource,
                                                 AlphaSource alphaSource)
    : ShaderProgram(vertexSource, fragmentSource), alphaSource_(alphaSource) {
    if (!isLinked()) return;
    use();
    cameraProjection_ = uniformLocation("uCameraProjection");
    cameraMatrix_ = uniformLocation("uCameraMatrix");
    modelMatrix_ = uniformLocation("uModelMatrix");
    materialColour_.reset(*this, "uMaterialColor");
    transparency_.reset(*this, "uTransparency");
    cutSection_.reset(*this, "uCutSection");
    textureEnabled_.reset(*this, "uTextureEnabled");
    texture_.reset(*this, "uTexture");
    inputs_.reset(*this);
}

void InspectionShaderProgram::setCamera(const std::shared_ptr<scenegraph::Camera>& camera) {
    sendMatrix(cameraProjection_, camera->projection);
    sendMatrix(cameraMatrix_, camera->view);
    lastPrimitive_ = nullptr;
    glActiveTexture(GL_TEXTURE0);
    gles20::Texture::getDefault()->bind();
}

bool InspectionShaderProgram::bindShared(RenderEntry& entry, SharedTextureCache& textures,
                                         SharedBufferCache& buffers, bool* same) {
    const gltf::Primitive& primitive = *entry.primitive();
    cutSection_.set(cutValue(*entry.node));
    sendMatrix(modelMatrix_, entry.node->worldMatrix);
    *same = &primitive == lastPrimitive_;
    if (*same) return true;
    lastPrimitive_ = nullptr;
    if (!PrimitiveBinder::bindAttributes(entry, primitive, buffers, inputs_)) return false;
    lastPrimitive_ = &primitive;

    gltf::KHRMaterialsCommon& common = *primitive.material->khrMaterialsCommon;
    const bool textured = common.diffuseTexture.texture &&
                          (alphaSource_ == AlphaSource::DiffuseTexture || common.transparent);
    if (textured) {
        materialColour_.set({1, 1, 1, 1});
        glActiveTexture(GL_TEXTURE0);
        PrimitiveBinder::bindTexture(common.diffuseTexture.texture, entry, textures,
                                     &common.transparent);
        texture_.set(0);
        textureEnabled_.set(1);
    } else {
        materialColour_.set(alphaSource_ == AlphaSource::DiffuseTexture
                                ? common.diffuse
                                : util::Vec4(1, 1, 1, common.diffuse.w));
        textureEnabled_.set(0);
    }
    transparency_.set(common.transparency);
    return true;
}

}  // namespace kv::viewer::rendering
