#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BoundingBox.h"
#include "foundation/Mat4.h"
#include "foundation/Vec.h"
#include "models/gltf/Material.h"

namespace kv::util {
struct Image;
}

/// The in-memory form of a 3D model, after glTF 1.0 and 2.0. Every object is held by shared
/// pointer and may have several holders; cross-references are shared pointers, and nothing points
/// back, so a mesh or node taken out of a document outlives the document. A document is built by
/// one thread and then only read; the holders guard any sharing between threads.
///
/// A document that the container reader (GlTFParser::parseBinary) or the MessagePack decoder
/// returns has passed the checks at the door: every view, accessor and index that remains in it
/// lies inside its bytes. Documents built in code are read through AccessorData, which checks too.
namespace kv::gltf {

// GL codes, as glTF files write them and the integer members below keep them; named once, here,
// for all the code that builds or reads documents without the GL headers.
// Buffer view targets:
constexpr int kArrayBuffer = 34962;         ///< Vertex attributes.
constexpr int kElementArrayBuffer = 34963;  ///< Indices.
// Component types:
constexpr int kByte = 5120;
constexpr int kUnsignedByte = 5121;
constexpr int kShort = 5122;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kFloat = 5126;
// Primitive modes:
constexpr int kLines = 1;
constexpr int kTriangles = 4;
constexpr int kTriangleStrip = 5;
// Sampler filters and wrapping:
constexpr int kLinear = 9729;
constexpr int kLinearMipmapNearest = 9985;
constexpr int kNearestMipmapLinear = 9986;
constexpr int kRepeat = 10497;
// Texture formats and targets:
constexpr int kRgba = 6408;
constexpr int kTexture2D = 3553;

/// A block of bytes.
struct Buffer {
    std::string uri;     ///< As written; nothing is fetched or decoded.
    int byteLength = 0;  ///< As declared; `data.size()` is what counts.
    int type = 0;        ///< 1 for a glTF 1.0 "text" buffer.
    std::string name;
    /// Put in by the container reader, the MessagePack decoder or the viewer's own geometry.
    std::vector<uint8_t> data;
};

/// A window onto a buffer: the unit that goes to GL as one buffer object.
struct BufferView {
    std::shared_ptr<Buffer> buffer;
    int byteOffset = 0;  ///< Into the buffer's data.
    int byteLength = 0;
    int target = 0;      ///< kArrayBuffer, kElementArrayBuffer or 0 when unknown.
    int byteStride = 0;  ///< 0: tightly packed.
    std::string name;
};

enum class AccessorType : int {
    SCALAR = 0,
    VEC2 = 1,
    VEC3 = 2,
    VEC4 = 3,
    MAT2 = 4,
    MAT3 = 5,
    MAT4 = 6
};

/// Components of one element: 1, 2, 3, 4, 4, 9, 16.
int componentCount(AccessorType type);
/// Bytes of one component of a GL component type; 0 for a type that is not known.
int componentSize(int componentType);

/// A typed array inside a buffer view. Element i starts at the view's offset, plus `byteOffset`,
/// plus i times the stride (`byteStride`, or the element's size when that is 0). Read it through
/// AccessorData, which checks it and reads every component type.
struct Accessor {
    std::shared_ptr<BufferView> bufferView;
    int byteOffset = 0;     ///< Of element 0 within the view.
    int byteStride = 0;     ///< The view's stride; 0 means tightly packed.
    int componentType = 0;  ///< kFloat, kUnsignedByte, kUnsignedShort, kUnsignedInt, ...
    int count = 0;
    AccessorType type = AccessorType::SCALAR;
    /// Integer components stand for 0..1 (or -1..1) rather than for their own values.
    bool normalized = false;
    std::vector<float> max;  ///< Per component, as many as the file gave.
    std::vector<float> min;
    std::string name;
};

/// An encoded picture file.
struct Image {
    std::string uri;  ///< As written; nothing is fetched.
    std::string name;
    std::string mimeType;
    /// The file, once the material loader has downloaded it; otherwise `bufferView` holds it.
    std::vector<uint8_t> data;
    std::shared_ptr<BufferView> bufferView;
    /// The picture decoded and brought to a size that textures take (`decodePictures`), by the
    /// thread that read it, before the image was shared; empty when it was not decoded. Kept, so
    /// that a new GL context uploads it again without decoding.
    std::shared_ptr<const util::Image> decoded;
};

/// Filtering and wrapping, as GL codes. The defaults are those of a texture without a sampler.
struct Sampler {
    int magFilter = kLinear;
    int minFilter = kNearestMipmapLinear;
    int wrapS = kRepeat;
    int wrapT = kRepeat;
    std::string name;
};

struct Texture {
    int format = kRgba;
    int internalFormat = kRgba;
    std::shared_ptr<Sampler> sampler;  ///< Empty: the sampler defaults.
    std::shared_ptr<Image> source;
    int target = kTexture2D;
    int type = kUnsignedByte;
    std::string name;
};

/// One draw call's worth of geometry, held by value in its mesh.
struct Primitive {
    /// By semantic as written: "POSITION", "NORMAL", "TEXCOORD_0", ...
    std::map<std::string, std::shared_ptr<Accessor>> attributes;
    std::shared_ptr<Accessor> indices;  ///< Empty: drawn without indices.
    std::shared_ptr<Material> material;
    int mode = kTriangles;  ///< GL primitive mode.
};

struct Mesh {
    std::vector<Primitive> primitives;
    std::string name;
    /// Of the positions, in the mesh's own frame; empty until updateBoundingBox, which whoever
    /// makes the mesh calls before sharing it (readers of a shared mesh only read).
    util::BoundingBox bounds;

    /// Extends `bounds` (without resetting it) by the positions of every primitive: by the
    /// corners that the POSITION accessor declares when it gives three values of each, otherwise
    /// by the positions themselves. A primitive without readable positions adds nothing.
    void updateBoundingBox();
};

enum class LightType : int { Directional = 0, Point = 1, Spot = 2 };

/// A light of the punctual-lights extension. Angles in radians.
struct KHRLightPunctual {
    std::string name;
    util::Vec3 color{1, 1, 1};
    float intensity = 1;
    LightType type = LightType::Directional;
    float range = 0;
    float innerConeAngle = 0;
    float outerConeAngle = static_cast<float>(util::kPi / 4);
};

struct Node {
    std::vector<std::shared_ptr<Node>> children;
    util::Mat4 matrix;  ///< Local transform; a file's translation, rotation and scale end up here.
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::shared_ptr<KHRLightPunctual> light;
    std::string name;
};

struct Scene {
    std::vector<std::shared_ptr<Node>> nodes;  ///< The roots, in order.
    std::string name;
};

/// Objects of one kind by id: the member names of glTF 1.0, the array positions in decimal of
/// glTF 2.0, in plain string order ("10" before "2"). A reference to an id that no object has
/// leaves an entry with an empty pointer.
template <class T>
using IdMap = std::map<std::string, std::shared_ptr<T>>;

/// One model.
struct GlTF {
    std::string copyright;
    std::string generator;
    bool premultipliedAlpha = false;
    std::string version;  ///< As written: "1.0", "2.0", ...
    std::vector<std::string> extensionsUsed;
    IdMap<Buffer> buffers;
    IdMap<BufferView> bufferViews;
    IdMap<Accessor> accessors;
    IdMap<Image> images;
    IdMap<Sampler> samplers;
    IdMap<Texture> textures;
    IdMap<Material> materials;
    IdMap<Mesh> meshes;
    std::shared_ptr<Scene> scene;  ///< The default scene.
    IdMap<Scene> scenes;
    IdMap<Node> nodes;  ///< Roots and children alike; a shared child is here once.
    /// A glTF light index is a position here.
    std::vector<std::shared_ptr<KHRLightPunctual>> lights;
};

}  // namespace kv::gltf
