/*
 * Gives its subclasses the camera, vertex and material-colour state they have in common, so that
 * they add only their own uniforms. The constructor looks up locations once the link has
 * succeeded; `setCamera` then prepares a run of primitives, and a subclass's `bindPrimitive` calls
 * `bindShared` for each. `surface_` tells whether a primitive is the one bound last, which lets a
 * repeat skip the material work.
 */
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
    surface_.reset(*this);
    materialColour_.reset(*this, "uMaterialColor");
    transparency_.reset(*this, "uTransparency");
    textureEnabled_.reset(*this, "uTextureEnabled");
    texture_.reset(*this, "uTexture");
}

void InspectionShaderProgram::setCamera(const std::shared_ptr<scenegraph::Camera>& camera) {
    surface_.setCamera(*camera);
    glActiveTexture(GL_TEXTURE0);
    // The untextured branch of `bindShared` binds nothing to unit 0, so the default texture is put
    // there beforehand.
    gles20::Texture::getDefault()->bind();
}

bool InspectionShaderProgram::bindShared(RenderEntry& entry, SharedTextureCache& textures,
                                         SharedBufferCache& buffers, bool* same) {
    const SurfaceUniforms::Bound bound = surface_.bind(entry, buffers);
    *same = bound == SurfaceUniforms::Bound::Again;
    // `Again` returns true, as the uniforms still hold; the other result that is not `Anew`
    // returns false, and the material is not touched.
    if (bound != SurfaceUniforms::Bound::Anew) return *same;

    gltf::KHRMaterialsCommon& common = *entry.material()->khrMaterialsCommon;
    // A cut-out needs its texture's alpha as much as a see-through material does.
    const bool textured = PrimitiveBinder::hasPicture(common.diffuseTexture.texture) &&
                          (alphaSource_ == AlphaSource::DiffuseTexture || common.transparent ||
                           entry.material()->alphaMode == gltf::AlphaMode::MASK);
    if (textured) {
        materialColour_.set({1, 1, 1, 1});
        glActiveTexture(GL_TEXTURE0);
        PrimitiveBinder::bindTexture(common.diffuseTexture.texture, entry, textures,
                                     &common.transparent);
        texture_.set(0);
        textureEnabled_.set(1);
    } else {
        // With `TransparentTextureAlpha`, a diffuse colour of (0.2, 0.4, 0.6, 0.5) is sent as (1,
        // 1, 1, 0.5): the alpha is kept and the colour dropped.
        materialColour_.set(alphaSource_ == AlphaSource::DiffuseTexture
                                ? common.diffuse
                                : util::Vec4(1, 1, 1, common.diffuse.w));
        textureEnabled_.set(0);
    }
    transparency_.set(common.transparency);
    return true;
}

}  // namespace kv::viewer::rendering
