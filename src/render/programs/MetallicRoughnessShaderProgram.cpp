#include "render/programs/MetallicRoughnessShaderProgram.h"

#include <algorithm>
#include <string>

#include "models/gltf/Material.h"
#include "render/ShadowMap.h"
#include "render/programs/ShaderText.h"
#include "render/shaders/Shaders.h"
#include "scene/Camera.h"
#include "scene/Light.h"

namespace kv::viewer::rendering {
namespace {

/// The lowest opacity that transmission leaves, so that glass stays visible.
constexpr float kMinTransmittedAlpha = 0.25f;

/// Made from the common record, for materials that come without one.
gltf::PBRMetallicRoughness blockFromCommon(const gltf::KHRMaterialsCommon& common) {
    gltf::PBRMetallicRoughness block;
    block.baseColorFactor = common.diffuse;
    block.baseColorTexture = common.diffuseTexture;
    if (block.baseColorTexture.texture) block.baseColorFactor = {1, 1, 1, 1};
    block.metallicFactor = 0;
    block.roughnessFactor = 1;
    return block;
}

}  // namespace

MetallicRoughnessShaderProgram::MetallicRoughnessShaderProgram() {
    generateSources();
}

void MetallicRoughnessShaderProgram::generateSources() {
    std::string defines;
    if (shadows_) defines += "#define SHADOWS\n";
    if (environment_) defines += "#define ENVMAP\n";
    if (environment_ && equirectangular_) defines += "#define ENVMAP_EQUIRECT\n";
    const bool linked = setSources(fill(shaders::kMetallicRoughnessVert, {{"defines", defines}}),
                                   fill(shaders::kMetallicRoughnessFrag, {{"defines", defines}}));
    if (!linked) {
        if (shadowsAllowed_ && shadows_) {
            shadowsAllowed_ = false;
            shadows_ = false;
            generateSources();
        }
        return;
    }
    use();
    modelMatrix_ = uniformLocation("uModelMatrix");
    cameraMatrix_ = uniformLocation("uCameraMatrix");
    cameraProjection_ = uniformLocation("uCameraProjection");
    textureMatrix_ = uniformLocation("uTextureMatrix");
    ambientEnabled_ = uniformLocation("uAmbientEnabled");
    ambientMap_ = uniformLocation("uAmbientMap");
    viewportLocation_ = uniformLocation("uViewport");
    environmentMap_ = uniformLocation("uEnvMap");
    lightPosition_ = uniformLocation("uLightPosition_0");
    lightMatrix_ = uniformLocation("uLightMatrix_0");
    globalLightMatrix_ = uniformLocation("uGlobalLightMatrix_0");
    shadowMap_ = uniformLocation("uShadowMap_0");
    globalShadowMap_ = uniformLocation("uGlobalShadowMap_0");
    inputs_.reset(*this);
    metallicFactor_.reset(*this, "uMetallicFactor");
    roughnessFactor_.reset(*this, "uRoughnessFactor");
    transparency_.reset(*this, "uTransparency");
    cutSection_.reset(*this, "uCutSection");
    materialColour_.reset(*this, "uMaterialColor");
    texture_.reset(*this, "uTexture");
    textureEnabled_.reset(*this, "uTextureEnabled");
    metallicRoughnessTexture_.reset(*this, "uMetallicRoughnessTexture");
    metallicRoughnessTextureEnabled_.reset(*this, "uMetallicRoughnessTextureEnabled");
    normalTexture_.reset(*this, "uNormalTexture");
    normalTextureEnabled_.reset(*this, "uNormalTextureEnabled");
    glUniform4f(viewportLocation_, viewport_.x, viewport_.y, viewport_.z, viewport_.w);
    lastPrimitive_ = nullptr;
}

void MetallicRoughnessShaderProgram::setViewport(int x, int y, int width, int height) {
    viewport_ = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                 static_cast<float>(height)};
    glUniform4f(viewportLocation_, viewport_.x, viewport_.y, viewport_.z, viewport_.w);
}

void MetallicRoughnessShaderProgram::setLights(
    const std::shared_ptr<scenegraph::Camera>& camera, const util::Vec3&,
    const std::vector<std::shared_ptr<scenegraph::Light>>& lights,
    const std::shared_ptr<gles20::Texture>& ambientOcclusion, GLuint environment,
    bool equirectangular) {
    const scenegraph::Light* first = lights.empty() ? nullptr : lights.front().get();
    const bool wantShadows = shadowsAllowed_ && first && first->castShadows &&
                             first->viewShadowMap && first->sceneShadowMap;
    const bool wantEnvironment = environment != 0;
    if (wantEnvironment != environment_ || equirectangular != equirectangular_ ||
        wantShadows != shadows_) {
        environment_ = wantEnvironment;
        equirectangular_ = equirectangular;
        shadows_ = wantShadows;
        generateSources();
        use();
    }

    if (ambientOcclusion) {
        glActiveTexture(GL_TEXTURE0 + kAmbientUnit);
        ambientOcclusion->bind();
        glUniform1i(ambientEnabled_, 1);
        glUniform1i(ambientMap_, kAmbientUnit);
    } else {
        glUniform1i(ambientEnabled_, 0);
    }
    if (first) {
        const util::Vec4 position = camera->view * first->getWorldPosition();
        glUniform4f(lightPosition_, position.x, position.y, position.z, position.w);
        if (shadows_) {
            sendMatrix(lightMatrix_, shadowMatrix(*first->viewShadowMap->camera));
            glActiveTexture(GL_TEXTURE0 + kShadowUnit);
            first->viewShadowMap->depthTexture->bind();
            glUniform1i(shadowMap_, kShadowUnit);
            sendMatrix(globalLightMatrix_, shadowMatrix(*first->sceneShadowMap->camera));
            glActiveTexture(GL_TEXTURE0 + kSceneShadowUnit);
            first->sceneShadowMap->depthTexture->bind();
            glUniform1i(globalShadowMap_, kSceneShadowUnit);
        }
    }
    if (environment_) {
        glActiveTexture(GL_TEXTURE0 + kEnvironmentUnit);
        glBindTexture(equirectangular_ ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, environment);
        glUniform1i(environmentMap_, kEnvironmentUnit);
    }
    glActiveTexture(GL_TEXTURE0);
}

void MetallicRoughnessShaderProgram::setCamera(const std::shared_ptr<scenegraph::Camera>& camera) {
    sendMatrix(cameraProjection_, camera->projection);
    sendMatrix(cameraMatrix_, camera->view);
    lastPrimitive_ = nullptr;
}

bool MetallicRoughnessShaderProgram::bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                                                   SharedBufferCache& buffers) {
    const scenegraph::Node& node = *entry.node;
    const gltf::Primitive& primitive = *entry.primitive();
    cutSection_.set(cutValue(node));
    sendMatrix(modelMatrix_, node.worldMatrix);
    if (&primitive == lastPrimitive_) return true;
    lastPrimitive_ = nullptr;
    if (!PrimitiveBinder::bindAttributes(entry, primitive, buffers, inputs_)) return false;
    lastPrimitive_ = &primitive;

    gltf::Material& material = *primitive.material;
    if (!material.pbrMetallicRoughness) {
        material.pbrMetallicRoughness = blockFromCommon(*material.khrMaterialsCommon);
    }
    const gltf::PBRMetallicRoughness& block = *material.pbrMetallicRoughness;
    const auto bindOn = [&](int unit, const gltf::TextureLink& link, CachedUniform<int>& sampler,
                            CachedUniform<int>& enabled) {
        if (!link.texture) {
            enabled.set(0);
            return false;
        }
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        PrimitiveBinder::bindTexture(link.texture, entry, textures);
        sampler.set(unit);
        enabled.set(1);
        return true;
    };
    const bool metallicRoughness =
        bindOn(kMetallicRoughnessUnit, block.metallicRoughnessTexture, metallicRoughnessTexture_,
               metallicRoughnessTextureEnabled_);
    const bool normal =
        bindOn(kNormalUnit, material.normalTexture, normalTexture_, normalTextureEnabled_);
    float alpha = block.baseColorFactor.w;
    if (material.khrMaterialsTransmission) {
        alpha = std::max(1 - material.khrMaterialsTransmission->transmissionFactor,
                         kMinTransmittedAlpha);
    }
    materialColour_.set({block.baseColorFactor.xyz(), alpha});
    const bool baseColour =
        bindOn(kBaseColourUnit, block.baseColorTexture, texture_, textureEnabled_);
    glActiveTexture(GL_TEXTURE0);
    if (baseColour || normal || metallicRoughness) {
        const gltf::TextureLink& link = baseColour ? block.baseColorTexture
                                        : normal   ? material.normalTexture
                                                   : block.metallicRoughnessTexture;
        sendMatrix(textureMatrix_, PrimitiveBinder::textureMatrix(link, node.textureMatrix));
    }
    metallicFactor_.set(block.metallicFactor);
    roughnessFactor_.set(block.roughnessFactor);
    transparency_.set(1.0f);
    return true;
}

}  // namespace kv::viewer::rendering
