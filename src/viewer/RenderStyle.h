#pragma once

#include <cstdint>

namespace kv::viewer {

/// What a frame draws for the scene. The bridge maps the application's own numbering onto it.
enum class RenderStyle : int32_t {
    Model = 0,                    ///< Lit common materials with ambient occlusion.
    MetallicRoughness = 1,        ///< Physically based shading with the environment map.
    MetallicRoughnessFactor = 2,  ///< Roughness and metallic factors as colours.
    AmbientOcclusion = 3,         ///< The ambient-occlusion result alone.
    Normal = 4,                   ///< Camera-space normals as colours.
    NormalMap = 5,                ///< The same with normal maps applied.
};

}  // namespace kv::viewer
