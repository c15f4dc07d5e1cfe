#pragma once

#include <string>

namespace kv::engine {

// Base URLs of the services that the catalogue comes from: a scheme and a host (a test server may
// add a path prefix), without a trailing slash, so that every appended path begins with "/". They
// are chosen when the library is built (the KV_*_URL cache variables) and never change while it
// runs.

extern const std::string mediaBaseUrl;            ///< Models, fallback models, swappable materials.
extern const std::string gltfBaseUrl;             ///< Catalogue GLBs in their size folders.
extern const std::string gltfLowQualityBaseUrl;   ///< Low-quality GLBs, one flat folder.
extern const std::string gltfHighQualityBaseUrl;  ///< High-quality GLBs, one flat folder.
extern const std::string materialBaseUrl;         ///< Material GLBs.
extern const std::string thumbnailBaseUrl;        ///< Textures and thumbnails.
extern const std::string legacyAssetBaseUrl;      ///< Slices of openings and legacy models.
extern const std::string searchServiceUrl;        ///< Product and material search (JSON).
extern const std::string assetServiceUrl;         ///< Legacy asset metadata (XML).
extern const std::string cylindoContentUrl;       ///< One configurator's model store.
extern const std::string intiaroModelUrl;         ///< The other configurator's model store.

/// The material level of detail asked of the configurator whose URLs carry one.
inline constexpr int materialLevelOfDetail = 8;

}  // namespace kv::engine
