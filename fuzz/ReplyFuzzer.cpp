// Replies of the catalogue's services from the outside (product and material searches, legacy
// asset lists, configurable products) through the readers to records, and from the records to
// the placed items and the URLs that they would download.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/Asset.h"
#include "assets/Item.h"
#include "assets/Replies.h"
#include "assets/UrlRules.h"
#include "documents/Design.h"

namespace {

/// The number of content server modes, and one past them, which has no server.
constexpr size_t kCdnModes = 7;

/// An object of the design as the record would furnish it: configured by the record's own
/// material names and variants, so that configurable products make their URLs of them.
kv::engine::model::Object objectFor(const kv::engine::Asset& asset) {
    kv::engine::model::Object object;
    object.type = "furniture";
    object.assetId = asset.id;
    for (const auto& [name, variants] : asset.variations) {
        const std::string variant = variants.empty() ? "0" : std::to_string(variants.front());
        object.features[name] = variant;
        object.materials[name] = variant;
    }
    object.features["intiaro_id"] = asset.name;
    return object;
}

/// Every URL that the viewer makes of a product record and of a material swap it offers.
void followAsset(const kv::engine::Asset& asset, int cdnMode) {
    const auto item = std::make_shared<kv::viewer::data::Item>(objectFor(asset), asset);
    (void)item->isGlb();
    (void)kv::engine::encodeProjectValue(asset.id);
    (void)kv::engine::sliceUrl(asset.id, cdnMode % 2 == 0);
    (void)kv::engine::modelFolder(asset.model);
    for (const auto& [name, variants] : asset.variations) {
        for (const int variant : variants) {
            (void)kv::engine::swapMaterialUrl(cdnMode, std::to_string(variant));
        }
    }
}

void followMaterial(const kv::engine::Material& material) {
    (void)kv::engine::materialModelUrl(material.id);
    (void)kv::engine::swapMaterialUrl(0, material.id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> reply(data, data + size);
    // Settings that the application chooses, varied with the input rather than taken from it, so
    // that every byte stays part of the reply.
    const int cdnMode = static_cast<int>(size % kCdnModes);
    const int materialQuality = static_cast<int>(size / kCdnModes % 2);

    for (const auto& asset : kv::engine::parseAssetSearchResponse(reply, cdnMode)) {
        followAsset(asset, cdnMode);
    }
    for (const auto& asset : kv::engine::parseLegacyAssetList(reply)) {
        followAsset(asset, cdnMode);
        (void)kv::engine::legacyAssetListUrl(asset.id);
    }
    for (const auto& material :
         kv::engine::parseMaterialSearchResponse(reply, materialQuality, true)) {
        followMaterial(material);
    }
    return 0;
}
