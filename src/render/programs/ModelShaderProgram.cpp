#include "render/programs/ModelShaderProgram.h"

#include <string>

#include "foundation/Color.h"
#include "models/gltf/Material.h"
#include "render/ShadowMap.h"
#include "render/programs/ShaderText.h"
#include "render/shaders/Shaders.h"
#include "scene/Camera.h"
#include "scene/Light.h"

namespace kv::viewer::rendering {

ModelShaderProgram::ModelShaderProgram() {
    generateSources();
}

void ModelShaderProgram::generateSources() {
    std::string vertexDeclarations;
    std::string vertexStatements;
    std::string fragmentDeclarations;
    std::string fragmentStatements;
    for (size_t i = 0; i < lights_.size(); ++i) {
        const int index = static_cast<int>(i);
        fragmentDeclarations += indexed(shaders::kModelLightFrag, index);
        if (lights_[i].castsShadow) {
            vertexDeclarations += indexed(shaders::kModelShadowVert, index);
            vertexStatements += indexed(shaders::kModelShadowPositionVert, index);
            fragmentDeclarations += indexed(shaders::kModelShadowLightFrag, index);
            fragmentStatements += indexed(shaders::kModelShadowLightTermFrag, index);
        } else {
            fragmentStatements += indexed(shaders::kModelLightTermFrag, index);
        }
    }
    const std::string defines = util::useLinearColors ? "#define GAMMA\n" : "";
    const bool linked =
        setSources(fill(shaders::kModelVert, {{"defines", ""},
                                              {"declarations", vertexDeclarations},
                                              {"statements", vertexStatements}}),
                   fill(shaders::kModelFrag, {{"defines", defines},
                                              {"declarations", fragmentDeclarations},
                                              {"statements", fragmentStatements}}));
    if (linked) {
        lookUpLocations();
        return;
    }
    bool hadShadows = false;
    for (LightRecord& light : lights_) {
        hadShadows = hadShadows || light.castsShadow;
        light.castsShadow = false;
    }
    if (shadowsAllowed_ && hadShadows) {
        shadowsAllowed_ = false;
        generateSources();
    }
}

void ModelShaderProgram::lookUpLocations() {
    for (size_t i = 0; i < lights_.size(); ++i) {
        LightRecord& light = lights_[i];
        const std::string suffix = "_" + std::to_string(i);
        const auto location = [&](const char* base) {
            return uniformLocation((base + suffix).c_str());
        };
        light.colour = location("uLightColor");
        light.position = location("uLightPosition");
        light.shadowMap = location("uShadowMap");
        light.lightMatrix = location("uLightMatrix");
        light.globalShadowMap = location("uGlobalShadowMap");
        light.globalLightMatrix = location("uGlobalLightMatrix");
    }
    use();
    materialColour_.reset(*this, "uMaterialColor");
    specularColour_.reset(*this, "uSpecularColor");
    shininess_.reset(*this, "uShininess");
    transparency_.reset(*this, "uTransparency");
    cutSection_.reset(*this, "uCutSection");
    shadowOnly_.reset(*this, "uShadowOnly");
    textureEnabled_.reset(*this, "uTextureEnabled");
    texture_.reset(*this, "uTexture");
    inputs_.reset(*this);
    modelMatrix_ = uniformLocation("uModelMatrix");
    cameraMatrix_ = uniformLocation("uCameraMatrix");
    cameraProjection_ = uniformLocation("uCameraProjection");
    ambientColour_ = uniformLocation("uAmbientColor");
    textureMatrix_ = uniformLocation("uTextureMatrix");
    ambientEnabled_ = uniformLocation("uAmbientEnabled");
    ambientMap_ = uniformLocation("uAmbientMap");
    viewportLocation_ = uniformLocation("uViewport");
    glUniform4f(viewportLocation_, viewport_.x, viewport_.y, viewport_.z, viewport_.w);
    lastPrimitive_ = nullptr;
}

void ModelShaderProgram::setViewport(int x, int y, int width, int height) {
    viewport_ = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                 static_cast<float>(height)};
    glUniform4f(viewportLocation_, viewport_.x, viewport_.y, viewport_.z, viewport_.w);
}

void ModelShaderProgram::setLights(const std::shared_ptr<scenegraph::Camera>& camera,
                                   const util::Vec3& ambient,
                                   const std::vector<std::shared_ptr<scenegraph::Light>>& lights,
                                   const std::shared_ptr<gles20::Texture>& ambientOcclusion) {
    std::vector<const scenegraph::Light*> enabled;
    enabled.reserve(lights.size());
    for (const auto& light : lights) {
        if (light && light->enabled) enabled.push_back(light.get());
    }
    const auto wantsShadow = [&](const scenegraph::Light& light) {
        return light.castShadows && shadowsAllowed_ && light.viewShadowMap && light.sceneShadowMap;
    };
    bool same = enabled.size() == lights_.size();
    for (size_t i = 0; same && i < enabled.size(); ++i) {
        same = lights_[i].castsShadow == wantsShadow(*enabled[i]);
    }
    if (!same) {
        lights_.assign(enabled.size(), LightRecord());
        for (size_t i = 0; i < enabled.size(); ++i)
            lights_[i].castsShadow = wantsShadow(*enabled[i]);
        generateSources();
        use();
    }

    glUniform3f(ambientColour_, ambient.x, ambient.y, ambient.z);
    if (ambientOcclusion) {
        glActiveTexture(GL_TEXTURE1);
        ambientOcclusion->bind();
        glUniform1i(ambientEnabled_, 1);
        glUniform1i(ambientMap_, 1);
    } else {
        glUniform1i(ambientEnabled_, 0);
    }
    const util::Mat4& view = camera->view;
    int unit = kFirstShadowUnit;
    for (size_t i = 0; i < enabled.size() && i < lights_.size(); ++i) {
        const scenegraph::Light& light = *enabled[i];
        const LightRecord& record = lights_[i];
        glUniform3f(record.colour, light.colour.x, light.colour.y, light.colour.z);
        const util::Vec4 position = view * light.getWorldPosition();
        glUniform4f(record.position, position.x, position.y, position.z, position.w);
        if (!record.castsShadow) continue;
        sendMatrix(record.lightMatrix, shadowMatrix(*light.viewShadowMap->camera));
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        light.viewShadowMap->depthTexture->bind();
        glUniform1i(record.shadowMap, unit);
        sendMatrix(record.globalLightMatrix, shadowMatrix(*light.sceneShadowMap->camera));
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit + 1));
        light.sceneShadowMap->depthTexture->bind();
        glUniform1i(record.globalShadowMap, unit + 1);
        unit += 2;
    }
    glActiveTexture(GL_TEXTURE0);
}

void ModelShaderProgram::setCamera(const std::shared_ptr<scenegraph::Camera>& camera) {
    sendMatrix(cameraProjection_, camera->projection);
    sendMatrix(cameraMatrix_, camera->view);
    lastPrimitive_ = nullptr;
    glActiveTexture(GL_TEXTURE0);
    gles20::Texture::getDefault()->bind();
}

bool ModelShaderProgram::bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                                       SharedBufferCache& buffers) {
    const scenegraph::Node& node = *entry.node;
    const gltf::Primitive& primitive = *entry.primitive();
    cutSection_.set(cutValue(node));
    sendMatrix(modelMatrix_, node.worldMatrix);
    if (&primitive == lastPrimitive_) return true;
    lastPrimitive_ = nullptr;
    if (!PrimitiveBinder::bindAttributes(entry, primitive, buffers, inputs_)) return false;
    lastPrimitive_ = &primitive;

    gltf::KHRMaterialsCommon& common = *primitive.material->khrMaterialsCommon;
    shadowOnly_.set(common.shadowOnly ? 1 : 0);
    materialColour_.set(common.diffuse);
    if (common.diffuseTexture.texture) {
        PrimitiveBinder::bindTexture(common.diffuseTexture.texture, entry, textures,
                                     &common.transparent);
        texture_.set(0);
        textureEnabled_.set(1);
        sendMatrix(textureMatrix_,
                   PrimitiveBinder::textureMatrix(common.diffuseTexture, node.textureMatrix));
    } else {
        textureEnabled_.set(0);
    }
    specularColour_.set(common.specular);
    shininess_.set(common.shininess);
    transparency_.set(common.transparency);
    return true;
}

}  // namespace kv::viewer::rendering
