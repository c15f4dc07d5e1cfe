#pragma once

#include <memory>
#include <string>

namespace kv::util {
struct Image;
}

namespace kv::viewer::rendering::gles20 {
class Texture;
}

namespace kv::viewer {

/// The pictures behind the floor-plan renderer's scene, fetched by URL: which backplate and
/// environment picture were asked for last and whether their downloads failed, the decoded
/// environment picture, kept so that each new context gets it again, and that context's
/// environment map. A reply is used only while its URL is still the one asked for last; a failed
/// download is not repeated by itself, but the same URL asked for again starts a new one.
///
/// Threads: the URLs, the failures and the kept picture are guarded by the scene lock, which the
/// caller holds; the map and its name are the GL thread's.
class BackgroundImages {
public:
    /// What asking for a backplate URL leads to.
    enum class BackplateStep {
        Download,  ///< A new URL, or one whose download failed: fetch it, and show the backplate.
        Show,      ///< The URL asked for already: show its picture again.
        Hide,      ///< An empty URL: hide the picture and keep it for later.
        Nothing,   ///< An empty URL while none was ever asked for.
    };

    BackplateStep askBackplate(const std::string& url);
    /// Whether a reply for `url` is still wanted.
    bool wantsBackplate(const std::string& url) const { return url == backplateUrl_; }
    void backplateFailed(const std::string& url);

    /// Takes `url` as the environment asked for; false when it is that already and its download
    /// has not failed. An empty URL drops the picture and the map.
    bool askEnvironment(const std::string& url);
    /// Keeps the decoded picture of `url` while that is still the environment asked for; true
    /// when kept.
    bool keepEnvironment(const std::string& url, std::shared_ptr<util::Image> image);
    void environmentFailed(const std::string& url);
    /// Makes the map of the current context from the kept picture; true when it made one. GL
    /// thread.
    bool uploadEnvironment();
    /// The map's name died with its context; the kept picture is uploaded again into the next.
    void releaseContext() { environmentTexture_ = 0; }

    const std::string& backplateUrl() const { return backplateUrl_; }
    const std::string& environmentUrl() const { return environmentUrl_; }
    /// GL name of the environment map; 0 for none.
    unsigned int environmentTexture() const { return environmentTexture_; }

private:
    std::string backplateUrl_;
    std::string environmentUrl_;
    /// The download of the URL asked for failed: asking for it again starts a new one.
    bool backplateFailed_ = false;
    bool environmentFailed_ = false;
    std::shared_ptr<util::Image> environmentImage_;
    /// Owns `environmentTexture_`'s name.
    std::shared_ptr<rendering::gles20::Texture> environmentMap_;
    unsigned int environmentTexture_ = 0;
};

}  // namespace kv::viewer
