/*
 * Fetches models and pictures by URL, decodes the arriving bytes and passes the outcome to a
 * DownloadTable, which calls the waiting callbacks. Only the request that finds nothing kept and
 * nothing in flight starts a download. Each download must end in a delivery, with an empty result
 * if it failed, because its URL counts as in flight until then or until `clear`.
 */
#include "assets/AssetManager.h"

#include "foundation/LogMessage.h"
#include "models/gltf/GlTFParser.h"
#include "models/gltf/PictureDecoding.h"
#include "models/msgpack/MessagePackModel.h"

namespace kv::viewer::data {
namespace {

using util::LogLevel;
using util::LogMessage;

constexpr const char* kTag = "AssetManager";

}  // namespace

bool AssetManager::isGlbUrl(const std::string& url) {
    constexpr std::string_view kGlb = ".glb";
    // The length is tested first because the subtraction below would wrap around for a shorter
    // URL. The match is exact: "a.glb" passes, "a.GLB" and "a.glb?v=1" do not.
    return url.size() >= kGlb.size() &&
           url.compare(url.size() - kGlb.size(), kGlb.size(), kGlb) == 0;
}

AssetManager::AssetManager(std::shared_ptr<util::Http> client) : client_(std::move(client)) {}

void AssetManager::loadAsset(const std::string& url, const ModelCallback& onLoaded, bool cache) {
    LogMessage(LogLevel::Debug, kTag) << "loadAsset: " << url;
    // Holds its own copy of the callback, which may wait in the table long after this call has
    // returned.
    const auto deliver = [onLoaded](const CachedModel& loaded) {
        onLoaded(loaded.model, loaded.bounds);
    };
    // The handlers hold the manager until the download has been delivered.
    const std::shared_ptr<AssetManager> self = shared_from_this();
    // False means that a kept result has already been delivered or that another request's download
    // will serve this one. The table's lock is free again here, so a client that answers inside
    // `get` can deliver.
    if (!models_.request(url, deliver, cache)) return;
    client_->get(
        url,
        [self, url](const std::vector<unsigned char>& bytes) { self->modelArrived(url, bytes); },
        [self, url] {
            LogMessage(LogLevel::Error) << "Failed to load: " << url;
            self->assetLoaded(url, nullptr, {});
        });
}

void AssetManager::modelArrived(const std::string& url, const std::vector<unsigned char>& bytes) {
    LogMessage(LogLevel::Debug, kTag) << "success: " << url;
    CachedModel loaded;
    if (bytes.empty()) {
        LogMessage(LogLevel::Error) << "Empty download: " << url;
    } else if (isGlbUrl(url)) {
        loaded.model = gltf::GlTFParser().parseBinary(bytes, &loaded.bounds);
    } else {
        loaded.model = gltf::readMessagePackModel(bytes, &loaded.bounds);
    }
    // Before anyone can see the model: the GL thread only uploads what is decoded here.
    if (loaded.model) gltf::decodePictures(*loaded.model, url);
    assetLoaded(url, loaded.model, loaded.bounds);
}

void AssetManager::assetLoaded(const std::string& url, const std::shared_ptr<gltf::GlTF>& model,
                               const util::BoundingBox& bounds) {
    // The lambda runs under the table's lock, which is not recursive, so it must not call back
    // into the manager.
    models_.deliver(url, CachedModel{model, bounds},
                    [&] { LogMessage(LogLevel::Debug, kTag) << "assetLoaded: " << url; });
}

void AssetManager::loadTexture(const std::string& url, const ImageCallback& onLoaded) {
    LogMessage(LogLevel::Debug, kTag) << "loadTexture: " << url;
    const std::shared_ptr<AssetManager> self = shared_from_this();
    if (!images_.request(url, onLoaded, true)) return;
    client_->get(
        url,
        [self, url](const std::vector<unsigned char>& bytes) { self->imageArrived(url, bytes); },
        [self, url] {
            LogMessage(LogLevel::Error) << "Failed to load: " << url;
            self->textureLoaded(url, {});
        });
}

void AssetManager::imageArrived(const std::string& url, const std::vector<unsigned char>& bytes) {
    LogMessage(LogLevel::Debug, kTag) << "success: " << url;
    // Stays empty unless preparePicture yields a picture; empty bytes never reach the decoder.
    // Either way the delivery below takes place.
    std::shared_ptr<util::Image> image;
    if (bytes.empty()) {
        LogMessage(LogLevel::Error) << "Empty download: " << url;
    } else if (!(image = gltf::preparePicture(bytes.data(), bytes.size(), url))) {
        LogMessage(LogLevel::Error) << "Could not load image: " << url;
    }
    textureLoaded(url, image);
}

void AssetManager::textureLoaded(const std::string& url,
                                 const std::shared_ptr<util::Image>& image) {
    images_.deliver(url, image,
                    [&] { LogMessage(LogLevel::Debug, kTag) << "textureLoaded: " << url; });
}

void AssetManager::clear() {
    // A model still on its way then finds no waiting entry and is not kept, unless it is requested
    // anew; a late picture is kept all the same, because `images_` keeps everything.
    models_.clear(true);
    images_.clear(true);
}

void AssetManager::clearAssetCache() {
    // Waiting entries survive with their wish to keep, so a model in flight can still enter the
    // cache after this call.
    models_.clear(false);
    images_.clear(false);
}

}  // namespace kv::viewer::data
