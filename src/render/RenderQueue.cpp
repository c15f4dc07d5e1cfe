#include "render/RenderQueue.h"

#include <algorithm>
#include <array>

#include "foundation/Assert.h"
#include "foundation/Image.h"
#include "foundation/LogMessage.h"
#include "models/gltf/Material.h"
#include "render/programs/PrimitiveBinder.h"
#include "render/programs/ShaderProgram.h"
#include "scene/Camera.h"
#include "scene/Node.h"

namespace kv::viewer::rendering {
namespace {

using scenegraph::CutSectionRole;

bool isCutSection(const scenegraph::Node& node) {
    return node.cutSectionRole == CutSectionRole::Solid ||
           node.cutSectionRole == CutSectionRole::Cap;
}

/// Drawn blended, far to near: see-through materials and those that only catch shadows. A cut-out
/// (alpha mode mask) is drawn whole or not at all, so it stays with the opaque entries.
bool drawsBlended(const gltf::Material& material) {
    const gltf::KHRMaterialsCommon& common = *material.khrMaterialsCommon;
    if (common.shadowOnly) return true;
    if (material.alphaMode == gltf::AlphaMode::MASK) return false;
    return common.transparent || common.transparency < 1.0f;
}

/// Moves the entries of `from` that `moves` picks to the end of `to`, both in their order, and
/// keeps the order of the others. True when any moved.
template <typename Picks>
bool moveEntries(std::vector<RenderEntry>& from, std::vector<RenderEntry>& to, Picks moves) {
    auto kept = from.begin();
    bool moved = false;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (moves(*it)) {
            to.push_back(std::move(*it));
            moved = true;
        } else {
            if (kept != it) *kept = std::move(*it);
            ++kept;
        }
    }
    from.erase(kept, from.end());
    return moved;
}

/// Moves the entries of `from` whose material now says `blended` to the end of `to`. True when
/// any moved.
bool moveFiledAs(std::vector<RenderEntry>& from, std::vector<RenderEntry>& to, bool blended) {
    return moveEntries(from, to, [blended](const RenderEntry& entry) {
        if (!entry.primitive()) return false;
        const gltf::Material& material = *entry.material();
        return material.khrMaterialsCommon && drawsBlended(material) == blended;
    });
}

const gltf::Material* materialOf(const RenderEntry& entry) {
    const gltf::Primitive* primitive = entry.primitive();
    return primitive ? primitive->material.get() : nullptr;
}

float squaredDistance(const util::Vec3& from, const scenegraph::Node& node) {
    return util::lengthSquared(node.worldMatrix.origin() - from);
}

/// Programs draw only primitives whose material has the common record.
const gltf::Primitive* drawablePrimitive(const RenderEntry& entry) {
    const gltf::Primitive* primitive = entry.primitive();
    if (!primitive || !entry.material()->khrMaterialsCommon) return nullptr;
    return primitive;
}

template <class Entries>
void clearCaches(Entries& entries) {
    for (RenderEntry& entry : entries) {
        entry.textureCache.clear();
        entry.bufferCache.clear();
        entry.uploaded = false;
    }
}

/// Bytes of the decoded picture of a texture that neither the entry nor another has made yet.
size_t bytesToUpload(const gltf::TextureLink& link, const RenderEntry& entry,
                     const SharedTextureCache& shared) {
    if (!PrimitiveBinder::hasPicture(link.texture)) return 0;
    if (entry.textureCache.count(link.texture)) return 0;
    const auto found = shared.find(link.texture);
    if (found != shared.end() && !found->second.expired()) return 0;
    return link.texture->source->decoded->pixels.size();
}

}  // namespace

RenderQueue::RenderQueue() = default;
RenderQueue::~RenderQueue() = default;

void RenderQueue::nodeAdded(const std::shared_ptr<scenegraph::Node>& node) {
    KV_ASSERT(node->sceneLockHeld(), "a scene graph tells its listeners under the scene lock");
    const std::lock_guard lock(mutex_);
    file(node);
}

void RenderQueue::file(const std::shared_ptr<scenegraph::Node>& node) {
    // Sorting waits for the next draw, so that filing many nodes costs one sort.
    opaqueSorted_ = false;
    const std::shared_ptr<gltf::Node>& content = node->getGltfNode();
    if (!content) return;
    const bool cutSection = isCutSection(*node);
    // A node filed again leaves its earlier entries to be taken out.
    const uint64_t filing = ++lastFiling_;
    if (filings_.count(node.get())) entriesRemoved_ = true;
    filings_[node.get()] = filing;
    for (const std::shared_ptr<gltf::Mesh>& mesh : content->meshes) {
        if (!mesh) continue;
        for (size_t i = 0; i < mesh->primitives.size(); ++i) {
            Entry entry{node, mesh, static_cast<int>(i), {}, {}, filing, ++lastSequence_};
            if (cutSection) {
                cutSectionEntries_.push_back(std::move(entry));
                continue;
            }
            const gltf::Material& material = *entry.material();
            // Without the common record no program can draw it.
            if (!material.khrMaterialsCommon) continue;
            if (drawsBlended(material)) {
                transparentEntries_.push_back(std::move(entry));
                transparentChanged_ = true;
            } else {
                opaqueEntries_.push_back(std::move(entry));
            }
        }
    }
}

void RenderQueue::nodeChanged(const std::shared_ptr<scenegraph::Node>& node,
                              const std::shared_ptr<gltf::Node>&) {
    nodeRemoved(node);
    nodeAdded(node);
}

void RenderQueue::nodeRemoved(const std::shared_ptr<scenegraph::Node>& node) {
    KV_ASSERT(node->sceneLockHeld(), "a scene graph tells its listeners under the scene lock");
    const std::lock_guard lock(mutex_);
    if (filings_.erase(node.get())) entriesRemoved_ = true;
}

void RenderQueue::takeOutRemoved() {
    if (!entriesRemoved_) return;
    const auto removed = [this](const Entry& entry) {
        const auto found = filings_.find(entry.node.get());
        return found == filings_.end() || found->second != entry.filing;
    };
    const auto takeOut = [this, &removed](std::vector<Entry>& entries) {
        return moveEntries(entries, removedEntries_, removed);
    };
    takeOut(opaqueEntries_);
    if (takeOut(transparentEntries_)) transparentChanged_ = true;
    takeOut(cutSectionEntries_);
    entriesRemoved_ = false;
}

void RenderQueue::render(const std::shared_ptr<scenegraph::Camera>& camera,
                         const std::shared_ptr<ShaderProgram>& program, bool noBlend,
                         bool shadowPass) {
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glLineWidth(2.0f);
    program->use();
    program->setCamera(camera);
    gles20::GlName::deleteOrphans();

    const std::lock_guard lock(mutex_);
    takeOutRemoved();
    refileChangedMaterials();
    if (!opaqueSorted_) {
        sortOpaque();
        opaqueSorted_ = true;
    }
    if (!noBlend) {
        const util::Mat4 cameraWorld = util::Mat4::inverse(camera->view);
        if (transparentChanged_ || !lastCameraWorld_ || *lastCameraWorld_ != cameraWorld) {
            sortTransparent(cameraWorld);
        }
    }

    glDisable(GL_BLEND);
    if (cutSectionEnabled) drawCutSection(*program);
    for (Entry& entry : opaqueEntries_) drawEntry(entry, *program, shadowPass);
    if (!noBlend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    for (Entry& entry : transparentEntries_) drawEntry(entry, *program, shadowPass);
    program->end();
    // Only now, so that a node removed and added again has found its GL objects in the shared
    // caches.
    removedEntries_.clear();
}

void RenderQueue::refileChangedMaterials() {
    // Materials change after filing: the first draw of a texture with alpha marks its material
    // transparent. Every entry of such a material moves before the next draw, so that all items
    // of one model look alike. (Primitives given another material are filed again by their
    // node.) Only a mark since the last look costs a pass over the lists.
    const uint64_t marks = PrimitiveBinder::transparencyMarks();
    if (marks == transparencyMarksSeen_) return;
    transparencyMarksSeen_ = marks;
    if (moveFiledAs(opaqueEntries_, transparentEntries_, true)) transparentChanged_ = true;
    if (moveFiledAs(transparentEntries_, opaqueEntries_, false)) {
        opaqueSorted_ = false;
        transparentChanged_ = true;
    }
}

void RenderQueue::sortOpaque() {
    // Entries of one material follow each other. The materials rank by their first entry, and
    // entries keep the order of their filing, not the order in which the allocator placed their
    // objects: faces at equal depth then cover each other alike in every run.
    std::unordered_map<const gltf::Material*, uint64_t> rank;
    for (const Entry& entry : opaqueEntries_) {
        const auto [found, added] = rank.try_emplace(materialOf(entry), entry.sequence);
        if (!added) found->second = std::min(found->second, entry.sequence);
    }
    std::sort(opaqueEntries_.begin(), opaqueEntries_.end(),
              [&rank](const Entry& a, const Entry& b) {
                  const uint64_t ra = rank[materialOf(a)];
                  const uint64_t rb = rank[materialOf(b)];
                  return ra != rb ? ra < rb : a.sequence < b.sequence;
              });
}

void RenderQueue::sortTransparent(const util::Mat4& cameraWorld) {
    const util::Vec3 eye = cameraWorld.origin();
    // Stable, so that the primitives of one node, which stand at one distance, blend in the order
    // of their mesh and not in an order that depends on when other downloads arrived.
    std::stable_sort(transparentEntries_.begin(), transparentEntries_.end(),
                     [&eye](const Entry& a, const Entry& b) {
                         return squaredDistance(eye, *a.node) > squaredDistance(eye, *b.node);
                     });
    lastCameraWorld_ = cameraWorld;
    transparentChanged_ = false;
}

void RenderQueue::drawCutSection(ShaderProgram& program) {
    cutHeights_.clear();
    for (const Entry& entry : cutSectionEntries_) {
        if (entry.node->cutSectionRole == CutSectionRole::Solid) {
            cutHeights_.push_back(entry.node->cutHeight);
        }
    }
    if (cutHeights_.empty()) return;
    std::sort(cutHeights_.begin(), cutHeights_.end());
    cutHeights_.erase(std::unique(cutHeights_.begin(), cutHeights_.end()), cutHeights_.end());

    glEnable(GL_STENCIL_TEST);
    for (const float height : cutHeights_) {
        // Bit 0 counts the faces of one solid over each pixel; bit 1 gathers the pixels inside
        // any solid of this height. Solids write neither colour nor depth.
        glDisable(GL_DEPTH_TEST);
        glFrontFace(GL_CW);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilMask(0xFF);
        glClear(GL_STENCIL_BUFFER_BIT);
        Entry* cap = nullptr;
        for (Entry& entry : cutSectionEntries_) {
            if (entry.node->cutHeight != height) continue;
            if (entry.node->cutSectionRole == CutSectionRole::Cap) {
                cap = &entry;
                continue;
            }
            glStencilMask(1);
            glStencilFunc(GL_NEVER, 1, 1);
            glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
            glDisable(GL_CULL_FACE);
            drawEntry(entry, program, false);
            glStencilMask(2);
            glStencilFunc(GL_EQUAL, 3, 1);
            glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
            drawEntry(entry, program, false);
            glStencilMask(1);
            glClear(GL_STENCIL_BUFFER_BIT);
        }
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glStencilFunc(GL_EQUAL, 2, 2);
        if (cap) drawEntry(*cap, program, false);
        glStencilFunc(GL_ALWAYS, 1, 1);
    }
    glDisable(GL_STENCIL_TEST);
}

void RenderQueue::beginFrame(size_t uploadBytes) {
    uploadBudget_ = uploadBytes;
    uploadedBytes_ = 0;
    uploadsDeferred_ = false;
    uploadsMade_ = false;
}

bool RenderQueue::takeUploads(Entry& entry) {
    // Every texture that a program binds, each once: the common record is derived from the
    // metallic-roughness block (or that block from the record), and both show the same texture.
    const gltf::Material& material = *entry.material();
    std::array<const gltf::Texture*, 4> counted{};
    size_t countedCount = 0;
    size_t bytes = 0;
    const auto count = [&](const gltf::TextureLink& link) {
        const auto end = counted.begin() + countedCount;
        if (std::find(counted.begin(), end, link.texture.get()) != end) return;
        counted[countedCount++] = link.texture.get();
        bytes += bytesToUpload(link, entry, sharedTextureCache_);
    };
    count(material.khrMaterialsCommon->diffuseTexture);
    count(material.normalTexture);
    if (material.pbrMetallicRoughness) {
        count(material.pbrMetallicRoughness->baseColorTexture);
        count(material.pbrMetallicRoughness->metallicRoughnessTexture);
    }
    // The first upload of a frame always goes, so that a picture above the budget is shown too.
    if (bytes > 0 && uploadedBytes_ > 0 &&
        (uploadedBytes_ >= uploadBudget_ || bytes > uploadBudget_ - uploadedBytes_)) {
        uploadsDeferred_ = true;
        return false;
    }
    uploadedBytes_ += bytes;
    uploadsMade_ = uploadsMade_ || bytes > 0;
    entry.uploaded = true;
    return true;
}

void RenderQueue::drawEntry(Entry& entry, ShaderProgram& program, bool shadowPass) {
    const scenegraph::Node& node = *entry.node;
    if (shadowPass ? !node.castsShadow(true) : !node.isVisible(true)) return;
    const gltf::Primitive* primitive = drawablePrimitive(entry);
    if (!primitive) return;
    if (!entry.uploaded && !takeUploads(entry)) return;
    if (!program.bindPrimitive(entry, sharedTextureCache_, sharedBufferCache_)) return;
    if (node.effectiveMirrored) glFrontFace(GL_CW);
    PrimitiveBinder::draw(*primitive, entry, sharedBufferCache_);
    if (node.effectiveMirrored) glFrontFace(GL_CCW);
}

void RenderQueue::releaseBuffers() {
    const std::lock_guard lock(mutex_);
    // Without a frame in between, the entries of every removed scene would stay until one comes.
    takeOutRemoved();
    sharedTextureCache_.clear();
    sharedBufferCache_.clear();
    clearCaches(opaqueEntries_);
    clearCaches(transparentEntries_);
    clearCaches(cutSectionEntries_);
    removedEntries_.clear();
}

void RenderQueue::dump() {
    const std::lock_guard lock(mutex_);
    takeOutRemoved();
    using util::LogLevel;
    using util::LogMessage;
    LogMessage(LogLevel::Debug) << "RenderQueue: size="
                                << opaqueEntries_.size() + transparentEntries_.size();
    const auto list = [](const char* title, const std::vector<Entry>& entries) {
        LogMessage(LogLevel::Debug) << title;
        for (const Entry& entry : entries) {
            LogMessage(LogLevel::Debug)
                << "        " << entry.node->name << " primitive=" << entry.primitiveIndex;
        }
    };
    list("    opaque:", opaqueEntries_);
    list("    transparant:", transparentEntries_);
}

size_t RenderQueue::opaqueCount() {
    const std::lock_guard lock(mutex_);
    takeOutRemoved();
    return opaqueEntries_.size();
}

size_t RenderQueue::transparentCount() {
    const std::lock_guard lock(mutex_);
    takeOutRemoved();
    return transparentEntries_.size();
}

size_t RenderQueue::cutSectionCount() {
    const std::lock_guard lock(mutex_);
    takeOutRemoved();
    return cutSectionEntries_.size();
}

}  // namespace kv::viewer::rendering
