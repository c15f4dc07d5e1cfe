#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/Mat4.h"
#include "render/RenderEntry.h"
#include "scene/ScenegraphListener.h"

namespace kv::viewer::scenegraph {
class Camera;
}

namespace kv::viewer::rendering {

class ShaderProgram;

/// The scene graph turned into draw calls. As the scene graph's listener it keeps one entry for
/// each drawable primitive of every attached node, in three lists: opaque entries grouped by
/// material, transparent ones drawn far to near, and the solids and caps of the cut section. Each
/// entry owns the GL objects it draws with, shared with other entries through weak caches and made
/// at its first draw.
///
/// Threads: the listener calls arrive on any thread, under the scene lock; `render` and
/// `releaseBuffers` run on the GL thread, and only they make or delete GL objects. The queue's
/// mutex, innermost of all locks, keeps the two apart. Entries of removed nodes keep their GL
/// objects until the next `render` or `releaseBuffers`.
class RenderQueue : public scenegraph::ScenegraphListener {
public:
    using Entry = RenderEntry;

    RenderQueue();
    ~RenderQueue() override;

    void nodeAdded(const std::shared_ptr<scenegraph::Node>& node) override;
    /// Files the node again.
    void nodeChanged(const std::shared_ptr<scenegraph::Node>& node,
                     const std::shared_ptr<gltf::Node>& previous) override;
    void nodeRemoved(const std::shared_ptr<scenegraph::Node>& node) override;

    /// Draws every entry with `program` into the bound framebuffer and viewport: the cut section
    /// while `cutSectionEnabled` (the caller clears the stencil), the opaque entries, then the
    /// transparent ones, blended and far to near unless `noBlend`. A shadow pass draws the
    /// entries whose nodes cast shadows, any other pass the visible ones. Culling and the depth
    /// test are left on, and blending unless `noBlend`. GL thread, with the scene lock held.
    void render(const std::shared_ptr<scenegraph::Camera>& camera,
                const std::shared_ptr<ShaderProgram>& program, bool noBlend, bool shadowPass);

    /// Bytes of pictures that one frame uploads before entries that need more wait for the next:
    /// two pictures of 1024 x 1024, a few milliseconds of a phone's frame.
    static constexpr size_t kUploadBytesPerFrame = size_t{8} << 20;

    /// Starts a frame: from now on entries whose textures are not made yet are drawn only while the
    /// frame has uploaded fewer than `uploadBytes`, or when they are the first to upload in it.
    /// A queue whose owner never calls it uploads everything in the first draw. GL thread.
    void beginFrame(size_t uploadBytes = kUploadBytesPerFrame);
    /// Whether the frame since `beginFrame` left entries waiting for their textures, or made
    /// textures that its earlier passes (the shadow maps) did not see: another frame is needed.
    bool wantsAnotherFrame() const { return uploadsDeferred_ || uploadsMade_; }

    /// Drops every GL object of the queue; the entries stay and make them again when drawn. GL
    /// thread, or any thread once the context is gone.
    void releaseBuffers();

    /// Logs the opaque and transparent lists at debug level.
    void dump();

    size_t opaqueCount();
    size_t transparentCount();
    size_t cutSectionCount();

    /// Whether `render` draws the cut section. Written by the owner on the GL thread.
    bool cutSectionEnabled = true;

private:
    void file(const std::shared_ptr<scenegraph::Node>& node);
    /// Moves the entries of removed and refiled nodes to `removedEntries_`.
    void takeOutRemoved();
    /// Moves entries whose material drawing has marked transparent since filing to the right
    /// list.
    void refileChangedMaterials();
    void sortOpaque();
    void sortTransparent(const util::Mat4& cameraWorld);
    void drawCutSection(ShaderProgram& program);
    void drawEntry(Entry& entry, ShaderProgram& program, bool shadowPass);
    /// Whether the entry may be drawn now: its textures are made, or fit this frame's budget.
    bool takeUploads(Entry& entry);

    std::mutex mutex_;
    std::vector<Entry> opaqueEntries_;
    std::vector<Entry> transparentEntries_;
    std::vector<Entry> cutSectionEntries_;
    std::vector<Entry> removedEntries_;
    /// The current filing of every node with entries. Entries of other filings are taken out
    /// before the lists are read, so that removing or refiling a node costs no search.
    std::unordered_map<const scenegraph::Node*, uint64_t> filings_;
    uint64_t lastFiling_ = 0;
    uint64_t lastSequence_ = 0;
    bool entriesRemoved_ = false;
    bool opaqueSorted_ = true;
    bool transparentChanged_ = false;
    /// `PrimitiveBinder::transparencyMarks` when the lists were last checked against materials.
    uint64_t transparencyMarksSeen_ = 0;
    std::optional<util::Mat4> lastCameraWorld_;
    SharedTextureCache sharedTextureCache_;
    SharedBufferCache sharedBufferCache_;
    // The upload budget of the frame, GL thread only; unlimited until the first `beginFrame`.
    size_t uploadBudget_ = SIZE_MAX;
    size_t uploadedBytes_ = 0;
    bool uploadsDeferred_ = false;
    bool uploadsMade_ = false;
    std::vector<float> cutHeights_;  ///< Kept between frames, so that a frame allocates nothing.
};

}  // namespace kv::viewer::rendering
