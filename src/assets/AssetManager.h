#pragma once

#include <functional>
#include <memory>
#include <string>

#include "assets/DownloadTable.h"
#include "foundation/BoundingBox.h"
#include "foundation/Http.h"
#include "foundation/Image.h"
#include "models/gltf/GlTF.h"

namespace kv::viewer::data {

/// Downloads and decodes models and pictures, once per URL: requests for a URL that is on its way
/// wait for that one download, and all of them receive the same shared result.
///
/// Made with make_shared; a download in flight holds the manager. Any thread. Bytes are decoded on
/// the thread that delivered them, with no lock held, and callbacks run with no lock of the manager
/// held: at once inside the call for a kept result, otherwise on the delivering thread. A failed or
/// empty result is an empty pointer (and an empty box), and is kept like any other.
class AssetManager : public std::enable_shared_from_this<AssetManager> {
public:
    using ModelCallback =
        std::function<void(const std::shared_ptr<gltf::GlTF>& model, const util::BoundingBox&)>;
    using ImageCallback = std::function<void(const std::shared_ptr<util::Image>& image)>;

    explicit AssetManager(std::shared_ptr<util::Http> client);

    /// Whether `loadAsset` reads the URL as a binary glTF container: it ends in ".glb".
    static bool isGlbUrl(const std::string& url);

    /// A URL ending in ".glb" is read as a binary glTF container, any other as a MessagePack
    /// model. With `cache` the result is kept until `clear` or `clearAssetCache`.
    void loadAsset(const std::string& url, const ModelCallback& onLoaded, bool cache);
    /// Pictures are always kept.
    void loadTexture(const std::string& url, const ImageCallback& onLoaded);

    /// Ends the download of `url`: keeps the result when a waiting request asked for it, then
    /// gives it to every waiting callback in the order of the requests. The download handlers call
    /// it; an empty `model` (and an empty box) is a failed load.
    void assetLoaded(const std::string& url, const std::shared_ptr<gltf::GlTF>& model,
                     const util::BoundingBox& bounds);
    /// The same for a picture, which is always kept, also when it is empty.
    void textureLoaded(const std::string& url, const std::shared_ptr<util::Image>& image);

    /// Forgets every kept result and drops the callbacks that wait, without calling them.
    void clear();
    /// Forgets every kept result; waiting callbacks still get theirs.
    void clearAssetCache();

private:
    /// A decoded model and the box of its default scene, as kept and delivered.
    struct CachedModel {
        std::shared_ptr<gltf::GlTF> model;  ///< Empty for a load that failed.
        util::BoundingBox bounds;
    };

    void modelArrived(const std::string& url, const std::vector<unsigned char>& bytes);
    void imageArrived(const std::string& url, const std::vector<unsigned char>& bytes);

    std::shared_ptr<util::Http> client_;
    /// The model cache and the requests waiting for a download, by URL.
    DownloadTable<CachedModel> models_;
    /// The same for pictures, which are kept whatever happens.
    DownloadTable<std::shared_ptr<util::Image>> images_{true};
};

}  // namespace kv::viewer::data
