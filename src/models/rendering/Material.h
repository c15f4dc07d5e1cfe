#pragma once

#include <memory>
#include <string>

#include "foundation/Image.h"
#include "foundation/Vec.h"

namespace kv::viewer::rendering {

/// The look of a self-contained drawable: a colour, optionally a decoded texture.
struct Material {
    explicit Material(std::string materialName) : name(std::move(materialName)) {}

    std::string name;
    bool userColor = false;  ///< The colour may be replaced by the user's choice.
    util::Vec4 color{1, 1, 1, 1};
    std::shared_ptr<util::Image> texture;
    bool transparent = false;  ///< Set by its builders when the colour's alpha is below 1.
};

}  // namespace kv::viewer::rendering
