#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/BoundingBox.h"
#include "foundation/Json.h"
#include "foundation/Mat4.h"
#include "models/gltf/GlTF.h"

namespace kv::gltf {

/// Reads one glTF 1.0 or 2.0 model, from a binary container (GLB 2.0, or the binary glTF 1.0
/// layout) or from JSON text. This is the door for model bytes from the network: a document that
/// parseBinary returns has been checked against its bytes, and what failed is left out.
///
/// Members of the wrong JSON type count as absent. References name objects by id (a JSON string as
/// written, any other value as its integer in decimal) and are resolved by inserting look-ups: an
/// id that no object has leaves an empty entry in that kind's map. Make one reader for each model
/// and use it on one thread.
class GlTFParser {
public:
    /// The node hierarchy may be at most this deep, roots at depth 1.
    static constexpr int kMaxNodeDepth = 256;
    /// The node trees of a scene may hold at most this many nodes with shared children repeated.
    static constexpr int64_t kMaxExpandedNodes = 100'000;
    /// And may draw at most this many primitives: each costs a draw call and a box, and a mesh of
    /// many primitives that many nodes share would otherwise multiply the two counts.
    static constexpr int64_t kMaxExpandedPrimitives = 100'000;
    /// The objects of a document, buffer data aside, may take about this much memory. Real
    /// furniture takes well under a megabyte.
    static constexpr int64_t kMaxDocumentBytes = int64_t{64} << 20;

    /// The document being filled, or the last one read; empty after a failure.
    std::shared_ptr<GlTF> document;
    /// 1 for glTF 1.0, 2 otherwise; set by readDocument.
    int majorVersion = 1;

    /// Reads a container; empty on failure, with one error line tagged "glTF parser". When
    /// `bounds` is not null and the document has a default scene, the box is extended (not reset)
    /// by the scene's geometry.
    std::shared_ptr<GlTF> parseBinary(const std::vector<uint8_t>& bytes, util::BoundingBox* bounds);

    /// Reads JSON text without a body. Text that is not JSON gives a document with nothing in it.
    /// Empty when the node hierarchy is too deep or too large, or the objects too many.
    std::shared_ptr<GlTF> parse(const std::string& json);

    /// Extends `bounds` by the meshes of `node` and its descendants, under `parent`.
    void accumulateBounds(const std::shared_ptr<Node>& node, util::BoundingBox& bounds,
                          const util::Mat4& parent);

    /// Fills `document` from the root of a glTF JSON text.
    void readDocument(const util::JsonValue& root);

    // Readers of one object each; each returns a new object.
    std::shared_ptr<Buffer> readBuffer(const util::JsonValue& object);
    std::shared_ptr<BufferView> readBufferView(const util::JsonValue& object);
    std::shared_ptr<Accessor> readAccessor(const util::JsonValue& object);
    std::shared_ptr<Image> readImage(const util::JsonValue& object);
    static std::shared_ptr<Sampler> readSampler(const util::JsonValue& object);
    std::shared_ptr<Texture> readTexture(const util::JsonValue& object);
    /// `id` is the dictionary key of glTF 1.0 and empty for glTF 2.0.
    std::shared_ptr<Material> readMaterial(const util::JsonValue& object, const std::string& id);
    std::shared_ptr<Mesh> readMesh(const util::JsonValue& object);
    /// `nodes` is the root's "nodes": children not read yet are read from it.
    std::shared_ptr<Node> readNode(const util::JsonValue& object, const util::JsonValue& nodes);
    std::shared_ptr<Scene> readScene(const util::JsonValue& object);
    static std::shared_ptr<KHRLightPunctual> readLight(const util::JsonValue& object);

    // Material parts. The member forms leave the link alone when the parent lacks the member.
    void readTextureLink(const util::JsonValue& object, TextureLink& link);
    void readTextureLink(const util::JsonValue& parent, const char* name, TextureLink& link);
    void readNormalTextureLink(const util::JsonValue& object, NormalTextureLink& link);
    void readNormalTextureLink(const util::JsonValue& parent, const char* name,
                               NormalTextureLink& link);
    KHRMaterialsCommon readMaterialsCommon(const util::JsonValue& object);
    /// The common record of a glTF 1.0 material drawn by a technique of its own, from the
    /// technique's values that the common record knows; light grey when it has none of them.
    KHRMaterialsCommon readTechniqueValues(const util::JsonValue& material);
    /// Reads the common values of `values` into `common`; false when none is there.
    bool readCommonValues(const util::JsonValue& values, KHRMaterialsCommon& common);
    static KHRMaterialsIor readMaterialsIor(const util::JsonValue& object);
    KHRMaterialsTransmission readMaterialsTransmission(const util::JsonValue& object);
    KHRMaterialsSpecular readMaterialsSpecular(const util::JsonValue& object);
    KHRMaterialsVolume readMaterialsVolume(const util::JsonValue& object);
    KHRMaterialsClearcoat readMaterialsClearcoat(const util::JsonValue& object);
    KHRMaterialsSheen readMaterialsSheen(const util::JsonValue& object);

private:
    std::shared_ptr<Node> readChild(const std::string& id, const util::JsonValue& nodes);
    std::shared_ptr<Node> readNodeAt(const std::string& id, const util::JsonValue& object,
                                     const util::JsonValue& nodes);
    void readLights(const util::JsonValue& root);
    void readNodes(const util::JsonValue& nodes);
    void readScenes(const util::JsonValue& root);
    /// Each logs why not.
    static bool sizeFits(const util::JsonValue& root);
    bool hierarchyFits() const;
    /// `unreadExtensions` names what the file uses that is not read, which may be the reason.
    bool bytesFit(const std::string& unreadExtensions);
    /// Sets the bounds of every mesh of the document, which its readers then only read.
    void setMeshBounds();
    void accumulateSceneBounds(util::BoundingBox& bounds);

    /// The nodes being read, by id: a reference to one of them would close a cycle.
    std::set<std::string> nodesInProgress_;
    bool nodesTooDeep_ = false;
    /// The members of a glTF 1.0 "nodes" while the nodes are read.
    std::unordered_map<std::string_view, const util::JsonValue*> nodesByName_;
};

/// Fills `vec` from the first two (three) numbers of the array `name` of `object`, when present.
void readVec2(const char* name, const util::JsonValue& object, util::Vec2& vec);
void readVec3(const char* name, const util::JsonValue& object, util::Vec3& vec);

}  // namespace kv::gltf
