/*
 * Each frame draws the target's subtree flat into an offscreen mask, grows that mask by passes
 * that alternate between two targets, and blends the result into the framebuffer that was bound on
 * entry. Nothing is drawn until initGL has run in the current context. GL buffers stay cached
 * between frames and are handed over when the target changes, so the mask drawing and getBuffer
 * work on one cache. Depth testing stays off from mask to composite, which is why hidden geometry
 * counts as well.
 */
#include "passes/OutlineRenderer.h"

#include <algorithm>

#include "passes/PassState.h"
#include "passes/shaders/Shaders.h"
#include "scene/Camera.h"
#include "scene/Node.h"

namespace kv::viewer::rendering {
namespace {

using gles20::GlContext;

/// 8-bit RGB: the mask in red, the glow in green.
const gles20::OffscreenTarget::Format kMaskFormat{GL_RGB, GL_NEAREST, false};
/// Parts less opaque than this do not count to the silhouette.
constexpr float kMinimumOpacity = 0.5f;

/// Clear parts of an item are not part of its silhouette. A primitive without a material is drawn
/// in the default one, opaque white.
bool isMasked(const gltf::Primitive& primitive) {
    // The two opacities are tested separately, not multiplied: 0.7 and 0.7 pass although their
    // product is 0.49, while 0.9 and 0.4 fail. A material without the common block counts as
    // opaque.
    if (!primitive.material) return true;
    const auto& common = primitive.material->khrMaterialsCommon;
    return !common ||
           (common->transparency >= kMinimumOpacity && common->diffuse.w >= kMinimumOpacity);
}

/// The caller's blending, given back after the composite.
struct BlendState {
    GLboolean enabled = GL_FALSE;
    GLint sourceRgb = GL_ONE;
    GLint destinationRgb = GL_ZERO;
    GLint sourceAlpha = GL_ONE;
    GLint destinationAlpha = GL_ZERO;

    static BlendState current() {
        BlendState state;
        state.enabled = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC_RGB, &state.sourceRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &state.destinationRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &state.sourceAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &state.destinationAlpha);
        return state;
    }

    // Expects blending to be enabled, as composite leaves it, so it only has to switch it off for
    // a caller that had it off.
    void restore() const {
        glBlendFuncSeparate(static_cast<GLenum>(sourceRgb), static_cast<GLenum>(destinationRgb),
                            static_cast<GLenum>(sourceAlpha),
                            static_cast<GLenum>(destinationAlpha));
        if (!enabled) glDisable(GL_BLEND);
    }
};

}  // namespace

OutlineRenderer::OutlineRenderer() = default;
OutlineRenderer::~OutlineRenderer() = default;

// The target node survives a new context; with the caches emptied, its buffers are uploaded again
// by the next mask.
void OutlineRenderer::initGL() {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    maskProgram_ = std::make_unique<gles20::Program>(passShaders::kOutlineMaskVert,
                                                     passShaders::kOutlineMaskFrag);
    maskInputs_.reset(*maskProgram_);
    viewProjection_ = maskProgram_->uniformLocation("uViewProjectionMatrix");
    model_ = maskProgram_->uniformLocation("uModelMatrix");
    dilateProgram_ = std::make_unique<gles20::Program>(passShaders::kScreenQuadVert,
                                                       passShaders::kOutlineDilateFrag);
    dilatePosition_ = dilateProgram_->attributeLocation("aPosition");
    dilateTexCoord_ = dilateProgram_->attributeLocation("aTexCoord");
    dilateTexture_ = dilateProgram_->uniformLocation("uTexture");
    size_ = dilateProgram_->uniformLocation("uSize");
    falloffLocation_ = dilateProgram_->uniformLocation("uFalloff");
    compositeProgram_ = std::make_unique<gles20::Program>(passShaders::kScreenQuadVert,
                                                          passShaders::kOutlineCompositeFrag);
    compositePosition_ = compositeProgram_->attributeLocation("aPosition");
    compositeTexCoord_ = compositeProgram_->attributeLocation("aTexCoord");
    compositeTexture_ = compositeProgram_->uniformLocation("uTexture");
    themeColorLocation_ = compositeProgram_->uniformLocation("uThemeColor");
    quad_ = std::make_unique<gles20::FullScreenQuad>();
    generation_ = GlContext::generation();
    // Names of an earlier context are abandoned, never deleted in this one.
    targets_ = {};
    cache_.bufferCache.clear();
    previous_.clear();
    shared_.clear();
}

void OutlineRenderer::setPasses(const uint8_t& passes, const uint8_t& falloff) {
    passes_ = passes;
    falloff_ = falloff;
}

void OutlineRenderer::setTarget(const std::shared_ptr<scenegraph::Node>& node) {
    // Setting the same node again must not raise the flag, or the cached buffers would be shuffled
    // for nothing.
    if (node == target_) return;
    target_ = node;
    targetChanged_ = true;
}

void OutlineRenderer::render(const std::shared_ptr<scenegraph::Camera>& camera, int x, int y,
                             int width, int height) {
    // An early return leaves targetChanged_ set, so the buffer handover waits for the first frame
    // that really draws.
    if (!target_ || !GlContext::isCurrent(generation_) || width < 1 || height < 1) return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    GLint framebuffer = 0;
    // Read before makeTargets and bind, which may change the binding; composite needs it to get
    // back to the caller's framebuffer.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);

    int w = width;
    int h = height;
    // A viewport beyond the texture limit gets a smaller mask that composite stretches: with a
    // limit of 4096, a width of 5000 is drawn at 4096. The band is then counted in mask pixels,
    // not screen pixels.
    if (maxTextureSize_ >= 1) {
        w = std::min(width, maxTextureSize_);
        h = std::min(height, maxTextureSize_);
    }
    makeTargets(w, h);
    targets_[0]->bind();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    maskProgram_->use();
    const util::Mat4 viewProjection = camera->projection * camera->view;
    sendMatrix(viewProjection_, viewProjection);
    if (targetChanged_) {
        // previous_ holds the old target's buffers through the mask drawing while shared_ offers
        // them by view. The clear matters because a moved-from map has no guaranteed content.
        previous_ = std::move(cache_.bufferCache);
        cache_.bufferCache.clear();
        for (const auto& [view, buffer] : previous_) shared_[view] = buffer;
    }
    drawMask(target_);
    maskInputs_.disableAll();
    // Runs only after drawMask has picked what it can reuse; this lets go of the old buffers that
    // the new target did not take over.
    if (targetChanged_) {
        previous_.clear();
        shared_.clear();
        targetChanged_ = false;
    }

    // The last node drawn may have been mirrored and left clockwise winding, with which face
    // culling would drop the quad.
    glFrontFace(GL_CCW);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    dilate(w, h);
    composite(framebuffer, x, y, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    restoreClearColor();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void OutlineRenderer::makeTargets(int width, int height) {
    // Both targets are always made together with one size, so checking the first answers for the
    // pair. The generation test keeps a target of another context from being reused.
    const auto& mask = targets_[0];
    if (mask && GlContext::isCurrent(mask->framebuffer().generation()) && mask->width() == width &&
        mask->height() == height) {
        return;
    }
    for (auto& target : targets_) {
        // Releasing the old target first avoids holding both sizes in memory at once.
        target.reset();
        target = std::make_unique<gles20::OffscreenTarget>(width, height, kMaskFormat);
    }
}

void OutlineRenderer::drawMask(const std::shared_ptr<scenegraph::Node>& node) {
    const std::shared_ptr<gltf::Node>& gltfNode = node->getGltfNode();
    if (gltfNode && !gltfNode->meshes.empty()) {
        sendMatrix(model_, node->worldMatrix);
        // Mirroring reverses the winding of the triangles on screen, so the front face is swapped
        // to match.
        glFrontFace(node->effectiveMirrored ? GL_CW : GL_CCW);
        for (const auto& mesh : gltfNode->meshes) {
            if (!mesh) continue;
            for (const gltf::Primitive& primitive : mesh->primitives) drawPrimitive(primitive);
        }
    }
    // Children are visited even when this node has no mesh, since a group node may only carry
    // others.
    for (const auto& child : node->getChildren()) drawMask(child);
}

void OutlineRenderer::drawPrimitive(const gltf::Primitive& primitive) {
    if (!isMasked(primitive)) return;
    // A primitive without positions in a buffer view cannot be masked and is left out.
    if (!PrimitiveBinder::bindAttributes(cache_, primitive, shared_, maskInputs_)) return;
    PrimitiveBinder::draw(primitive, cache_, shared_);
}

std::shared_ptr<gles20::Buffer> OutlineRenderer::getBuffer(
    const std::shared_ptr<gltf::BufferView>& view) {
    PrimitiveBinder::buffer(view, cache_, shared_);
    // Relies on the call above having entered the view in the cache; at throws if it is absent.
    return cache_.bufferCache.at(view);
}

void OutlineRenderer::dilate(int width, int height) {
    dilateProgram_->use();
    glUniform1i(dilateTexture_, 0);
    glUniform2f(size_, static_cast<float>(width), static_cast<float>(height));
    // The default falloff of 5 gives a step of 0.2, so five passes end at 0.2; fewer passes cut
    // the band off at a higher intensity.
    glUniform1f(falloffLocation_, 1.0f / std::max(static_cast<float>(falloff_), 1.0f));
    // A texture cannot be safely read while it is being drawn to, hence the swap. Pass 0 reads
    // target 0 and writes target 1; after five passes source is 1, and with zero passes it stays
    // at the bare mask.
    int source = 0;
    for (int pass = 0; pass < passes_; ++pass) {
        targets_[1 - source]->bind();
        targets_[source]->colour()->bind();
        quad_->draw(dilatePosition_, dilateTexCoord_);
        source = 1 - source;
    }
    // Leaves the newest result bound on unit 0, where composite samples it.
    targets_[source]->colour()->bind();
}

void OutlineRenderer::composite(GLint framebuffer, int x, int y, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(x, y, width, height);
    compositeProgram_->use();
    glUniform1i(compositeTexture_, 0);
    glUniform4f(themeColorLocation_, themeColor_.x, themeColor_.y, themeColor_.z, themeColor_.w);
    // The intensity is an alpha to blend with, whatever blending the frame has on.
    const BlendState frame = BlendState::current();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    quad_->draw(compositePosition_, compositeTexCoord_);
    frame.restore();
}

}  // namespace kv::viewer::rendering
