#pragma once

#include <string>

#include "foundation/Vec.h"

namespace kv::engine {

/// A surface material of the catalogue, as a plain value: a tiled texture or a plain colour.
struct Material {
    std::string id;       ///< The id under which it was asked for ("#...", "url:..." or "rs-...").
    std::string texture;  ///< Full URL of the texture; empty for a plain colour.
    float width = 0;      ///< Tile width, as the service gives it.
    float height = 0;     ///< Tile height.
    util::Vec4 color{0, 0, 0, 1};
    std::string json;  ///< The service's description, kept only when asked for.
    std::string name;
    std::string className;
};

}  // namespace kv::engine
