#pragma once

#include <string>
#include <vector>

#include "assets/Asset.h"
#include "assets/CatalogueMaterial.h"

namespace kv::engine {

// The wire formats of the catalogue's query services. A reply member of another type than the
// service sends counts as absent; a reply that is not of the expected kind gives no records.

/// The body of a product or material search: {"ids":[...]}, compact, in the given order.
std::string writeIdsJson(const std::vector<std::string>& ids);

/// One record per hit of a product search reply, in reply order, with model and fallback URLs made
/// under `cdnMode`.
std::vector<Asset> parseAssetSearchResponse(const std::vector<unsigned char>& reply, int cdnMode);

/// One record per "asset" element of a legacy asset list, in document order.
std::vector<Asset> parseLegacyAssetList(const std::vector<unsigned char>& reply);

/// One record per hit of a material search reply, in reply order, with the service's own id (the
/// caller adds its prefix). `keepJson` keeps each hit's "_source" as compact JSON text.
std::vector<Material> parseMaterialSearchResponse(const std::vector<unsigned char>& reply,
                                                  int materialQuality, bool keepJson);

}  // namespace kv::engine
