#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "assets/Asset.h"
#include "assets/CatalogueMaterial.h"
#include "foundation/Http.h"
#include "foundation/Json.h"

namespace kv::util {
class AsyncDoneHandler;
}

namespace kv::engine {

/// Turns catalogue ids into asset records and material ids into material records, asking the
/// search and legacy asset services for what it has not cached yet.
///
/// Made with make_shared: replies reach the manager through a weak pointer, and a reply that
/// arrives after the manager is gone is dropped (its `onDone` still runs). Calls may come from any
/// thread; replies arrive on the HTTP client's threads. Callbacks run without any lock held, inside
/// the call for what is answered at once, otherwise on the thread that delivered the reply.
class ResourceManager : public std::enable_shared_from_this<ResourceManager> {
public:
    using AssetCallback = std::function<void(Asset)>;
    using MaterialCallback = std::function<void(Material)>;

    explicit ResourceManager(std::shared_ptr<util::Http> client);

    /// Non-zero takes full-size textures; changing it forgets the material records.
    void setMaterialQuality(int quality);
    int materialQuality() const { return materialQuality_; }
    /// A `CdnMode`; changing it forgets the asset records, which were made under the old mode.
    void setCdnMode(int mode);
    int cdnMode() const { return cdnMode_; }
    /// When 1, material records keep the service's description as JSON text.
    void setKeepMaterialJson(int keep) { keepMaterialJson_ = keep; }
    int keepMaterialJson() const { return keepMaterialJson_; }
    /// Which folder the slices of openings come from.
    void setUseBlenderGltf(bool use) { useBlenderGltf_ = use; }
    bool useBlenderGltf() const { return useBlenderGltf_; }

    /// Forgets every record. Requests in flight go on and fill the caches again.
    void clearCaches();

    /// Delivers the record of each id that is cached or that a service returns; ids that no
    /// service knows get none. `onDone` runs once, after the last reply or failure, or before the
    /// call returns when nothing had to be asked. Ids of up to 10 bytes go to the legacy service,
    /// 20 to a request, longer ones all in one product search.
    void fetchAssetInfo(const std::vector<std::string>& ids, const AssetCallback& onAsset,
                        std::function<void()> onDone = {});

    /// Makes the records of openings from their catalogue codes at once, without asking anyone.
    void fetchSliceAssets(const std::vector<std::string>& ids, const AssetCallback& onAsset) const;

    /// Delivers a record for each id of the forms "#colour" and "url:texture" at once, for each
    /// cached "rs-" id at once (these first), and for the other "rs-" ids when the material search
    /// answers. Other ids are ignored. `onDone` runs once, after everything.
    void fetchMaterialInfo(const std::vector<std::string>& ids, const MaterialCallback& onMaterial,
                           std::function<void()> onDone = {});

    /// Reads a JSON file. False only when the file cannot be read; a text that does not parse
    /// leaves its error in the document.
    static bool readJsonFile(const std::string& path, util::JsonDocument& document);

private:
    void sendSearch(const std::vector<std::string>& ids, const AssetCallback& onAsset,
                    const std::shared_ptr<util::AsyncDoneHandler>& counter);
    void sendLegacy(const std::string& batch, const AssetCallback& onAsset,
                    const std::shared_ptr<util::AsyncDoneHandler>& counter);
    // The handlers of the service requests; each ends its request's unit of the counter. A
    // reply that finds its manager gone delivers nothing.
    static void onAssetSearchReply(const std::weak_ptr<ResourceManager>& self,
                                   const std::vector<unsigned char>& reply,
                                   const AssetCallback& onAsset, util::AsyncDoneHandler& counter);
    static void onLegacyAssetReply(const std::weak_ptr<ResourceManager>& self,
                                   const std::vector<unsigned char>& reply,
                                   const AssetCallback& onAsset, util::AsyncDoneHandler& counter);
    static void onAssetQueryFailed(util::AsyncDoneHandler& counter);
    static void onMaterialQueryFailed(util::AsyncDoneHandler& counter);
    void storeAndDeliver(std::vector<Asset> assets, const AssetCallback& onAsset);
    void storeAndDeliver(std::vector<Material> materials, const MaterialCallback& onMaterial);

    std::shared_ptr<util::Http> client_;
    std::atomic<int> materialQuality_{0};
    std::atomic<int> cdnMode_{1};
    std::atomic<int> keepMaterialJson_{0};
    std::atomic<bool> useBlenderGltf_{false};

    std::mutex cacheMutex_;  ///< Guards the two caches; never held while a callback runs.
    std::map<std::string, Asset> assetCache_;
    std::map<std::string, Material> materialCache_;
};

}  // namespace kv::engine
