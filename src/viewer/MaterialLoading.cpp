// Completing the materials of a design's own geometry from the catalogue: the colour, names and
// texture of each record are written into the glTF materials that the scene's meshes already
// share, so the next frame shows them without any node being rebuilt.

#include <mutex>
#include <set>
#include <utility>

#include "assets/CatalogueMaterial.h"
#include "assets/ResourceManager.h"
#include "foundation/Assert.h"
#include "foundation/Http.h"
#include "foundation/LogMessage.h"
#include "foundation/Units.h"
#include "models/gltf/GlTF.h"
#include "models/gltf/PictureDecoding.h"
#include "scene/Scenegraph.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {

using util::LogLevel;
using util::LogMessage;

namespace {

const util::Vec4 kWhite{1, 1, 1, 1};

/// What the callbacks of one `loadMaterials` call share. The renderer is held weakly: a query
/// that never ends must not keep it alive, and writes reach the scene lock through it.
struct MaterialLoad {
    std::weak_ptr<FloorplanRenderer> renderer;
    FloorplanRenderer::MaterialMap materials;
    std::vector<std::string> ids;
    std::shared_ptr<ProgressAccumulator> progress;

    std::mutex answeredMutex;  ///< A leaf: held only to read or write `answered`.
    std::set<std::string> answered;
};

/// The colour has changed: a metallic-roughness block that a program derived from the old one is
/// dropped, so that it is derived again.
void setColour(gltf::Material& material, const util::Vec4& colour) {
    material.khrMaterialsCommon.value().diffuse = colour;
    material.pbrMetallicRoughness.reset();
}

std::shared_ptr<gltf::Texture> makeTexture(const std::string& url) {
    auto sampler = std::make_shared<gltf::Sampler>();
    sampler->magFilter = gltf::kLinear;
    sampler->minFilter = gltf::kLinearMipmapNearest;
    sampler->wrapS = gltf::kRepeat;
    sampler->wrapT = gltf::kRepeat;
    auto image = std::make_shared<gltf::Image>();
    image->uri = url;
    auto texture = std::make_shared<gltf::Texture>();
    texture->format = gltf::kRgba;
    texture->internalFormat = gltf::kRgba;
    texture->target = gltf::kTexture2D;
    texture->type = gltf::kUnsignedByte;
    texture->sampler = std::move(sampler);
    texture->source = std::move(image);
    return texture;
}

/// A catalogue tile size is given in centimetres; texture coordinates run in metres.
float tileScale(float size) {
    return size > 0 ? util::kCentimetresPerMetre / size : 1.0f;
}

void textureArrived(const std::shared_ptr<MaterialLoad>& load,
                    const std::shared_ptr<gltf::Material>& material,
                    const std::shared_ptr<gltf::Texture>& texture,
                    const std::vector<unsigned char>& bytes) {
    // The image is seen by nobody until the link below is set: fill it before taking the lock.
    texture->source->data.assign(bytes.begin(), bytes.end());
    texture->source->decoded =
        gltf::preparePicture(bytes.data(), bytes.size(), texture->source->uri);
    // A file that is no picture leaves the material in its catalogue colour.
    if (!texture->source->decoded) {
        LogMessage(LogLevel::Error)
            << "Could not decode material texture: " << texture->source->uri;
        load->progress->tick();
        return;
    }
    if (auto renderer = load->renderer.lock()) {
        {
            const scenegraph::SceneLock lock = renderer->scenegraph()->lockScene();
            material->khrMaterialsCommon.value().diffuseTexture.texture = texture;
            setColour(*material, kWhite);
        }
        renderer->markDirty();
    }
    load->progress->tick();
}

void requestTexture(const std::shared_ptr<MaterialLoad>& load, FloorplanRenderer& renderer,
                    const std::shared_ptr<gltf::Material>& material, const std::string& url) {
    load->progress->addTotal(1);
    const std::shared_ptr<gltf::Texture> texture = makeTexture(url);
    auto failed = [url, progress = load->progress] {
        LogMessage(LogLevel::Error) << "Failed to load material texture: " << url;
        progress->tick();
    };
    if (!renderer.httpClient()) {
        failed();
        return;
    }
    renderer.httpClient()->get(
        url,
        [load, material, texture](const std::vector<unsigned char>& bytes) {
            textureArrived(load, material, texture, bytes);
        },
        failed);
}

void materialArrived(const std::shared_ptr<MaterialLoad>& load, const engine::Material& record) {
    LogMessage(LogLevel::Debug) << "received material metadata for: " << record.id
                                << " url=" << record.texture;
    const auto it = load->materials.find(record.id);
    if (it == load->materials.end() || !it->second || !it->second->khrMaterialsCommon) return;
    const std::shared_ptr<gltf::Material>& material = it->second;
    {
        const std::lock_guard lock(load->answeredMutex);
        load->answered.insert(record.id);
    }
    const std::shared_ptr<FloorplanRenderer> renderer = load->renderer.lock();
    if (!renderer) return;
    {
        const scenegraph::SceneLock lock = renderer->scenegraph()->lockScene();
        if (!record.name.empty()) material->extras["kv_name"] = gltf::stringExtra(record.name);
        if (!record.className.empty()) {
            material->extras["kv_class_name"] = gltf::stringExtra(record.className);
        }
        setColour(*material, record.color);
        if (!record.texture.empty()) {
            material->khrMaterialsCommon.value().diffuseTexture.scale = {tileScale(record.width),
                                                                         tileScale(record.height)};
        }
    }
    renderer->markSceneChanged();
    renderer->markDirty();
    if (!record.texture.empty()) requestTexture(load, *renderer, material, record.texture);
}

/// The query has ended. A material that got no record (offline, an unknown id) would stay
/// transparent for good: it turns plain white, and it leaves the renderer's materials, so that the
/// next design that names it asks for it again.
void queryEnded(const std::shared_ptr<MaterialLoad>& load) {
    std::set<std::string> answered;
    {
        const std::lock_guard lock(load->answeredMutex);
        answered = load->answered;
    }
    if (auto renderer = load->renderer.lock()) {
        bool changed = false;
        {
            const scenegraph::SceneLock lock = renderer->scenegraph()->lockScene();
            for (const std::string& id : load->ids) {
                const auto it = load->materials.find(id);
                if (answered.count(id) || it == load->materials.end() || !it->second ||
                    !it->second->khrMaterialsCommon) {
                    continue;
                }
                setColour(*it->second, kWhite);
                renderer->forgetMaterial(id, it->second);
                changed = true;
            }
        }
        if (changed) {
            renderer->markSceneChanged();
            renderer->markDirty();
        }
    }
    load->progress->tick();
}

}  // namespace

void FloorplanRenderer::loadMaterials(const std::vector<std::string>& ids, MaterialMap targets,
                                      const std::shared_ptr<ProgressAccumulator>& progress) {
    auto load = std::make_shared<MaterialLoad>();
    load->renderer = weak_from_this();
    load->materials = std::move(targets);
    load->ids = ids;
    load->progress = progress;
    progress->addTotal(1);  // the query, finished when it has ended
    resourceManager_->fetchMaterialInfo(
        ids, [load](const engine::Material& record) { materialArrived(load, record); },
        [load] { queryEnded(load); });
}

void FloorplanRenderer::forgetMaterial(const std::string& id,
                                       const std::shared_ptr<gltf::Material>& material) {
    KV_ASSERT(scenegraph_->lockHeld(), "the caller holds the scene lock");
    const auto kept = materials_.find(id);
    if (kept != materials_.end() && kept->second == material) materials_.erase(kept);
}

}  // namespace kv::viewer
