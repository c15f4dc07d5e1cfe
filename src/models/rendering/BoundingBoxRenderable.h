#pragma once

#include "foundation/BoundingBox.h"
#include "foundation/Vec.h"
#include "models/rendering/Renderable.h"

namespace kv::viewer::rendering {

/// The twelve edges of a box as lines (24 vertices of three floats, GL_LINES), in one colour;
/// transparent when the colour's alpha is below 1.
class BoundingBoxRenderable : public Renderable {
public:
    BoundingBoxRenderable(const util::BoundingBox& box, const util::Vec4& colour);

    /// A colour whose alpha is below 1 makes the material transparent; it stays so afterwards.
    void setColor(const util::Vec4& colour);
};

}  // namespace kv::viewer::rendering
