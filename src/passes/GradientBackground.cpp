/*
 * Turns a list of colour stops into a triangle strip across the viewport and draws it behind the
 * scene. setColors rebuilds the vertices in memory and marks them dirty; the next draw uploads
 * them, and later draws reuse the buffer.
 */
#include "passes/GradientBackground.h"

#include "passes/PassState.h"
#include "passes/shaders/Shaders.h"

namespace kv::viewer::rendering {
namespace {

/// A corner's x and y in clip space, then its colour.
constexpr int kFloatsPerVertex = 6;
constexpr int kStride = kFloatsPerVertex * sizeof(float);
constexpr int kColourOffset = 2 * sizeof(float);
const util::Vec4 kWhite{1, 1, 1, 1};

}  // namespace

GradientBackground::GradientBackground()
    : program_(
          std::make_shared<gles20::Program>(passShaders::kGradientVert, passShaders::kColorFrag)) {
    if (program_->isLinked()) {
        position_ = program_->attributeLocation("aPosition");
        colour_ = program_->attributeLocation("aColor");
    }
}

void GradientBackground::setColors(const std::vector<util::Vec4>& colours, bool horizontal) {
    // colors() returns this very vector, so a caller may pass it back to change just the
    // direction.
    if (&colours != &colours_) colours_ = colours;
    horizontal_ = horizontal;
    // These two lines ensure at least two stops, so the division by size - 1 below cannot be by
    // zero.
    if (colours_.empty()) colours_.push_back(kWhite);
    if (colours_.size() == 1) colours_.push_back(colours_.front());

    vertices_.clear();
    vertices_.reserve(colours_.size() * 2 * kFloatsPerVertex);
    // Clip space spans 2, so three stops get a step of 1 and lie at -1, 0 and 1.
    const float step = 2.0f / static_cast<float>(colours_.size() - 1);
    for (size_t i = 0; i < colours_.size(); ++i) {
        const float t = static_cast<float>(i) * step - 1;
        addVertex(-1, t, colours_[i]);
        addVertex(1, t, colours_[i]);
    }
    dirty_ = true;
}

void GradientBackground::addVertex(float x, float y, const util::Vec4& colour) {
    // Reads horizontal_, which setColors therefore stores before adding vertices. A stop at t
    // becomes the pair (t, -1), (t, 1) instead of (-1, t), (1, t).
    if (horizontal_) std::swap(x, y);
    vertices_.insert(vertices_.end(), {x, y, colour.x, colour.y, colour.z, colour.w});
}

void GradientBackground::draw() {
    if (!program_->isLinked()) return;
    program_->use();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Either branch has to leave the buffer bound, as the attribute offsets below refer to it.
    if (!buffer_ || dirty_) {
        buffer_ = std::make_unique<gles20::Buffer>(GL_ARRAY_BUFFER, vertices_, GL_STATIC_DRAW);
        dirty_ = false;
    } else {
        buffer_->bind();
    }
    enableFloats(position_, 2, kStride, 0);
    enableFloats(colour_, 4, kStride, kColourOffset);
    // Swapping the axes turns the strip's winding clockwise.
    if (horizontal_) glCullFace(GL_FRONT);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices_.size() / kFloatsPerVertex));
    glDepthMask(GL_TRUE);
    if (horizontal_) glCullFace(GL_BACK);
    disableArray(position_);
    disableArray(colour_);
}

}  // namespace kv::viewer::rendering
