/*
 * Draws entries with only what a depth pass needs: one combined camera matrix, the model matrix
 * and the values that decide a fragment's alpha. The constructor looks up the uniforms once,
 * setCamera starts a pass, and bindPrimitive then skips the attributes and material when an entry
 * repeats the previous primitive.
 */
#include "render/programs/ShadowShaderProgram.h"

#include "models/gltf/Material.h"
#include "render/shaders/Shaders.h"
#include "scene/Camera.h"

namespace kv::viewer::rendering {

ShadowShaderProgram::ShadowShaderProgram()
    : ShaderProgram(shaders::kShadowVert, shaders::kShadowFrag) {
    if (!isLinked()) return;
    // The resets below act on the current program, so it has to be made current first.
    use();
    textureMatrix_.reset(*this);
    materialColour_.reset(*this, "uMaterialColor");
    alphaCutoff_.reset(*this, "uAlphaCutoff");
    textureEnabled_.reset(*this, "uTextureEnabled");
    texture_.reset(*this, "uTexture");
    inputs_.reset(*this);
}

void ShadowShaderProgram::setCamera(const std::shared_ptr<scenegraph::Camera>& camera) {
    sendMatrix(cameraMatrix_, camera->projection * camera->view);
    glActiveTexture(GL_TEXTURE0);
    gles20::Texture::getDefault()->bind();
    // Forgetting the primitive makes the first entry of each pass bind its attributes and material
    // anew.
    lastPrimitive_ = nullptr;
}

bool ShadowShaderProgram::bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                                        SharedBufferCache& buffers) {
    const scenegraph::Node& node = *entry.node;
    const gltf::Primitive& primitive = *entry.primitive();
    sendMatrix(modelMatrix_, node.worldMatrix);
    if (&primitive == lastPrimitive_) return true;
    // Cleared before binding, so that after a failure the next entry with this primitive is not
    // taken for one already bound.
    lastPrimitive_ = nullptr;
    if (!PrimitiveBinder::bindAttributes(entry, primitive, buffers, inputs_)) return false;
    lastPrimitive_ = &primitive;

    const gltf::Material& material = *entry.material();
    const gltf::KHRMaterialsCommon& common = *material.khrMaterialsCommon;
    alphaCutoff_.set(alphaCutoff(material));
    if (PrimitiveBinder::hasPicture(common.diffuseTexture.texture) &&
        (common.transparent || material.alphaMode == gltf::AlphaMode::MASK)) {
        // The diffuse alpha is left out here; the colour carries only the material's transparency
        // beside the picture.
        materialColour_.set({1, 1, 1, common.transparency});
        glActiveTexture(GL_TEXTURE0);
        PrimitiveBinder::bindTexture(common.diffuseTexture.texture, entry, textures);
        texture_.set(0);
        textureEnabled_.set(1);
        textureMatrix_.send(common.diffuseTexture, node);
    } else {
        // Without a picture both factors count: a diffuse alpha of 0.8 and a transparency of 0.5
        // send 0.4.
        materialColour_.set({1, 1, 1, common.diffuse.w * common.transparency});
        textureEnabled_.set(0);
    }
    return true;
}

}  // namespace kv::viewer::rendering
