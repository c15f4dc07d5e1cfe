/*
 * Turns a JSON material of a glTF 1.0 or 2.0 file into a Material whose common record is filled.
 * readMaterial drives the rest: it reads the core members, then the extension records, and last
 * fills the gaps from what it has by then. The record readers start from a default-made record and
 * overwrite what the file gives. Texture links are resolved against document->textures, so the
 * textures have to be in the document before a material is read.
 */
#include <algorithm>
#include <cmath>

#include "models/gltf/GlTFParser.h"
#include "models/gltf/JsonRead.h"

namespace kv::gltf {
namespace {

using util::JsonValue;

/// Below this a transmitting material would vanish.
constexpr float kMinTransmittedOpacity = 0.25f;
/// A glTF 1.0 "transparency" of 0 with no texture is taken to mean this opacity.
constexpr float kZeroTransparencyOpacity = 0.45f;
/// Transparencies from here up count as opaque.
constexpr float kOpaqueTransparency = 0.9f;
/// The colour of a glTF 1.0 material whose technique gives none: a neutral surface, not black.
const util::Vec4 kTechniqueFallbackDiffuse{0.8f, 0.8f, 0.8f, 1};

// Null when the object has no extensions or lacks this one, so that callers test one pointer for
// both.
const JsonValue* extension(const JsonValue& object, const char* name) {
    const JsonValue* extensions = util::findObject(object, "extensions");
    return extensions ? util::findObject(*extensions, name) : nullptr;
}

/// The common record that a material without one is drawn with.
KHRMaterialsCommon deriveCommon(const Material& material) {
    // Technique, ambient, emission and specular keep their defaults: emissive, normal and
    // occlusion data stay in the material alone.
    KHRMaterialsCommon common;
    if (material.pbrMetallicRoughness) {
        common.diffuse = material.pbrMetallicRoughness->baseColorFactor;
        common.diffuseTexture = material.pbrMetallicRoughness->baseColorTexture;
    }
    if (material.khrMaterialsTransmission &&
        material.khrMaterialsTransmission->transmissionFactor > 0) {
        // Replaces the alpha of the base colour instead of multiplying it: a factor of 0.6 gives
        // an opacity of 0.4, a factor of 1 gives 0.25 and not 0.
        common.diffuse.w = std::max(1 - material.khrMaterialsTransmission->transmissionFactor,
                                    kMinTransmittedOpacity);
    }
    // Comes last because it needs the final opacity. MASK alone does not count: a masked material
    // with an alpha of 1 leaves the flag false.
    common.transparent = common.diffuse.w < 1 || material.alphaMode == AlphaMode::BLEND;
    return common;
}

/// A file that repeats its opacity as the diffuse alpha and as "transparency" is drawn with the
/// alpha only.
void adjustTransparency(KHRMaterialsCommon& common) {
    // With a diffuse alpha of 0.5 and a transparency of 0.5 the two would multiply to 0.25; the
    // match sets the transparency to 1, which leaves 0.5. With an alpha of 1 and a transparency of
    // 0.5 nothing matches, and both stay.
    const float t = common.transparency;
    float opacity;
    // With a diffuse texture a 0 is taken as written and falls to the next branch.
    if (t == 0 && !common.diffuseTexture.texture) {
        common.transparency = kZeroTransparencyOpacity;
        opacity = kZeroTransparencyOpacity;
    } else if (t < kOpaqueTransparency) {
        opacity = t;
    } else {
        return;
    }
    // The tolerance lets values rounded differently, such as 0.3333 and 0.33333, still match.
    if (std::fabs(opacity - common.diffuse.w) < 0.0001f) {
        common.transparency = 1;
        common.transparent = true;
    }
}

}  // namespace

// The name comes before the object, the reverse of json::vector. Callers pass a vector that
// already holds its default.
void readVec2(const char* name, const JsonValue& object, util::Vec2& vec) {
    json::vector(object, name, vec, 2);
}

// Kept outside the unnamed namespace because the light reader uses it too.
void readVec3(const char* name, const JsonValue& object, util::Vec3& vec) {
    json::vector(object, name, vec, 3);
}

std::shared_ptr<Material> GlTFParser::readMaterial(const JsonValue& object, const std::string& id) {
    auto material = std::make_shared<Material>();
    // Set first, so that a material without a name in the file goes by its id.
    material->name = id;
    json::set(object, "name", material->name);
    // An absent mode keeps OPAQUE; an unknown word gives OPAQUE too, through the fallback of
    // alphaModeFromString.
    if (const auto mode = json::text(object, "alphaMode")) {
        material->alphaMode = static_cast<AlphaMode>(alphaModeFromString(*mode));
    }
    json::set(object, "alphaCutoff", material->alphaCutoff);
    json::set(object, "doubleSided", material->doubleSided);

    if (const JsonValue* pbr = util::findObject(object, "pbrMetallicRoughness")) {
        PBRMetallicRoughness& block = material->pbrMetallicRoughness.emplace();
        json::vector(*pbr, "baseColorFactor", block.baseColorFactor, 4);
        json::set(*pbr, "metallicFactor", block.metallicFactor);
        json::set(*pbr, "roughnessFactor", block.roughnessFactor);
        readTextureLink(*pbr, "baseColorTexture", block.baseColorTexture);
        readTextureLink(*pbr, "metallicRoughnessTexture", block.metallicRoughnessTexture);
    }
    readNormalTextureLink(object, "normalTexture", material->normalTexture);
    readTextureLink(object, "occlusionTexture", material->occlusionTexture);
    readTextureLink(object, "emissiveTexture", material->emissiveTexture);
    readVec3("emissiveFactor", object, material->emissiveFactor);

    if (const JsonValue* common = extension(object, "KHR_materials_common")) {
        material->khrMaterialsCommon = readMaterialsCommon(*common);
        // The extension can switch this on but not off: a true from the core member survives a
        // false here.
        if (material->khrMaterialsCommon->doubleSided) material->doubleSided = true;
    }
    if (const JsonValue* e = extension(object, "KHR_materials_ior")) {
        material->khrMaterialsIor = readMaterialsIor(*e);
    }
    if (const JsonValue* e = extension(object, "KHR_materials_transmission")) {
        material->khrMaterialsTransmission = readMaterialsTransmission(*e);
    }
    if (const JsonValue* e = extension(object, "KHR_materials_specular")) {
        material->khrMaterialsSpecular = readMaterialsSpecular(*e);
    }
    if (const JsonValue* e = extension(object, "KHR_materials_volume")) {
        material->khrMaterialsVolume = readMaterialsVolume(*e);
    }
    if (const JsonValue* e = extension(object, "KHR_materials_clearcoat")) {
        material->khrMaterialsClearcoat = readMaterialsClearcoat(*e);
    }
    if (const JsonValue* e = extension(object, "KHR_materials_sheen")) {
        material->khrMaterialsSheen = readMaterialsSheen(*e);
    }

    // A 2.0 material may leave the block out, which stands for its defaults: white, metallic 1,
    // roughness 1. It has to exist before the common record is derived, or the diffuse colour
    // would stay black.
    if (majorVersion >= 2 && !material->pbrMetallicRoughness) {
        material->pbrMetallicRoughness.emplace();
    }
    // Technique values count for 1.0 files, and then just when neither the extension nor a
    // metallic-roughness block describes the surface.
    if (majorVersion < 2 && !material->khrMaterialsCommon && !material->pbrMetallicRoughness) {
        material->khrMaterialsCommon = readTechniqueValues(object);
    }
    // Has to follow the extensions, since the transmission factor enters the derived opacity.
    if (!material->khrMaterialsCommon) material->khrMaterialsCommon = deriveCommon(*material);
    return material;
}

void GlTFParser::readTextureLink(const JsonValue& object, TextureLink& link) {
    // A link object without an index takes the texture with the id "0". An absent link object does
    // not get here: the overload below returns early and the link keeps no texture.
    link.texture = json::resolve(document->textures, json::id(object, "index").value_or("0"));
    json::set(object, "texCoord", link.texCoord);
    if (const JsonValue* transform = extension(object, "KHR_texture_transform")) {
        readVec2("scale", *transform, link.scale);
        readVec2("offset", *transform, link.offset);
        json::set(*transform, "rotation", link.rotation);
    }
}

void GlTFParser::readTextureLink(const JsonValue& parent, const char* name, TextureLink& link) {
    if (const JsonValue* object = util::findObject(parent, name)) readTextureLink(*object, link);
}

void GlTFParser::readNormalTextureLink(const JsonValue& object, NormalTextureLink& link) {
    readTextureLink(object, link);
    // This scale sits in the link object itself and weighs the normals; the one in
    // KHR_texture_transform goes to link.scale and stretches the coordinates.
    json::set(object, "scale", link.normalScale);
}

void GlTFParser::readNormalTextureLink(const JsonValue& parent, const char* name,
                                       NormalTextureLink& link) {
    if (const JsonValue* object = util::findObject(parent, name)) {
        readNormalTextureLink(*object, link);
    }
}

KHRMaterialsCommon GlTFParser::readMaterialsCommon(const JsonValue& object) {
    KHRMaterialsCommon common;
    if (const auto technique = json::text(object, "technique")) {
        common.technique = static_cast<Technique>(techniqueFromString(*technique));
    }
    if (const JsonValue* doubleSided = util::findMember(object, "doubleSided")) {
        common.doubleSided = doubleSided->IsTrue();
    }
    if (const JsonValue* transparent = util::findMember(object, "transparent")) {
        common.transparent = transparent->IsTrue();
    }
    if (const JsonValue* values = util::findObject(object, "values")) {
        readCommonValues(*values, common);
    } else {
        adjustTransparency(common);
    }
    return common;
}

KHRMaterialsCommon GlTFParser::readTechniqueValues(const JsonValue& material) {
    KHRMaterialsCommon common;
    const JsonValue* values = util::findObject(material, "values");
    // One recognised value besides ambient is enough to keep the diffuse of the record; the grey
    // is for materials that give none.
    if (!values || !readCommonValues(*values, common)) common.diffuse = kTechniqueFallbackDiffuse;
    return common;
}

// Tells whether the values held anything but ambient. readTechniqueValues picks its fallback by
// that, while readMaterialsCommon ignores it.
bool GlTFParser::readCommonValues(const JsonValue& values, KHRMaterialsCommon& common) {
    bool found = false;
    // A colour is either given, or replaced by a texture of the document.
    const auto colourOrTexture = [&](const char* name, util::Vec4& colour, TextureLink& link) {
        // The result is true for a texture and false for a colour, but found is set by both.
        const JsonValue* value = util::findMember(values, name);
        if (!value) return false;
        found = true;
        if (value->IsString()) {
            link.texture = json::resolve(document->textures, *json::id(*value));
            return true;
        }
        json::vector(values, name, colour, 4);
        return false;
    };
    // Presence is looked up apart from the value, so that a member counts even when it repeats the
    // default.
    for (const char* name : {"transparency", "shininess"}) {
        if (util::findMember(values, name)) found = true;
    }
    json::set(values, "transparency", common.transparency);
    json::set(values, "shininess", common.shininess);
    // The ambient colour is read as the extension has it, but gives a surface no colour.
    const bool beforeAmbient = found;
    colourOrTexture("ambient", common.ambient, common.ambientTexture);
    found = beforeAmbient;
    if (colourOrTexture("diffuse", common.diffuse, common.diffuseTexture)) {
        // The default diffuse is black, so a texture gets white instead. The alpha of 1 set here
        // is what adjustTransparency compares next.
        common.diffuse = {1, 1, 1, 1};
    }
    colourOrTexture("emission", common.emission, common.emissionTexture);
    // Has to follow diffuse, whose alpha and texture it reads, and the transparency above.
    adjustTransparency(common);
    colourOrTexture("specular", common.specular, common.specularTexture);
    return found;
}

KHRMaterialsIor GlTFParser::readMaterialsIor(const JsonValue& object) {
    KHRMaterialsIor record;
    json::set(object, "ior", record.ior);
    return record;
}

KHRMaterialsTransmission GlTFParser::readMaterialsTransmission(const JsonValue& object) {
    KHRMaterialsTransmission record;
    json::set(object, "transmissionFactor", record.transmissionFactor);
    readTextureLink(object, "transmissionTexture", record.transmissionTexture);
    return record;
}

KHRMaterialsSpecular GlTFParser::readMaterialsSpecular(const JsonValue& object) {
    KHRMaterialsSpecular record;
    json::set(object, "specularFactor", record.specularFactor);
    readTextureLink(object, "specularTexture", record.specularTexture);
    readVec3("specularColorFactor", object, record.specularColorFactor);
    readTextureLink(object, "specularColorTexture", record.specularColorTexture);
    return record;
}

KHRMaterialsVolume GlTFParser::readMaterialsVolume(const JsonValue& object) {
    KHRMaterialsVolume record;
    json::set(object, "thicknessFactor", record.thicknessFactor);
    readTextureLink(object, "thicknessTexture", record.thicknessTexture);
    // Without this member the distance stays infinite, which in this extension means that the
    // volume absorbs no light.
    json::set(object, "attenuationDistance", record.attenuationDistance);
    readVec3("attenuationColor", object, record.attenuationColor);
    return record;
}

KHRMaterialsClearcoat GlTFParser::readMaterialsClearcoat(const JsonValue& object) {
    KHRMaterialsClearcoat record;
    json::set(object, "clearcoatFactor", record.clearcoatFactor);
    readTextureLink(object, "clearcoatTexture", record.clearcoatTexture);
    json::set(object, "clearcoatRoughnessFactor", record.clearcoatRoughnessFactor);
    readTextureLink(object, "clearcoatRoughnessTexture", record.clearcoatRoughnessTexture);
    // The coat has its own normal texture and scale, apart from the normalTexture of the material.
    readNormalTextureLink(object, "clearcoatNormalTexture", record.clearcoatNormalTexture);
    return record;
}

KHRMaterialsSheen GlTFParser::readMaterialsSheen(const JsonValue& object) {
    KHRMaterialsSheen record;
    // Black is the default and means no sheen, so a block with just a roughness adds none.
    readVec3("sheenColorFactor", object, record.sheenColorFactor);
    readTextureLink(object, "sheenColorTexture", record.sheenColorTexture);
    json::set(object, "sheenRoughnessFactor", record.sheenRoughnessFactor);
    readTextureLink(object, "sheenRoughnessTexture", record.sheenRoughnessTexture);
    return record;
}

}  // namespace kv::gltf
