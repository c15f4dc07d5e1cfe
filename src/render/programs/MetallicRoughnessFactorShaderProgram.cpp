/*
 * Feeds a material's metallic and roughness values to the factor shader. `bindPrimitive` first
 * lets `bindShared` place the attributes, matrices and diffuse colour, then adds the two factors
 * and, when its picture is decoded, the metallic-roughness map on unit 1.
 */
#include "render/programs/MetallicRoughnessFactorShaderProgram.h"

#include "models/gltf/Material.h"
#include "render/shaders/Shaders.h"

namespace kv::viewer::rendering {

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
    const gltf::Material& material = *entry.material();
    // Without a block the factors are 0 and 1, a fully rough non-metal, and the material itself is
    // left as it was.
    if (!material.pbrMetallicRoughness) {
        metallicFactor_.set(0);
        roughnessFactor_.set(1);
        mapEnabled_.set(0);
        return true;
    }
    const gltf::PBRMetallicRoughness& block = *material.pbrMetallicRoughness;
    metallicFactor_.set(block.metallicFactor);
    roughnessFactor_.set(block.roughnessFactor);
    if (PrimitiveBinder::hasPicture(block.metallicRoughnessTexture.texture)) {
        glActiveTexture(GL_TEXTURE1);
        PrimitiveBinder::bindTexture(block.metallicRoughnessTexture.texture, entry, textures);
        // Unit 0 is made active again because other code, such as
        // `ModelShaderProgram::bindPrimitive`, binds its texture without choosing a unit.
        glActiveTexture(GL_TEXTURE0);
        map_.set(1);
        mapEnabled_.set(1);
    } else {
        mapEnabled_.set(0);
    }
    return true;
}

}  // namespace kv::viewer::rendering
