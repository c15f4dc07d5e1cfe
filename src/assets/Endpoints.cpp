/*
 * Defines the service base URLs from macros that the build must supply as string literals; without
 * one of them this source does not compile. The included header's extern declarations give these
 * constants external linkage.
 */
#include "assets/Endpoints.h"

// The values come from the build as compile definitions of this file.

namespace kv::engine {

// Strings built at start-up: a static initialiser in another source must not read them, as the
// order between sources is unspecified.
const std::string mediaBaseUrl = KV_MEDIA_BASE_URL;
const std::string gltfBaseUrl = KV_GLTF_BASE_URL;
const std::string gltfLowQualityBaseUrl = KV_GLTF_LOW_QUALITY_BASE_URL;
const std::string gltfHighQualityBaseUrl = KV_GLTF_HIGH_QUALITY_BASE_URL;
const std::string materialBaseUrl = KV_MATERIAL_BASE_URL;
const std::string thumbnailBaseUrl = KV_THUMBNAIL_BASE_URL;
const std::string legacyAssetBaseUrl = KV_LEGACY_ASSET_BASE_URL;
const std::string searchServiceUrl = KV_SEARCH_SERVICE_URL;
const std::string assetServiceUrl = KV_ASSET_SERVICE_URL;
const std::string cylindoContentUrl = KV_CYLINDO_CONTENT_URL;
const std::string intiaroModelUrl = KV_INTIARO_MODEL_URL;

}  // namespace kv::engine
