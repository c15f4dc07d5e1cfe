/*
 * Turns materials, and the textures and images they link to, into entries of the writer's JSON
 * lists. writeMaterial builds the core members and leaves the rest to writeMaterialExtensions;
 * both reach pictures through writeTextureLink, which calls writeTexture and, through it,
 * writeImage. A picture that cannot be written travels back up as false, then -1, then false, and
 * the material is written without that link. Materials and textures are remembered by address, so
 * that shared ones are written once. Extensions are marked in extensionsUsed_ at the point where
 * they are written.
 */
#include <cmath>
#include <limits>

#include "export/ExportWriter.h"
#include "export/PictureBytes.h"
#include "models/gltf/AccessorData.h"
#include "models/gltf/Material.h"

namespace kv::gltf {
namespace {

/// The side of a picture that the export scales down.
constexpr int kDownscaledSide = 128;

/// Below this, a converted common material is see-through.
constexpr float kOpaqueTransparency = 0.99f;

/// Whether a component of the first `count` of `values` differs from `value`; a NaN always does.
template <class V>
bool anyDiffers(const V& values, int count, float value) {
    for (int i = 0; i < count; ++i) {
        if (!(values[i] == value)) return true;
    }
    return false;
}

// Like anyDiffers for a single number: a NaN counts as different.
bool differs(float stored, float value) {
    return !(stored == value);
}

}  // namespace

int ExportWriter::writeMaterial(const std::shared_ptr<Material>& material) {
    // The key is a bare address, so a material must stay alive while the map is in use; another
    // one allocated at a freed address would be taken for it.
    if (const auto found = materialIndices_.find(material.get()); found != materialIndices_.end()) {
        return found->second;
    }
    const Material& m = *material;
    Value object = this->object();
    if (!m.name.empty()) add(object, "name", m.name);
    writeTextureLink(object, "normalTexture", m.normalTexture, &m.normalTexture.normalScale);
    writeTextureLink(object, "occlusionTexture", m.occlusionTexture);
    writeTextureLink(object, "emissiveTexture", m.emissiveTexture);
    // The last argument is the value that glTF assumes when the member is missing: 0 here, 0.5 for
    // the cutoff.
    addUnlessDefault(object, "emissiveFactor", m.emissiveFactor, 0);
    addUnlessDefault(object, "alphaCutoff", m.alphaCutoff, 0.5f);

    if (const auto& pbr = m.pbrMetallicRoughness) {
        Value block = this->object();
        add(block, "metallicFactor", number(pbr->metallicFactor));
        add(block, "roughnessFactor", number(pbr->roughnessFactor));
        writeTextureLink(block, "metallicRoughnessTexture", pbr->metallicRoughnessTexture);
        writeTextureLink(block, "baseColorTexture", pbr->baseColorTexture);
        addUnlessDefault(block, "baseColorFactor", pbr->baseColorFactor, 1);
        add(object, "pbrMetallicRoughness", std::move(block));
        // OPAQUE is glTF's default and gets no member.
        if (m.alphaMode == AlphaMode::MASK)
            add(object, "alphaMode", Value(rapidjson::StringRef("MASK")));
        if (m.alphaMode == AlphaMode::BLEND)
            add(object, "alphaMode", Value(rapidjson::StringRef("BLEND")));
    } else if (const auto& common = m.khrMaterialsCommon) {
        // A glTF 1.0 common material, described as closely as metallic-roughness can.
        Value block = this->object();
        // The texture replaces the colour: only when no link was written do the diffuse colour and
        // the transparency, as alpha, go into baseColorFactor.
        if (!writeTextureLink(block, "baseColorTexture", common->diffuseTexture)) {
            const float colour[] = {common->diffuse.x, common->diffuse.y, common->diffuse.z,
                                    common->transparency};
            add(block, "baseColorFactor", numbers(colour, 4));
        }
        // Glass and door handles keep glTF's metallic default; everything else is a dielectric.
        if (m.name != "KV_GLASS" && m.name != "KV_DOORHANDLE") add(block, "metallicFactor", 0.0);
        add(object, "pbrMetallicRoughness", std::move(block));
        // Transparency works as opacity here: 0.5 gives BLEND, while 0.99 and above leave the
        // material opaque. This holds with a diffuse texture too.
        if (common->transparency < kOpaqueTransparency) {
            add(object, "alphaMode", Value(rapidjson::StringRef("BLEND")));
        }
    }
    // Runs whichever of the two blocks above was written, and also when neither was.
    writeMaterialExtensions(m, object);
    writeExtras(object, m.extras);

    const int index = append(materials_, std::move(object));
    materialIndices_.emplace(material.get(), index);
    return index;
}

void ExportWriter::writeMaterialExtensions(const Material& m, Value& object) {
    Value extensions = this->object();
    // Adds one extension and marks it as used, so that the two cannot drift apart. The key is not
    // copied, so extensionName must return text that outlives the document; `members` is moved
    // from and left null.
    const auto addExtension = [&](Extension extension, Value&& members) {
        extensions.AddMember(rapidjson::StringRef(extensionName(extension)), members, allocator_);
        extensionsUsed_[extension] = true;
    };
    if (const auto& ior = m.khrMaterialsIor) {
        // Always written: a record here starts at 1.4, but other readers take a missing value
        // for glTF's 1.5.
        Value members = this->object();
        add(members, "ior", number(ior->ior));
        addExtension(MaterialsIor, std::move(members));
    }
    if (const auto& transmission = m.khrMaterialsTransmission) {
        Value members = this->object();
        addUnlessDefault(members, "transmissionFactor", transmission->transmissionFactor, 0);
        writeTextureLink(members, "transmissionTexture", transmission->transmissionTexture);
        // Added even when every member was left out as a default: a factor of 0 without a texture
        // gives an empty object, which still records that the extension is there.
        addExtension(MaterialsTransmission, std::move(members));
    }
    // With the setting off the whole record is passed over, and its textures are not written on
    // its account.
    if (const auto& specular = m.khrMaterialsSpecular; specular && settings_.writeSpecular) {
        Value members = this->object();
        addUnlessDefault(members, "specularFactor", specular->specularFactor, 1);
        writeTextureLink(members, "specularTexture", specular->specularTexture);
        addUnlessDefault(members, "specularColorFactor", specular->specularColorFactor, 1);
        writeTextureLink(members, "specularColorTexture", specular->specularColorTexture);
        addExtension(MaterialsSpecular, std::move(members));
    }
    if (const auto& volume = m.khrMaterialsVolume) {
        Value members = this->object();
        addUnlessDefault(members, "thicknessFactor", volume->thicknessFactor, 0);
        writeTextureLink(members, "thicknessTexture", volume->thicknessTexture);
        // Infinity is the extension's default and has no JSON form, so it is left out; a NaN fails
        // the comparison and is left out too.
        if (volume->attenuationDistance < std::numeric_limits<float>::infinity()) {
            add(members, "attenuationDistance", number(volume->attenuationDistance));
        }
        addUnlessDefault(members, "attenuationColor", volume->attenuationColor, 1);
        addExtension(MaterialsVolume, std::move(members));
    }
    if (const auto& clearcoat = m.khrMaterialsClearcoat) {
        Value members = this->object();
        addUnlessDefault(members, "clearcoatFactor", clearcoat->clearcoatFactor, 0);
        writeTextureLink(members, "clearcoatTexture", clearcoat->clearcoatTexture);
        addUnlessDefault(members, "clearcoatRoughnessFactor", clearcoat->clearcoatRoughnessFactor,
                         0);
        writeTextureLink(members, "clearcoatRoughnessTexture",
                         clearcoat->clearcoatRoughnessTexture);
        // The normal texture's scale belongs inside the link object, so it is passed along instead
        // of being added to `members`.
        writeTextureLink(members, "clearcoatNormalTexture", clearcoat->clearcoatNormalTexture,
                         &clearcoat->clearcoatNormalTexture.normalScale);
        addExtension(MaterialsClearcoat, std::move(members));
    }
    if (const auto& sheen = m.khrMaterialsSheen) {
        Value members = this->object();
        addUnlessDefault(members, "sheenColorFactor", sheen->sheenColorFactor, 0);
        writeTextureLink(members, "sheenColorTexture", sheen->sheenColorTexture);
        addUnlessDefault(members, "sheenRoughnessFactor", sheen->sheenRoughnessFactor, 0);
        writeTextureLink(members, "sheenRoughnessTexture", sheen->sheenRoughnessTexture);
        addExtension(MaterialsSheen, std::move(members));
    }
    if (extensions.MemberCount() > 0) add(object, "extensions", std::move(extensions));
}

// Adds the link to `target` under `name` and returns true only if its texture could be written;
// otherwise `target` is unchanged. `normalScale` is null for links that have no scale.
bool ExportWriter::writeTextureLink(Value& target, const char* name, const TextureLink& link,
                                    const float* normalScale) {
    // writeImage dereferences the source, so a texture without one must stop here.
    if (!link.texture || !link.texture->source) return false;
    const int texture = writeTexture(link.texture);
    if (texture < 0) return false;

    Value object = this->object();
    add(object, "index", texture);
    if (link.texCoord != 0) add(object, "texCoord", link.texCoord);
    // One value off the identity is enough to write all three members: an offset of (0.5, 0) also
    // brings rotation 0 and scale (1, 1).
    if (differs(link.rotation, 0) || anyDiffers(link.offset, 2, 0) ||
        anyDiffers(link.scale, 2, 1)) {
        Value transform = this->object();
        add(transform, "rotation", number(link.rotation));
        add(transform, "offset", numbers(link.offset));
        add(transform, "scale", numbers(link.scale));
        Value extensions = this->object();
        add(extensions, "KHR_texture_transform", std::move(transform));
        add(object, "extensions", std::move(extensions));
        extensionsUsed_[TextureTransform] = true;
    }
    if (normalScale && differs(*normalScale, 1)) add(object, "scale", number(*normalScale));
    add(target, name, std::move(object));
    return true;
}

/// Writes the texture with its image, or nothing when the image has no bytes that glTF can hold:
/// bytes that are no picture, or that lie outside their buffer.
int ExportWriter::writeTexture(const std::shared_ptr<Texture>& texture) {
    // The stored index may be -1, for a texture that failed before.
    if (const auto found = textureIndices_.find(texture.get()); found != textureIndices_.end()) {
        return found->second;
    }
    Value image = this->object();
    if (!writeImage(texture->source, image)) {
        // Remembers the failure, so that further links to this texture do not decode the picture
        // again.
        textureIndices_.emplace(texture.get(), -1);
        return -1;
    }
    Value object = this->object();
    // The image joins the list only once it is complete, so a failure leaves no unused entry.
    // Images are not looked up by address: each texture written gets an image entry of its own.
    add(object, "source", append(images_, std::move(image)));
    const int index = append(textures_, std::move(object));
    textureIndices_.emplace(texture.get(), index);
    return index;
}

// Takes the first source present, in the order buffer view, loose bytes, URI. The choice is final:
// a view that fails does not fall back to the bytes or the URI. When the result is false, `image`
// has gained no members.
bool ExportWriter::writeImage(const std::shared_ptr<Image>& picture, Value& image) {
    const Image& source = *picture;
    // Re-encodes to a square of `side` pixels, or at the picture's own size when `side` is 0.
    // Bytes that cannot be decoded give an empty result, and nothing is added.
    const auto addPng = [&](const uint8_t* bytes, size_t size, int side) {
        auto png =
            std::make_shared<const std::vector<uint8_t>>(reencodeAsPng(bytes, size, side, side));
        if (png->empty()) return false;
        // The vector is local to this call, so it is handed over together with the pointer into
        // it; the bytes last only while someone holds a share.
        add(image, "bufferView", writeOwnBufferView(png, png->data(), png->size()));
        add(image, "mimeType", Value(rapidjson::StringRef("image/png")));
        return true;
    };

    if (const auto& view = source.bufferView) {
        // Has to come before the pointer below, which is formed from the view's offset into the
        // buffer.
        if (!isViewInside(*view)) return false;
        const uint8_t* bytes = view->buffer->data.data() + view->byteOffset;
        const auto size = static_cast<size_t>(view->byteLength);
        const std::string_view mimeType = pictureMimeType(bytes, size);
        // No signature of a type glTF allows, so the picture is converted. The downscale setting
        // plays no part for pictures in a buffer view.
        if (mimeType.empty()) return addPng(bytes, size, 0);
        add(image, "bufferView", writeBufferView(view, 0));
        // The type is a view of a literal in pictureMimeType, so it can be referred to without a
        // copy.
        add(image, "mimeType", Value(rapidjson::StringRef(mimeType.data(), mimeType.size())));
        return true;
    }
    if (!source.data.empty()) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(source.data.data());
        const size_t size = source.data.size();
        // Applies to PNG and JPEG as well, and ignores the proportions: 1024 x 512 becomes 128 x
        // 128, and a smaller picture is enlarged.
        if (settings_.downscaleImages) return addPng(bytes, size, kDownscaledSide);
        const std::string_view mimeType = pictureMimeType(bytes, size);
        if (mimeType.empty()) return addPng(bytes, size, 0);
        // `bytes` points into the image's own data, so the image itself is passed as the owner.
        add(image, "bufferView", writeOwnBufferView(picture, bytes, size));
        add(image, "mimeType", Value(rapidjson::StringRef(mimeType.data(), mimeType.size())));
        return true;
    }
    if (!source.uri.empty()) {
        // Only the reference is written; the picture behind it is neither loaded nor checked.
        add(image, "uri", source.uri);
        return true;
    }
    return false;
}

}  // namespace kv::gltf
