/*
 * Writes a shader to fit the enabled lights and draws common materials with it. `setLights`
 * filters the lights, rebuilds the GLSL if their number or shadow use has changed, and sends each
 * light to the uniforms of the same index. `setCamera` and `bindPrimitive` follow for the
 * geometry. `lights_` ties the steps together: its entry i describes the code compiled for light i
 * and holds that light's uniform locations.
 */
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

// Assembles both shaders from snippets, one set per entry of `lights_`. For two lights of which
// only the second casts shadows, the fragment shader declares lights 0 and 1, and the vertex
// shader gets shadow code for index 1 alone.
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
    // The setting is compiled in, so the text keeps the value read here until the next rebuild.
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
    // The link failed: drop shadows from every light and try again without them. With no shadows
    // to drop, the text would come out the same, so there is no second try. Clearing
    // `shadowsAllowed_` first keeps the recursion to one step.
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
        light.uniforms.reset(*this, static_cast<int>(i));
        light.shadowMaps.reset(*this, static_cast<int>(i));
    }
    // The `CachedUniform` resets below send starting values, which reach only the program in use.
    use();
    surface_.reset(*this);
    viewport_.reset(*this);
    ambientOcclusion_.reset(*this);
    materialColour_.reset(*this, "uMaterialColor");
    specularColour_.reset(*this, "uSpecularColor");
    shininess_.reset(*this, "uShininess");
    transparency_.reset(*this, "uTransparency");
    shadowOnly_.reset(*this, "uShadowOnly");
    textureEnabled_.reset(*this, "uTextureEnabled");
    texture_.reset(*this, "uTexture");
    textureMatrix_.reset(*this);
    ambientColour_ = uniformLocation("uAmbientColor");
}

void ModelShaderProgram::setViewport(int x, int y, int width, int height) {
    viewport_.set(x, y, width, height);
}

void ModelShaderProgram::setLights(const std::shared_ptr<scenegraph::Camera>& camera,
                                   const util::Vec3& ambient,
                                   const std::vector<std::shared_ptr<scenegraph::Light>>& lights,
                                   const std::shared_ptr<gles20::Texture>& ambientOcclusion) {
    std::vector<const scenegraph::Light*> enabled;
    enabled.reserve(lights.size());
    for (const auto& light : lights) {
        // Null and disabled lights are left out here, so every index from now on counts enabled
        // lights, not entries of `lights`.
        if (light && light->enabled) enabled.push_back(light.get());
    }
    const auto wantsShadow = [&](const scenegraph::Light& light) {
        return light.castShadows && shadowsAllowed_ && light.viewShadowMap && light.sceneShadowMap;
    };
    // Compares count and shadow use position by position. Going from shadowing, plain to plain,
    // shadowing forces a rebuild, as the code is tied to the index; a new colour or direction does
    // not.
    bool same = enabled.size() == lights_.size();
    for (size_t i = 0; same && i < enabled.size(); ++i) {
        same = lights_[i].castsShadow == wantsShadow(*enabled[i]);
    }
    if (!same) {
        // Fresh records drop the locations of the old program; `lookUpLocations` fills them in
        // after a successful link.
        lights_.assign(enabled.size(), LightRecord());
        for (size_t i = 0; i < enabled.size(); ++i)
            lights_[i].castsShadow = wantsShadow(*enabled[i]);
        generateSources();
        use();
    }

    glUniform3f(ambientColour_, ambient.x, ambient.y, ambient.z);
    ambientOcclusion_.send(ambientOcclusion, kAmbientUnit);
    const util::Mat4& view = camera->view;
    // Counts up by two per shadowing light only. With three lights of which the first and third
    // cast shadows, these take units 2 and 3, then 4 and 5.
    int unit = kFirstShadowUnit;
    for (size_t i = 0; i < enabled.size() && i < lights_.size(); ++i) {
        const scenegraph::Light& light = *enabled[i];
        const LightRecord& record = lights_[i];
        record.uniforms.sendColour(light);
        record.uniforms.sendPosition(light, view);
        // Asks the record and not the light, because a failed link may have just removed the
        // shadow code that the light wanted.
        if (!record.castsShadow) continue;
        record.shadowMaps.send(light, unit);
        unit += 2;
    }
    glActiveTexture(GL_TEXTURE0);
}

void ModelShaderProgram::setCamera(const std::shared_ptr<scenegraph::Camera>& camera) {
    surface_.setCamera(*camera);
    // `bindPrimitive` binds the diffuse texture without choosing a unit, so unit 0 has to be
    // active from here on. The default texture covers primitives that have none.
    glActiveTexture(GL_TEXTURE0);
    gles20::Texture::getDefault()->bind();
}

bool ModelShaderProgram::bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                                       SharedBufferCache& buffers) {
    const SurfaceUniforms::Bound bound = surface_.bind(entry, buffers);
    // `Again` means that this primitive's uniforms are still set, so it can be drawn at once.
    if (bound != SurfaceUniforms::Bound::Anew) return bound == SurfaceUniforms::Bound::Again;

    gltf::KHRMaterialsCommon& common = *entry.material()->khrMaterialsCommon;
    shadowOnly_.set(common.shadowOnly ? 1 : 0);
    materialColour_.set(common.diffuse);
    if (PrimitiveBinder::hasPicture(common.diffuseTexture.texture)) {
        // Passing the material's flag lets a newly made texture with alpha mark the material as
        // transparent.
        PrimitiveBinder::bindTexture(common.diffuseTexture.texture, entry, textures,
                                     &common.transparent);
        texture_.set(0);
        textureEnabled_.set(1);
        // Sent only with a texture, since nothing else depends on the link's transform.
        textureMatrix_.send(common.diffuseTexture, *entry.node);
    } else {
        textureEnabled_.set(0);
    }
    specularColour_.set(common.specular);
    shininess_.set(common.shininess);
    transparency_.set(common.transparency);
    return true;
}

}  // namespace kv::viewer::rendering
