/*
 * Answers requests for asset and material records from two caches and asks the catalogue services
 * for the rest. A fetch copies the cached records under the lock, delivers them after releasing
 * it, and then sends requests for the missing ids. Each request adds a unit to a counter shared by
 * the whole fetch. Its reply is parsed, stored in the cache and delivered before that unit is
 * ended, so completion comes after the records. Slice, colour and texture records are made on the
 * spot and never cached.
 */
#include "assets/ResourceManager.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "assets/AsyncDoneHandler.h"
#include "assets/Replies.h"
#include "assets/UrlRules.h"
#include "foundation/Color.h"
#include "foundation/File.h"
#include "foundation/LogMessage.h"

namespace kv::engine {
namespace {

using util::AsyncDoneHandler;
using util::LogLevel;
using util::LogMessage;

/// Longer ids belong to the product search, shorter ones to the legacy service.
constexpr size_t kLongestLegacyId = 10;
/// The most ids that one request of the legacy service carries, comma-joined in its address.
constexpr int kLegacyIdsPerRequest = 20;
/// Marks the material ids that the product search answers for.
constexpr std::string_view kSearchMaterialPrefix = "rs-";
/// Marks a material id that is the address of a texture itself.
constexpr std::string_view kTextureMaterialPrefix = "url:";

/// Catalogue codes of openings whose holes the wall geometry makes by itself.
constexpr std::array<std::string_view, 9> kCodesWithoutSlice = {
    "222", "223", "4066", "5178", "5186", "5200", "7000", "7001", "7002"};

std::vector<unsigned char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// A text shorter than the prefix is compared whole and so does not match; `substr` from 0 cannot
// throw.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

void logAssetQueryFailed() {
    LogMessage(LogLevel::Error) << "asset query failed";
}

// The id is itself the colour text, with its "#". One that does not parse still gives a record,
// with the default colour of `Material`.
Material colourRecord(const std::string& id) {
    Material material;
    material.id = id;
    if (const auto color = util::Color::parse(id))
        material.color = color->toWorkingSpace().toVec4();
    return material;
}

// The id must start with the prefix, which is cut off here: "url:wood.jpg" gives the texture
// "wood.jpg". The size equals the one that a search hit without width and height gets.
Material textureRecord(const std::string& id) {
    Material material;
    material.id = id;
    material.texture = id.substr(kTextureMaterialPrefix.size());
    material.width = material.height = 100;
    return material;
}

}  // namespace

ResourceManager::ResourceManager(std::shared_ptr<util::Http> client) : client_(std::move(client)) {}

// The records hold texture addresses made for the old quality. The new value is set before the
// clearing, so a reply whose parsing starts after it already uses the new quality. Setting the
// same value again clears the cache too.
void ResourceManager::setMaterialQuality(int quality) {
    materialQuality_ = quality;
    const std::lock_guard lock(cacheMutex_);
    materialCache_.clear();
}

void ResourceManager::setCdnMode(int mode) {
    cdnMode_ = mode;
    const std::lock_guard lock(cacheMutex_);
    assetCache_.clear();
}

void ResourceManager::clearCaches() {
    // One lock covers both, so no other thread sees one cache emptied and the other still full.
    const std::lock_guard lock(cacheMutex_);
    assetCache_.clear();
    materialCache_.clear();
}

void ResourceManager::fetchAssetInfo(const std::vector<std::string>& ids,
                                     const AssetCallback& onAsset, std::function<void()> onDone) {
    const auto counter = std::make_shared<AsyncDoneHandler>(std::move(onDone));
    std::vector<Asset> cached;
    std::vector<std::string> searchIds;
    std::vector<std::string> legacyIds;
    {
        // Found records are copied here and delivered after the lock is released. A callback may
        // call the manager again, and locking this non-recursive mutex twice on one thread would
        // hang.
        const std::lock_guard lock(cacheMutex_);
        for (const std::string& id : ids) {
            if (id.empty()) continue;
            // Repeated ids are not merged: a cached id that is listed twice is delivered twice. Of
            // the ids that are not cached, one of 10 bytes goes to the legacy list and one of 11
            // to the search list.
            if (const auto found = assetCache_.find(id); found != assetCache_.end()) {
                cached.push_back(found->second);
            } else {
                (id.size() > kLongestLegacyId ? searchIds : legacyIds).push_back(id);
            }
        }
    }
    for (Asset& asset : cached) onAsset(std::move(asset));

    if (!searchIds.empty()) sendSearch(searchIds, onAsset, counter);

    std::string batch;
    int inBatch = 0;
    for (const std::string& id : legacyIds) {
        // An id that has no encoded form is logged and skipped without taking a place in the
        // batch; the other ids go on.
        const std::optional<std::string> safe = encodeProjectValue(id);
        if (!safe) {
            logAssetQueryFailed();
            continue;
        }
        // This comma stays bare as the separator, while a comma inside an id has been encoded, so
        // the service cannot take one id for two.
        if (inBatch > 0) batch += ',';
        batch += *safe;
        // 45 ids make requests of 20, 20 and 5, the last one sent after the loop. With 40, nothing
        // is left over and no empty request follows.
        if (++inBatch == kLegacyIdsPerRequest) {
            sendLegacy(batch, onAsset, counter);
            batch.clear();
            inBatch = 0;
        }
    }
    if (inBatch > 0) sendLegacy(batch, onAsset, counter);
}

void ResourceManager::sendSearch(const std::vector<std::string>& ids, const AssetCallback& onAsset,
                                 const std::shared_ptr<AsyncDoneHandler>& counter) {
    // Counted before sending, because the reply may arrive on another thread before `post`
    // returns, and its handler ends this unit.
    counter->add();
    client_->post(
        productSearchUrl(), bytesOf(writeIdsJson(ids)),
        [self = weak_from_this(), onAsset, counter](const std::vector<unsigned char>& reply) {
            onAssetSearchReply(self, reply, onAsset, *counter);
        },
        [counter] { onAssetQueryFailed(*counter); });
}

void ResourceManager::sendLegacy(const std::string& batch, const AssetCallback& onAsset,
                                 const std::shared_ptr<AsyncDoneHandler>& counter) {
    counter->add();
    client_->get(
        legacyAssetListUrl(batch),
        [self = weak_from_this(), onAsset, counter](const std::vector<unsigned char>& reply) {
            onLegacyAssetReply(self, reply, onAsset, *counter);
        },
        [counter] { onAssetQueryFailed(*counter); });
}

void ResourceManager::onAssetSearchReply(const std::weak_ptr<ResourceManager>& self,
                                         const std::vector<unsigned char>& reply,
                                         const AssetCallback& onAsset, AsyncDoneHandler& counter) {
    // Holds the manager alive through parsing and delivery. The CDN mode is read now, not when the
    // request was sent, so the URLs follow the mode in force when the reply is parsed.
    if (const auto manager = self.lock()) {
        manager->storeAndDeliver(parseAssetSearchResponse(reply, manager->cdnMode()), onAsset);
    }
    // Stands outside the test, so the unit ends even if the manager is gone.
    counter.done();
}

void ResourceManager::onLegacyAssetReply(const std::weak_ptr<ResourceManager>& self,
                                         const std::vector<unsigned char>& reply,
                                         const AssetCallback& onAsset, AsyncDoneHandler& counter) {
    if (const auto manager = self.lock()) {
        manager->storeAndDeliver(parseLegacyAssetList(reply), onAsset);
    }
    counter.done();
}

// Nothing is cached for the ids of a failed request, so the next fetch asks for them again.
void ResourceManager::onAssetQueryFailed(AsyncDoneHandler& counter) {
    counter.done();
    logAssetQueryFailed();
}

void ResourceManager::storeAndDeliver(std::vector<Asset> assets, const AssetCallback& onAsset) {
    {
        const std::lock_guard lock(cacheMutex_);
        // Copies into the cache first, since the delivery below moves the records out. Incomplete
        // records are stored as well, so their ids are not asked for again until the cache is
        // cleared.
        for (const Asset& asset : assets) assetCache_[asset.id] = asset;
    }
    for (Asset& asset : assets) onAsset(std::move(asset));
}

void ResourceManager::fetchSliceAssets(const std::vector<std::string>& ids,
                                       const AssetCallback& onAsset) const {
    // Works from the codes alone and touches neither cache, so a repeated code gets a record each
    // time.
    for (const std::string& id : ids) {
        if (std::find(kCodesWithoutSlice.begin(), kCodesWithoutSlice.end(), id) !=
            kCodesWithoutSlice.end()) {
            continue;
        }
        Asset asset;
        asset.id = id;
        asset.level = -1;
        // A code that cannot be put into a URL gets a record without a model, which fails to load
        // like a download that failed.
        if (auto url = sliceUrl(id, useBlenderGltf_)) asset.urls[kModelUrlKey] = std::move(*url);
        onAsset(std::move(asset));
    }
}

void ResourceManager::fetchMaterialInfo(const std::vector<std::string>& ids,
                                        const MaterialCallback& onMaterial,
                                        std::function<void()> onDone) {
    const auto counter = std::make_shared<AsyncDoneHandler>(std::move(onDone));
    std::vector<Material> cached;
    std::vector<std::string> searchIds;
    {
        const std::lock_guard lock(cacheMutex_);
        for (const std::string& id : ids) {
            if (id.empty()) continue;
            // The keys of this cache start with "rs-", so colour and texture ids match neither
            // branch here and are left to the last loop.
            if (const auto found = materialCache_.find(id); found != materialCache_.end()) {
                cached.push_back(found->second);
            } else if (startsWith(id, kSearchMaterialPrefix)) {
                // The service knows its ids without the prefix: "rs-42" is asked for as "42".
                searchIds.push_back(id.substr(kSearchMaterialPrefix.size()));
            }
        }
    }
    for (Material& material : cached) onMaterial(std::move(material));

    if (!searchIds.empty()) {
        counter->add();
        client_->post(
            materialSearchUrl(), bytesOf(writeIdsJson(searchIds)),
            [self = weak_from_this(), onMaterial,
             counter](const std::vector<unsigned char>& reply) {
                // Quality and the choice to keep the JSON text are read when the reply arrives,
                // not when the fetch was made.
                if (const auto manager = self.lock()) {
                    manager->storeAndDeliver(
                        parseMaterialSearchResponse(reply, manager->materialQuality(),
                                                    manager->keepMaterialJson() == 1),
                        onMaterial);
                }
                counter->done();
            },
            [counter] { onMaterialQueryFailed(*counter); });
    }

    // Runs after the search was sent, so `onMaterial` may be running for its reply on another
    // thread at the same time.
    for (const std::string& id : ids) {
        if (startsWith(id, "#")) {
            onMaterial(colourRecord(id));
        } else if (startsWith(id, kTextureMaterialPrefix)) {
            onMaterial(textureRecord(id));
        }
    }
}

void ResourceManager::onMaterialQueryFailed(AsyncDoneHandler& counter) {
    counter.done();
    LogMessage(LogLevel::Error) << "material query failed";
}

void ResourceManager::storeAndDeliver(std::vector<Material> materials,
                                      const MaterialCallback& onMaterial) {
    // Restores the prefix that `fetchMaterialInfo` cut off, before storing: "42" is filed as
    // "rs-42". Under the bare id, later fetches would miss the cache and callers could not match
    // the record to their request.
    for (Material& material : materials)
        material.id = std::string(kSearchMaterialPrefix) + material.id;
    {
        const std::lock_guard lock(cacheMutex_);
        for (const Material& material : materials) materialCache_[material.id] = material;
    }
    for (Material& material : materials) onMaterial(std::move(material));
}

bool ResourceManager::readJsonFile(const std::string& path, util::JsonDocument& document) {
    const std::optional<std::string> text = util::readFile(path);
    // The caller's document is left as it was when the file cannot be read.
    if (!text) return false;
    document = util::parseJson(*text);
    return true;
}

}  // namespace kv::engine
