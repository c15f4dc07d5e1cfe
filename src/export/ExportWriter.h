#pragma once

#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "export/BinaryChunk.h"
#include "export/GLTFExportSettings.h"
#include "foundation/Mat4.h"
#include "foundation/Vec.h"

namespace kv::gltf {

struct Accessor;
struct Buffer;
struct BufferView;
struct Extra;
struct Image;
struct KHRLightPunctual;
struct Material;
struct Mesh;
struct Node;
struct Texture;
struct TextureLink;

/// One export: the settings, the JSON document being filled and the layout of the binary chunk.
/// Every writer gives the index of what it wrote in its array, or -1 when it wrote nothing, and
/// writes a shared object once, found again by its address. Lives for one call of `GLTFExport`.
class ExportWriter {
public:
    explicit ExportWriter(GLTFExportSettings settings);
    ~ExportWriter();
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    /// Writes the roots and gives the container.
    std::vector<uint8_t> run();

private:
    using Value = rapidjson::Value;
    using SceneNode = viewer::scenegraph::Node;

    /// The extensions that a written object can use, in the order of "extensionsUsed".
    enum Extension {
        TextureTransform,
        LightsPunctual,
        MaterialsIor,
        MaterialsTransmission,
        MaterialsSpecular,
        MaterialsVolume,
        MaterialsClearcoat,
        MaterialsSheen,
        MeshQuantization,
        ExtensionCount
    };
    static const char* extensionName(Extension extension);

    // Nodes
    int writeNode(const std::shared_ptr<Node>& node);
    int writeSceneNode(const std::shared_ptr<SceneNode>& node);
    /// Adds the mesh and light of `content` to `object`, or mesh nodes to `children`. Gives
    /// whether `object` got a mesh or a light.
    bool writeContent(const Node& content, Value& object, Value& children);
    void addName(Value& object, const std::string& name);
    void addMatrix(Value& object, const util::Mat4& matrix);
    bool isExcluded(const SceneNode& node) const;

    // Meshes
    int writeMesh(const std::shared_ptr<Mesh>& mesh);
    int writeAccessor(const std::shared_ptr<Accessor>& accessor, bool recomputeBounds,
                      bool deriveStride);

    // Materials
    int writeMaterial(const std::shared_ptr<Material>& material);
    bool writeTextureLink(Value& target, const char* name, const TextureLink& link,
                          const float* normalScale = nullptr);
    int writeTexture(const std::shared_ptr<Texture>& texture);
    /// Fills `image` and gives true, or false when the picture has no bytes that glTF can hold.
    bool writeImage(const std::shared_ptr<Image>& picture, Value& image);
    void writeMaterialExtensions(const Material& material, Value& object);

    // Lights
    int writeLight(const std::shared_ptr<KHRLightPunctual>& light);

    // Shared
    void writeExtras(Value& target, const std::map<std::string, Extra>& extras);
    Value extraToJson(const Extra& extra);
    int writeBufferView(const std::shared_ptr<BufferView>& view, int stride);
    /// Places the buffer's bytes in the binary chunk, once, and gives its index: always 0, since
    /// every buffer shares the container's one chunk.
    int writeBuffer(const std::shared_ptr<Buffer>& buffer);
    /// A buffer view over bytes that no model buffer holds, such as a re-encoded picture;
    /// `owner` keeps them alive.
    int writeOwnBufferView(std::shared_ptr<const void> owner, const uint8_t* bytes, size_t size);
    int append(Value& array, Value&& object);

    // JSON values, allocated in the document
    Value text(const std::string& string);
    Value number(double value) { return Value(value); }
    Value numbers(const float* values, int count);
    /// How many components a vector type has: 2, 3 or 4.
    template <class V>
    static constexpr int kComponents = std::is_same_v<V, util::Vec2>   ? 2
                                       : std::is_same_v<V, util::Vec3> ? 3
                                                                       : 4;
    /// The components of a vector, as many as its type has.
    template <class V>
    Value numbers(const V& vector) {
        float values[4];
        for (int i = 0; i < kComponents<V>; ++i) values[i] = vector[i];
        return numbers(values, kComponents<V>);
    }
    Value object() { return Value(rapidjson::kObjectType); }
    Value array() { return Value(rapidjson::kArrayType); }
    void add(Value& object, const char* name, Value&& value);
    void add(Value& object, const char* name, const std::string& string);
    template <class Number>
    void add(Value& object, const char* name, Number value) {
        add(object, name, Value(value));
    }
    /// Adds `value` unless it equals `fallback`, the default that readers take for a missing
    /// member; a NaN is always added. A vector is added whole when any component differs.
    void addUnlessDefault(Value& object, const char* name, float value, float fallback) {
        if (!(value == fallback)) add(object, name, number(value));
    }
    template <class V>
    void addUnlessDefault(Value& object, const char* name, const V& vector, float fallback) {
        for (int i = 0; i < kComponents<V>; ++i) {
            if (!(vector[i] == fallback)) return add(object, name, numbers(vector));
        }
    }

    Value document();

    GLTFExportSettings settings_;
    rapidjson::Document json_;
    rapidjson::Document::AllocatorType& allocator_;

    Value nodes_{rapidjson::kArrayType};
    Value lights_{rapidjson::kArrayType};
    Value meshes_{rapidjson::kArrayType};
    Value accessors_{rapidjson::kArrayType};
    Value materials_{rapidjson::kArrayType};
    Value images_{rapidjson::kArrayType};
    Value textures_{rapidjson::kArrayType};
    Value bufferViews_{rapidjson::kArrayType};
    Value sceneNodes_{rapidjson::kArrayType};

    std::unordered_map<const void*, int> lightIndices_;
    std::unordered_map<const void*, int> meshIndices_;
    std::unordered_map<const void*, int> accessorIndices_;
    std::unordered_map<const void*, int> materialIndices_;
    std::unordered_map<const void*, int> textureIndices_;
    std::map<std::pair<const void*, int>, int> bufferViewIndices_;
    BinaryChunk binary_;

    std::array<bool, ExtensionCount> extensionsUsed_{};
    std::shared_ptr<Material> defaultMaterial_;
};

}  // namespace kv::gltf
