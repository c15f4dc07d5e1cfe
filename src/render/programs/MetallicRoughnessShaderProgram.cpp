/*
 * Shades metallic-roughness materials with GLSL assembled from `#define` switches. `setLights`
 * compares the features a frame needs with those compiled in, and rebuilds the program through
 * `generateSources` and `lookUpLocations` before it sends any light data. `bindPrimitive` then
 * sends one material at a time, each texture on its own fixed unit. The feature flags always
 * describe the text last handed to the compiler, so they also decide which maps are sent.
 */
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
    // The texture replaces the diffuse colour instead of being tinted by it, alpha included: (0.8,
    // 0.2, 0.2, 0.5) with a texture becomes (1, 1, 1, 1).
    if (block.baseColorTexture.texture) block.baseColorFactor = {1, 1, 1, 1};
    block.metallicFactor = 0;
    block.roughnessFactor = 1;
    return block;
}

}  // namespace

MetallicRoughnessShaderProgram::MetallicRoughnessShaderProgram() {
    generateSources();
}

// Builds the program for the current flags. If the link fails with shadow code in it, shadows are
// given up for good and the build is tried once more; `shadowsAllowed_` is cleared before the
// recursion, so that it ends there. `setLights` honours the same flag and does not ask for shadows
// again, which would otherwise repeat the failed build every frame.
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
    lookUpLocations();
}

void MetallicRoughnessShaderProgram::lookUpLocations() {
    // Must come first: `CachedUniform::reset` sends a starting value at once, and glUniform calls
    // write to the program in use.
    use();
    surface_.reset(*this);
    viewport_.reset(*this);
    ambientOcclusion_.reset(*this);
    shadowMaps_.reset(*this, 0);
    textureMatrix_.reset(*this);
    environmentMap_ = uniformLocation("uEnvMap");
    light_.reset(*this, 0);
    metallicFactor_.reset(*this, "uMetallicFactor");
    roughnessFactor_.reset(*this, "uRoughnessFactor");
    transparency_.reset(*this, "uTransparency");
    materialColour_.reset(*this, "uMaterialColor");
    texture_.reset(*this, "uTexture");
    textureEnabled_.reset(*this, "uTextureEnabled");
    metallicRoughnessTexture_.reset(*this, "uMetallicRoughnessTexture");
    metallicRoughnessTextureEnabled_.reset(*this, "uMetallicRoughnessTextureEnabled");
    normalTexture_.reset(*this, "uNormalTexture");
    normalTextureEnabled_.reset(*this, "uNormalTextureEnabled");
}

void MetallicRoughnessShaderProgram::setViewport(int x, int y, int width, int height) {
    viewport_.set(x, y, width, height);
}

void MetallicRoughnessShaderProgram::setLights(
    const std::shared_ptr<scenegraph::Camera>& camera, const util::Vec3&,
    const std::vector<std::shared_ptr<scenegraph::Light>>& lights,
    const std::shared_ptr<gles20::Texture>& ambientOcclusion, GLuint environment,
    bool equirectangular) {
    // An empty list and a null first entry both give null here, which means no light data and no
    // shadows.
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
        // The calls below send uniforms directly, so the rebuilt program has to be the current
        // one.
        use();
    }

    ambientOcclusion_.send(ambientOcclusion, kAmbientUnit);
    if (first) {
        // Only the first light's direction counts here: its colour is the shader's own.
        light_.sendPosition(*first, camera->view);
        // Takes two units, `kShadowUnit` and `kSceneShadowUnit`, which is why the environment map
        // starts at 6.
        if (shadows_) shadowMaps_.send(*first, kShadowUnit);
    }
    if (environment_) {
        glActiveTexture(GL_TEXTURE0 + kEnvironmentUnit);
        // The target has to match the sampler type that `ENVMAP_EQUIRECT` selected when the source
        // was built.
        glBindTexture(equirectangular_ ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, environment);
        glUniform1i(environmentMap_, kEnvironmentUnit);
    }
    glActiveTexture(GL_TEXTURE0);
}

void MetallicRoughnessShaderProgram::setCamera(const std::shared_ptr<scenegraph::Camera>& camera) {
    surface_.setCamera(*camera);
}

bool MetallicRoughnessShaderProgram::bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                                                   SharedBufferCache& buffers) {
    const SurfaceUniforms::Bound bound = surface_.bind(entry, buffers);
    // A repeated primitive counts as bound, with its uniforms still in place; one that could not
    // be bound returns false.
    if (bound != SurfaceUniforms::Bound::Anew) return bound == SurfaceUniforms::Bound::Again;

    gltf::Material& material = *entry.material();
    if (!material.pbrMetallicRoughness) {
        // The block is stored in the material, so later binds find it, and so does
        // `MetallicRoughnessFactorShaderProgram`, which reads the same field. The common record
        // must exist whenever the block does not.
        material.pbrMetallicRoughness = blockFromCommon(*material.khrMaterialsCommon);
    }
    const gltf::PBRMetallicRoughness& block = *material.pbrMetallicRoughness;
    // Binds one texture to its unit and points the sampler at it, or switches the sampler's flag
    // off when there is no decoded picture. Leaves the given unit active and tells whether a
    // texture was bound.
    const auto bindOn = [&](int unit, const gltf::TextureLink& link, CachedUniform<int>& sampler,
                            CachedUniform<int>& enabled) {
        if (!PrimitiveBinder::hasPicture(link.texture)) {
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
        // Transmission replaces the base colour's alpha: a factor of 0.4 gives 0.6, while 0.9
        // would give 0.1 and is raised to 0.25.
        alpha = std::max(1 - material.khrMaterialsTransmission->transmissionFactor,
                         kMinTransmittedAlpha);
    }
    materialColour_.set({block.baseColorFactor.xyz(), alpha});
    const bool baseColour =
        bindOn(kBaseColourUnit, block.baseColorTexture, texture_, textureEnabled_);
    glActiveTexture(GL_TEXTURE0);
    // One matrix serves all three textures. It comes from the first one present, in the order base
    // colour, normal, metallic-roughness; with none bound, the old matrix may stay.
    if (baseColour || normal || metallicRoughness) {
        const gltf::TextureLink& link = baseColour ? block.baseColorTexture
                                        : normal   ? material.normalTexture
                                                   : block.metallicRoughnessTexture;
        textureMatrix_.send(link, *entry.node);
    }
    metallicFactor_.set(block.metallicFactor);
    roughnessFactor_.set(block.roughnessFactor);
    // Opacity already travels in the alpha of `materialColour_`, so this factor stays neutral.
    transparency_.set(1.0f);
    return true;
}

}  // namespace kv::viewer::rendering
