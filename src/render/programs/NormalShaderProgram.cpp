/*
 * Draws normals as colours, in one of two variants fixed at construction. Both shaders get the
 * same define, and only the variant with normal maps looks up and sends the two extra uniforms
 * after `bindShared` has done the common part.
 */
#include "render/programs/NormalShaderProgram.h"

#include "models/gltf/Material.h"
#include "render/programs/ShaderText.h"
#include "render/shaders/Shaders.h"

namespace kv::viewer::rendering {

namespace {

std::string normalSource(const char* shader, bool useNormalMap) {
    return fill(shader, {{"defines", useNormalMap ? "#define USENORMALMAP\n" : ""}});
}

}  // namespace

// The strings from `normalSource` are temporaries that live until the base constructor returns, so
// their `c_str()` pointers hold only for that call and must not be kept.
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
    // The variant without normal maps stops here, as its two uniforms were never looked up.
    if (same || !useNormalMap_) return true;
    const gltf::NormalTextureLink& link = entry.material()->normalTexture;
    if (PrimitiveBinder::hasPicture(link.texture)) {
        glActiveTexture(GL_TEXTURE1);
        PrimitiveBinder::bindTexture(link.texture, entry, textures);
        // Later texture binds may rely on unit 0 being active.
        glActiveTexture(GL_TEXTURE0);
        normalTexture_.set(1);
        normalTextureEnabled_.set(1);
    } else {
        normalTextureEnabled_.set(0);
    }
    return true;
}

}  // namespace kv::viewer::rendering
