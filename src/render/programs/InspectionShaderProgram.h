#pragma once

#include "render/programs/PrimitiveBinder.h"
#include "render/programs/ShaderProgram.h"
#include "render/programs/SurfaceUniforms.h"

namespace kv::viewer::rendering {

/// The part that the fixed programs share, which show or record one property of the scene instead
/// of shading it: camera and model matrices, vertex inputs, and the material colour and
/// transparency by which their cut-outs leave holes. GL thread.
class InspectionShaderProgram : public ShaderProgram {
public:
    void setCamera(const std::shared_ptr<scenegraph::Camera>& camera) override;
    void end() override { surface_.end(); }

protected:
    /// How the material colour is found.
    enum class AlphaSource {
        /// The diffuse texture when there is one, else the diffuse colour.
        DiffuseTexture,
        /// Only the alpha, and only from the texture of materials flagged transparent or cut out.
        TransparentTextureAlpha,
    };

    /// Links the sources and looks up the shared locations.
    InspectionShaderProgram(const char* vertexSource, const char* fragmentSource,
                            AlphaSource alphaSource);

    /// The model matrix and cut value, then, unless the primitive is the one bound last, the
    /// attributes and the material colour. False without positions; `*same` tells whether the
    /// primitive was the last one, so that the rest is in place.
    bool bindShared(RenderEntry& entry, SharedTextureCache& textures, SharedBufferCache& buffers,
                    bool* same);

private:
    AlphaSource alphaSource_;
    SurfaceUniforms surface_;
    CachedUniform<util::Vec4> materialColour_;
    CachedUniform<float> transparency_;
    CachedUniform<int> textureEnabled_;
    CachedUniform<int> texture_;
};

}  // namespace kv::viewer::rendering
