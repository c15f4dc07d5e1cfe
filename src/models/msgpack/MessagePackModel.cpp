/*
 * Turns a MessagePack model into either a glTF document or a list of renderables. Both paths parse
 * the caller's bytes in place and walk the maps "textures", "materials" and "geometries" in that
 * order, because materials look up textures by name and geometries look up materials. The glTF
 * path gathers every payload in one shared buffer and fails as a whole on a missing texture or
 * when no geometry is left. The renderable path skips what it cannot use and returns the rest.
 * Colour, bounds and vertex layout are read by the same helpers and constants in both.
 */
#include "models/msgpack/MessagePackModel.h"

#include <cstring>
#include <map>

#include "foundation/LogMessage.h"
#include "models/gltf/DocumentCheck.h"
#include "models/gltf/GlTFParser.h"
#include "models/gltf/ViewBuilding.h"
#include "models/msgpack/MessagePack.h"

namespace kv::gltf {
namespace {

using util::MessagePackType;
using util::MessagePackValue;

constexpr int kVertexBytes = 32;  ///< Position, texture coordinate and normal, as floats.
/// Byte offsets within a vertex; the texture coordinate's v is read on its own.
constexpr int kPositionOffset = 0;
constexpr int kTexCoordOffset = 12;
constexpr int kVOffset = 16;
constexpr int kNormalOffset = 20;
// 32 / 4 = 8 floats: three of position, two of texture coordinate, three of normal.
constexpr int kFloatsPerVertex = kVertexBytes / 4;

// Starts as opaque white, which is what an entry without a "color" keeps.
struct Colour {
    util::Vec4 rgba{1, 1, 1, 1};
    float opacity = 1;
};

/// "color" as 0xAARRGGBB over 255, and "opacity" when it is a 64-bit float, else the alpha.
Colour colourOf(const MessagePackValue& entry) {
    Colour colour;
    const MessagePackValue& color = entry.find("color");
    if (color.type == MessagePackType::Int) {
        // getInt gives a 32-bit value as the int of the same bits, so a colour with its top alpha
        // bit set arrives negative; the cast restores the bits before the shifts. 0x80FF0000
        // becomes red 1, green 0, blue 0 and alpha 128 / 255, about 0.5.
        const auto v = static_cast<uint32_t>(color.getInt());
        colour.rgba =
            util::Vec4(static_cast<float>((v >> 16) & 255), static_cast<float>((v >> 8) & 255),
                       static_cast<float>(v & 255), static_cast<float>(v >> 24)) /
            255.0f;
    }
    const MessagePackValue& opacity = entry.find("opacity");
    // An opacity stored as an integer or a 32-bit float does not count, and the alpha stands in
    // for it.
    colour.opacity = opacity.type == MessagePackType::Double
                         ? static_cast<float>(opacity.getDouble())
                         : colour.rgba.w;
    return colour;
}

// Grows the box by both corners and never resets it, so what the caller already had in it stays.
// Absent bounds come back as the empty value, whose count is 0, and change nothing.
void extendByBounds(const MessagePackValue& root, util::BoundingBox& box) {
    const MessagePackValue& bounds = root.find("bounds");
    for (const char* corner : {"min", "max"}) {
        const MessagePackValue& point = bounds.find(corner);
        // A corner needs exactly three elements; one that is not a 64-bit float reads as 0.
        if (point.count() != 3) continue;
        box.extend(util::Vec3(static_cast<float>(point.at(0).getDouble()),
                              static_cast<float>(point.at(1).getDouble()),
                              static_cast<float>(point.at(2).getDouble())));
    }
}

/// Visits the entries of a member map in order, as key and value.
template <class Visit>
void forEachEntry(const MessagePackValue& map, Visit visit) {
    if (map.type != MessagePackType::Map) return;
    // Steps over key and value pairs. A repeated key is visited each time, whereas find would
    // return its first value again.
    for (size_t i = 0; i + 1 < map.children.size(); i += 2) {
        visit(map.children[i].getString(), map.children[i + 1]);
    }
}

// Rounds the size up to a multiple of four with zero bytes: 5 becomes 8, and 8 stays 8.
void padToFour(std::vector<uint8_t>& data) {
    data.resize((data.size() + 3) / 4 * 4, 0);
}

// Pairs in the member map `kind`, repeated keys included; 0 when it is absent or no map.
int64_t entriesOf(const MessagePackValue& root, const char* kind) {
    const MessagePackValue& map = root.find(kind);
    return map.type == MessagePackType::Map ? static_cast<int64_t>(map.children.size() / 2) : 0;
}

/// About how many bytes the objects of the decoded document will take, payloads aside. A material
/// takes more than a kilobyte, and an empty one is written in a few bytes.
int64_t estimatedDocumentBytes(const MessagePackValue& root) {
    // Counts entries that the decoder may later skip, so it leans high. A geometry costs one view,
    // three accessors (position, normal, texture coordinate) and one primitive.
    return entriesOf(root, "textures") * (documentCostOf<BufferView>() + documentCostOf<Image>() +
                                          documentCostOf<Texture>()) +
           entriesOf(root, "materials") * documentCostOf<Material>() +
           entriesOf(root, "geometries") *
               (documentCostOf<BufferView>() + 3 * documentCostOf<Accessor>() +
                documentCostOf<Primitive>());
}

/// The buffer grows once, to hold every payload and its padding.
size_t payloadBytes(const MessagePackValue& root) {
    size_t total = 0;
    for (const char* kind : {"textures", "geometries"}) {
        forEachEntry(root.find(kind), [&](const std::string&, const MessagePackValue& entry) {
            // Three is the most that padToFour can add for one payload. An entry without a binary
            // has length 0 and adds just the three.
            total += static_cast<size_t>(entry.find("data").binaryLength()) + 3;
        });
    }
    return total;
}

/// A view named `name` over a copy of `payload`'s bytes at the end of `buffer`.
std::shared_ptr<BufferView> appendPayload(const std::shared_ptr<Buffer>& buffer,
                                          const MessagePackValue& payload, const std::string& name,
                                          int target) {
    // Callers check first that the payload is a binary; for anything else binaryData is null and
    // the length 0.
    auto view = appendView(buffer, payload.binaryData(),
                           static_cast<size_t>(payload.binaryLength()), target);
    view->name = name;
    return view;
}

// Fills a document that already has a node "root", as skeleton makes it. One decoder serves one
// decode; when that returns false the document is left partly filled and has to be dropped.
class Decoder {
public:
    explicit Decoder(GlTF& document) : document_(document) {}

    bool decode(const MessagePackValue& root) {
        buffer_ = std::make_shared<Buffer>();
        // Views keep offsets, not pointers, so a buffer that grew again would cost time but not
        // break them.
        buffer_->data.reserve(payloadBytes(root));
        document_.buffers["buffer"] = buffer_;
        sampler_ = std::make_shared<Sampler>();
        document_.samplers["sampler"] = sampler_;

        forEachEntry(root.find("textures"), [this](const std::string& name, const auto& entry) {
            addTexture(name, entry);
        });
        bool texturesFound = true;
        forEachEntry(root.find("materials"), [&](const std::string& name, const auto& entry) {
            // forEachEntry cannot stop early, so the short circuit skips all materials after the
            // first one that fails.
            texturesFound = texturesFound && addMaterial(name, entry);
        });
        if (!texturesFound) return false;
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "mesh";
        forEachEntry(root.find("geometries"), [&](const std::string& name, const auto& entry) {
            addGeometry(name, entry, *mesh);
        });
        // Bytes that are not a model of this format (garbage, or a file cut short) leave nothing
        // to draw; failing here lets the holder try another model.
        if (mesh->primitives.empty()) {
            util::LogMessage(util::LogLevel::Error) << "No geometry in the model";
            return false;
        }
        // Set after the last append, since appendView does not keep it up to date.
        buffer_->byteLength = static_cast<int>(buffer_->data.size());
        // The mesh joins the node only now, once it is known to have a primitive.
        document_.nodes.at("root")->meshes.push_back(mesh);
        return true;
    }

private:
    void addTexture(const std::string& name, const MessagePackValue& entry) {
        const MessagePackValue& data = entry.find("data");
        // A texture skipped here stays unknown, so a material that names it makes the whole decode
        // fail.
        if (data.type != MessagePackType::Binary) return;
        auto view = appendPayload(buffer_, data, name, 0);
        // The view was made before the padding, so its byteLength covers the payload alone.
        padToFour(buffer_->data);
        document_.bufferViews[name] = view;

        auto image = std::make_shared<Image>();
        image->name = name;
        image->bufferView = view;
        document_.images[name] = image;

        auto texture = std::make_shared<Texture>();
        texture->sampler = sampler_;
        texture->source = image;
        texture->name = name;
        util::LogMessage(util::LogLevel::Debug) << "Setting texture: " << name;
        // A repeated name replaces the earlier texture; materials are read afterwards and see the
        // last one.
        document_.textures[name] = texture;
    }

    /// False when the material names a texture that the model lacks.
    bool addMaterial(const std::string& name, const MessagePackValue& entry) {
        auto material = std::make_shared<Material>();
        KHRMaterialsCommon& common = material->khrMaterialsCommon.emplace();
        const Colour colour = colourOf(entry);
        // The opacity takes the place of the colour's own alpha, so an explicit "opacity" wins
        // over it.
        common.diffuse = {colour.rgba.x, colour.rgba.y, colour.rgba.z, colour.opacity};
        common.transparency = colour.opacity;
        // Only an opacity strictly below 1 marks the material as transparent.
        common.transparent = 1.0f > colour.opacity;
        common.specular = {0.9f, 0.9f, 0.9f, 1.0f};
        common.shininess = 1.0f;

        const MessagePackValue& texture = entry.find("texture");
        if (texture.type == MessagePackType::String) {
            const std::string textureName = texture.getString();
            util::LogMessage(util::LogLevel::Debug) << "Getting texture: " << textureName;
            // Works because decode has read all textures by now.
            const auto found = document_.textures.find(textureName);
            if (found == document_.textures.end()) {
                util::LogMessage(util::LogLevel::Error) << "diffuseTexture missing!";
                return false;
            }
            common.diffuseTexture.texture = found->second;
        }
        document_.materials[name] = material;
        return true;
    }

    // Appends one primitive to the mesh, or nothing when the material is unknown or the data is no
    // binary. Such a geometry is dropped without an error; decode fails only if none remains.
    void addGeometry(const std::string& name, const MessagePackValue& entry, Mesh& mesh) {
        const MessagePackValue& materialName = entry.find("material");
        if (materialName.type != MessagePackType::String) return;
        const auto material = document_.materials.find(materialName.getString());
        if (material == document_.materials.end()) return;
        const MessagePackValue& data = entry.find("data");
        if (data.type != MessagePackType::Binary) return;

        // A geometry that follows another of odd length still starts on a float.
        padToFour(buffer_->data);
        auto view = appendPayload(buffer_, data, name, kArrayBuffer);
        // Textures and geometries share this map, so a geometry replaces a texture's view of the
        // same name here. The image still holds its own view.
        document_.bufferViews[name] = view;
        // Whole vertices only: 100 bytes give 3, and the last 4 bytes stay in the view unread.
        const int vertices = data.binaryLength() / kVertexBytes;
        // Changes the copy in the buffer, not the input, which the parsed tree still points into.
        flipV(view->byteOffset, vertices);

        Primitive& primitive = mesh.primitives.emplace_back();
        primitive.attributes["POSITION"] =
            accessor(view, vertices, kPositionOffset, AccessorType::VEC3);
        primitive.attributes["NORMAL"] =
            accessor(view, vertices, kNormalOffset, AccessorType::VEC3);
        primitive.attributes["TEXCOORD_0"] =
            accessor(view, vertices, kTexCoordOffset, AccessorType::VEC2);
        primitive.material = material->second;
    }

    /// The format counts v from the top; glTF from the bottom.
    void flipV(int start, int vertices) {
        // Steps from one v to the next, 32 bytes apart, and replaces each with 1 - v: 0.25 becomes
        // 0.75. memcpy reads the float out of a byte array without aliasing it.
        uint8_t* v = buffer_->data.data() + start + kVOffset;
        for (int i = 0; i < vertices; ++i, v += kVertexBytes) {
            float value;
            std::memcpy(&value, v, sizeof value);
            value = 1 - value;
            std::memcpy(v, &value, sizeof value);
        }
    }

    static std::shared_ptr<Accessor> accessor(const std::shared_ptr<BufferView>& view, int count,
                                              int offset, AccessorType type) {
        // The stride is a whole vertex, so the three accessors interleave over one view: the
        // texture coordinate of vertex 2 lies at 12 + 2 * 32 = 76.
        return makeAccessor(view, {kFloat, type, count, offset, kVertexBytes});
    }

    GlTF& document_;
    std::shared_ptr<Buffer> buffer_;
    std::shared_ptr<Sampler> sampler_;
};

// The smallest document the decoder can fill: a default scene with one empty node, which decode
// finds under the name "root".
std::shared_ptr<GlTF> skeleton() {
    auto document = std::make_shared<GlTF>();
    auto scene = std::make_shared<Scene>();
    document->scenes["defaultScene"] = scene;
    document->scene = scene;
    auto root = std::make_shared<Node>();
    document->nodes["root"] = root;
    scene->nodes.push_back(root);
    return document;
}

}  // namespace

// Returns null when the estimate is over the limit or the decoding fails, and leaves `bounds`
// untouched then.
std::shared_ptr<GlTF> readMessagePackModel(const std::vector<uint8_t>& bytes,
                                           util::BoundingBox* bounds) {
    auto document = skeleton();
    // The bytes outlive the decoding: no copy of them is needed.
    const util::MessagePackDocument parsed(bytes, util::MessagePackDocument::Borrowing{});
    // Checked after parsing but before any document object is made for an entry, since a short
    // input can claim many costly objects.
    if (const int64_t size = estimatedDocumentBytes(parsed.root);
        size > GlTFParser::kMaxDocumentBytes) {
        util::LogMessage(util::LogLevel::Error)
            << "MessagePack model refused: its objects would take " << (size >> 20)
            << " MB, more than " << (GlTFParser::kMaxDocumentBytes >> 20) << " MB";
        return nullptr;
    }
    if (!Decoder(*document).decode(parsed.root)) return nullptr;
    // Once, here, before the document can be shared: readers of a shared mesh write nothing.
    for (const auto& mesh : document->nodes.at("root")->meshes) {
        if (mesh) mesh->updateBoundingBox();
    }
    // Comes last, so that a refused model does not widen the caller's box.
    if (bounds) extendByBounds(parsed.root, *bounds);
    return document;
}

// Builds renderables directly, with no glTF document between. An input without usable geometry
// gives an empty list rather than an error.
std::vector<std::shared_ptr<viewer::rendering::Renderable>> readMessagePackRenderables(
    const std::vector<uint8_t>& bytes, util::BoundingBox* bounds) {
    using viewer::rendering::Renderable;
    namespace rendering = viewer::rendering;
    // The bytes outlive the decoding: no copy of them is needed.
    const util::MessagePackDocument parsed(bytes, util::MessagePackDocument::Borrowing{});
    const MessagePackValue& root = parsed.root;
    // Unlike in readMessagePackModel, the box grows even when no renderable comes out.
    if (bounds) extendByBounds(root, *bounds);

    std::map<std::string, std::shared_ptr<util::Image>> images;
    forEachEntry(root.find("textures"), [&](const std::string& name, const auto& entry) {
        const MessagePackValue& data = entry.find("data");
        if (data.type != MessagePackType::Binary) return;
        images[name] = std::make_shared<util::Image>(data.binaryData(), data.binaryLength());
    });

    std::map<std::string, std::shared_ptr<rendering::Material>> materials;
    forEachEntry(root.find("materials"), [&](const std::string& name, const auto& entry) {
        auto material = std::make_shared<rendering::Material>(name);
        const Colour colour = colourOf(entry);
        const MessagePackValue& userColor = entry.find("color_user");
        // Any other type, or no entry, leaves the material's own default.
        if (userColor.type == MessagePackType::Bool) material->userColor = userColor.getBool();
        material->color = {colour.rgba.x, colour.rgba.y, colour.rgba.z, colour.opacity};
        material->transparent = 1.0f > colour.opacity;
        const MessagePackValue& texture = entry.find("texture");
        if (texture.type == MessagePackType::String) {
            const auto image = images.find(texture.getString());
            // A missing or invalid image leaves the material without a texture; the glTF path
            // fails on a missing one.
            if (image != images.end() && image->second->valid) material->texture = image->second;
        }
        materials[name] = material;
    });

    std::vector<std::shared_ptr<Renderable>> result;
    forEachEntry(root.find("geometries"), [&](const std::string&, const auto& entry) {
        const MessagePackValue& data = entry.find("data");
        const MessagePackValue& materialName = entry.find("material");
        if (data.type != MessagePackType::Binary || materialName.type != MessagePackType::String) {
            return;
        }
        const auto material = materials.find(materialName.getString());
        if (material == materials.end()) return;
        const int vertices = data.binaryLength() / kVertexBytes;
        // The payload need not be aligned for floats.
        std::vector<float> floats(static_cast<size_t>(vertices) * kFloatsPerVertex);
        // A payload shorter than one vertex leaves the vector empty, and its data pointer may then
        // be null, which memcpy must not get.
        if (!floats.empty()) {
            std::memcpy(floats.data(), data.binaryData(), floats.size() * sizeof(float));
        }
        // The mesh takes offsets in floats, not bytes: position 0, normal 20 / 4 = 5, texture
        // coordinate 12 / 4 = 3. The v values go in as stored, without the flip of the glTF path.
        auto mesh = std::make_shared<rendering::Mesh>(floats.data(), vertices, kFloatsPerVertex,
                                                      kPositionOffset / 4, kNormalOffset / 4,
                                                      kTexCoordOffset / 4, kTriangles);
        result.push_back(std::make_shared<Renderable>(mesh, material->second));
    });
    return result;
}

}  // namespace kv::gltf
