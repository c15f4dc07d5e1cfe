#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Vec.h"
#include "models/gltf/Extra.h"

namespace kv::gltf {

struct Texture;

enum class AlphaMode : int { OPAQUE = 0, BLEND = 1, MASK = 2 };

/// The lighting model of a material of the common-materials extension.
enum class Technique : int { BLINN = 0, PHONG = 1, LAMBERT = 2, CONSTANT = 3 };

/// Where a material takes one texture from. A link without a texture links nothing; that is the
/// only thing that users of a link test.
struct TextureLink {
    std::shared_ptr<Texture> texture;  ///< Shared with the document.
    int texCoord = 0;                  ///< Which TEXCOORD_n the texture is mapped by.
    util::Vec2 offset{0, 0};           ///< The texture transform, applied as offset,
    util::Vec2 scale{1, 1};            ///< scale
    float rotation = 0;                ///< and rotation in radians.
};

struct NormalTextureLink : TextureLink {
    float normalScale = 1;
};

struct PBRMetallicRoughness {
    util::Vec4 baseColorFactor{1, 1, 1, 1};
    float metallicFactor = 1;
    float roughnessFactor = 1;
    TextureLink baseColorTexture;
    TextureLink metallicRoughnessTexture;
};

/// The Phong-style record that the render queue and every program read. Every material that
/// leaves a reader has one: read from the file, or derived from the metallic-roughness block.
struct KHRMaterialsCommon {
    Technique technique = Technique::BLINN;
    util::Vec4 ambient{0, 0, 0, 1};
    util::Vec4 diffuse{0, 0, 0, 1};  ///< Its w is the opacity.
    util::Vec4 emission{0, 0, 0, 1};
    util::Vec4 specular{0, 0, 0, 1};
    TextureLink ambientTexture;
    TextureLink diffuseTexture;
    TextureLink emissionTexture;
    TextureLink specularTexture;
    bool doubleSided = false;
    float shininess = 0;     ///< Specular exponent.
    float transparency = 1;  ///< Opacity multiplier; 1 is opaque.
    /// Drawn with the transparent entries. A program that uploads a diffuse texture with alpha
    /// sets it, on the GL thread.
    bool transparent = false;
    /// Receives shadows only; drawn with the transparent entries. Set by code, never read.
    bool shadowOnly = false;
};

struct KHRMaterialsIor {
    float ior = 1.4f;
};

struct KHRMaterialsTransmission {
    float transmissionFactor = 0;
    TextureLink transmissionTexture;
};

struct KHRMaterialsSpecular {
    float specularFactor = 1;
    TextureLink specularTexture;
    util::Vec3 specularColorFactor{1, 1, 1};
    TextureLink specularColorTexture;
};

struct KHRMaterialsVolume {
    float thicknessFactor = 0;
    TextureLink thicknessTexture;
    float attenuationDistance = std::numeric_limits<float>::infinity();
    util::Vec3 attenuationColor{1, 1, 1};
};

struct KHRMaterialsClearcoat {
    float clearcoatFactor = 0;
    TextureLink clearcoatTexture;
    float clearcoatRoughnessFactor = 0;
    TextureLink clearcoatRoughnessTexture;
    NormalTextureLink clearcoatNormalTexture;
};

struct KHRMaterialsSheen {
    util::Vec3 sheenColorFactor{0, 0, 0};
    TextureLink sheenColorTexture;
    float sheenRoughnessFactor = 0;
    TextureLink sheenRoughnessTexture;
};

/// How a primitive looks. Always held by shared pointer: a document's materials are shared by
/// its primitives and by everything that holds them. The records are owned: copying a material
/// copies them, so that a copy can be changed without touching the original (its texture links
/// still share their textures).
struct Material {
    bool doubleSided = false;
    std::string name;
    AlphaMode alphaMode = AlphaMode::OPAQUE;
    float alphaCutoff = 0.5f;
    NormalTextureLink normalTexture;
    TextureLink occlusionTexture;
    TextureLink emissiveTexture;
    util::Vec3 emissiveFactor{0, 0, 0};
    std::optional<KHRMaterialsCommon> khrMaterialsCommon;
    std::optional<PBRMetallicRoughness> pbrMetallicRoughness;
    std::optional<KHRMaterialsIor> khrMaterialsIor;
    std::optional<KHRMaterialsTransmission> khrMaterialsTransmission;
    std::optional<KHRMaterialsSpecular> khrMaterialsSpecular;
    std::optional<KHRMaterialsVolume> khrMaterialsVolume;
    std::optional<KHRMaterialsClearcoat> khrMaterialsClearcoat;
    std::optional<KHRMaterialsSheen> khrMaterialsSheen;
    /// Filled by the code that makes materials from catalogue records; written by the export.
    Extras extras;
};

// Names to enumerations, compared whole and case-sensitively; anything else gives the fallback,
// which is the value named last.
int alphaModeFromString(const std::string& text);     ///< "BLEND", "MASK"; OPAQUE.
int techniqueFromString(const std::string& text);     ///< "BLINN", "PHONG", "LAMBERT"; CONSTANT.
int lightTypeFromString(const std::string& text);     ///< "point", "spot"; directional.
int accessorTypeFromString(const std::string& text);  ///< "VEC2" .. "MAT4"; SCALAR.
int bufferTypeFromString(const std::string& text);    ///< "text" 1; 0.

}  // namespace kv::gltf
