#include "render/programs/InspectionShaderProgram.h"

#include "models/gltf/Material.h"
#include "render/programs/ModelShaderProgram.h"
#include "render/programs/ShaderText.h"
#include "render/shaders/Shaders.h"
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

MetallicRoughnessFactorShaderProgram::MetallicRoughnessFactorShaderProgram()
    : InspectionShaderProgram(shaders::kPlainVert, shaders::kFactorFrag,
                              AlphaSource::DiffuseTexture) {
    if (!isLinked()) return;
    metallicFactor_.reset(*this, "uMetallicFactor");
    roughnessFactor_.reset(*this, "uRoughnessFactor");
    mapEnabled_.reset(*this, "uMetallicRoughnessMapEnabled");
    map_.reset(*this, "uMetallicRoughnessMap");
}

bool MetallicRoughnessFactorShaderProgram::bindPrimitive(RenderEntry& entry,
                                                         SharedTextureCache& textures,
                                                         SharedBufferCache& buffers) {
    bool same = false;
    if (!bindShared(entry, textures, buffers, &same)) return false;
    if (same) return true;
    const gltf::Material& material = *entry.primitive()->material;
    if (!material.pbrMetallicRoughness) {
        metallicFactor_.set(0);
        roughnessFactor_.set(1);
        mapEnabled_.set(0);
        return true;
    }
    const gltf::PBRMetallicRoughness& block = *material.pbrMetallicRoughness;
    metallicFactor_.set(block.metallicFactor);
    roughnessFactor_.set(block.roughnessFactor);
    if (block.metallicRoughnessTexture.texture) {
        glActiveTexture(GL_TEXTURE1);
        PrimitiveBinder::bindTexture(block.metallicRoughnessTexture.texture, entry, textures);
        glActiveTexture(GL_TEXTURE0);
        map_.set(1);
        mapEnabled_.set(1);
    } else {
        mapEnabled_.set(0);
    }
    return true;
}

namespace {

std::string normalSource(const char* shader, bool useNormalMap) {
    return fill(shader, {{"defines", useNormalMap ? "#define USENORMALMAP\n" : ""}});
}

}  // namespace

NormalShaderProgram::NormalShaderProgram(bool useNormalMap)
    : InspectionShaderProgram(normalSource(shaders::kNormalVert, useNormalMap).c_str(),
                              normalSource(shaders::kNormalFrag, useNormalMap).c_str(),
                              AlphaSource::DiffuseTexture),
      useNormalMap_(useNormalMap) {
    if (!isLinked() || !useNormalMap) return;
    normalTextureEnabled_.reset(*this, "uNormalTextureEnabled");
    normalTexture_.reset(*this, "uNormalTexture");
}

bool NormalShaderProgram::bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                                        SharedBufferCache& buffers) {
    bool same = false;
    if (!bindShared(entry, textures, buffers, &same)) return false;
    if (same || !useNormalMap_) return true;
    const gltf::NormalTextureLink& link = entry.primitive()->material->normalTexture;
    if (link.texture) {
        glActiveTexture(GL_TEXTURE1);
        PrimitiveBinder::bindTexture(link.texture, entry, textures);
        glActiveTexture(GL_TEXTURE0);
        normalTexture_.set(1);
        normalTextureEnabled_.set(1);
    } else {
        normalTextureEnabled_.set(0);
    }
    return true;
}

NormalDepthShaderProgram::NormalDepthShaderProgram()
    : InspectionShaderProgram(shaders::kNormalDepthVert, shaders::kNormalDepthFrag,
                              AlphaSource::TransparentTextureAlpha) {}

bool NormalDepthShaderProgram::bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                                             SharedBufferCache& buffers) {
    bool same = false;
    return bindShared(entry, textures, buffers, &same);
}

DepthShaderProgram::DepthShaderProgram()
    : InspectionShaderProgram(shaders::kPlainVert, shaders::kDepthFrag,
                              AlphaSource::DiffuseTexture) {}

bool DepthShaderProgram::bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                                       SharedBufferCache& buffers) {
    bool same = false;
    return bindShared(entry, textures, buffers, &same);
}

}  // namespace kv::viewer::rendering
