/*
 * Checks how materials, textures and images are turned into glTF JSON and binary data. Each test
 * builds materials in memory, hangs each on a triangle of its own through exportMaterials, and
 * compares the entries of the exported file with exact JSON text. Material i of the list is
 * therefore read back as entry i. Because the text is compared whole, the order of members and the
 * defaults that are left out are part of what is checked.
 */
#include <gmock/gmock.h>

#include <stb_image_write.h>

#include <limits>

#include "ExportedFile.h"
#include "foundation/Image.h"
#include "support/GltfBuilder.h"

namespace kv::gltf {
namespace {

using test::exportMeshes;
using test::jsonText;
using test::pictureTexture;
using test::pngFile;
using test::triangleMesh;

// Encodes a picture of one colour as a JPEG in memory. The pixels have four channels, but JPEG
// stores no alpha.
std::vector<uint8_t> jpegFile(int width, int height) {
    const util::Image picture(width, height, util::Vec4(0.2f, 0.4f, 0.6f, 1));
    std::vector<uint8_t> file;
    // The encoder may call back many times with a piece of the file each, so every piece is
    // appended to the vector passed as context.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            static_cast<std::vector<uint8_t>*>(context)->insert(
                static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + size);
        },
        &file, width, height, 4, picture.pixels.data(), 90);
    return file;
}

/// Exports one triangle for each material, in order.
test::ExportedFile exportMaterials(const std::vector<std::shared_ptr<Material>>& materials,
                                   GLTFExportSettings settings = {}) {
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (const auto& material : materials) {
        meshes.push_back(triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, material));
    }
    return exportMeshes(std::move(meshes), std::move(settings));
}

// Makes a material with only the common record, so that the export has to convert it. Transparency
// acts as an opacity here: 1 is opaque.
std::shared_ptr<Material> commonMaterial(const std::string& name, float transparency,
                                         std::shared_ptr<Texture> diffuse = nullptr) {
    auto material = std::make_shared<Material>();
    material->name = name;
    material->khrMaterialsCommon.emplace();
    material->khrMaterialsCommon->diffuse = {0.5f, 0.25f, 1, 1};
    material->khrMaterialsCommon->transparency = transparency;
    material->khrMaterialsCommon->diffuseTexture.texture = std::move(diffuse);
    return material;
}

// The two factors of the metallic-roughness record are written even at their default of 1.0, while
// other members appear only when they differ from their default.
TEST(MaterialExport, MetallicRoughnessIsWrittenBesideDefaultsOnly) {
    auto plain = std::make_shared<Material>();
    plain->pbrMetallicRoughness.emplace();
    plain->khrMaterialsCommon.emplace();  // ignored beside the metallic-roughness record
    auto blended = std::make_shared<Material>();
    blended->name = "glass";
    blended->alphaMode = AlphaMode::BLEND;
    // The cutoff only matters in MASK mode by the glTF standard, yet it is written in BLEND mode
    // too when it is not the default.
    blended->alphaCutoff = 0.25f;
    blended->emissiveFactor = {0, 0.5f, 0};
    blended->pbrMetallicRoughness.emplace();
    blended->pbrMetallicRoughness->baseColorFactor = {1, 1, 1, 0.5f};
    blended->pbrMetallicRoughness->metallicFactor = 0;
    // This copies the common record as well; its cutoff stays at the default and is not written.
    auto masked = std::make_shared<Material>(*plain);
    masked->alphaMode = AlphaMode::MASK;
    // With neither a metallic-roughness nor a common record, the alpha mode is dropped too and the
    // entry is an empty object.
    auto bare = std::make_shared<Material>();
    bare->alphaMode = AlphaMode::BLEND;

    const auto file = exportMaterials({plain, blended, masked, bare});
    EXPECT_EQ(file.text("materials", 0),
              "{\"pbrMetallicRoughness\":{\"metallicFactor\":1.0,\"roughnessFactor\":1.0}}");
    EXPECT_EQ(file.text("materials", 1),
              "{\"name\":\"glass\",\"emissiveFactor\":[0.0,0.5,0.0],\"alphaCutoff\":0.25,"
              "\"pbrMetallicRoughness\":{\"metallicFactor\":0.0,\"roughnessFactor\":1.0,"
              "\"baseColorFactor\":[1.0,1.0,1.0,0.5]},\"alphaMode\":\"BLEND\"}");
    EXPECT_EQ(file.text("materials", 2),
              "{\"pbrMetallicRoughness\":{\"metallicFactor\":1.0,\"roughnessFactor\":1.0},"
              "\"alphaMode\":\"MASK\"}");
    EXPECT_EQ(file.text("materials", 3), "{}");
}

TEST(MaterialExport, CommonMaterialsBecomeMetallicRoughness) {
    const auto picture = pictureTexture(pngFile(4, 4));
    // The cases differ by name, opacity and texture. An opacity of 0.98 makes the material blend
    // and 0.99 does not, so these two values enclose the limit.
    const auto file = exportMaterials({
        commonMaterial("KV_GLASS", 0.375f),
        commonMaterial("KV_DOORHANDLE", 1),
        commonMaterial("wood", 0.99f),
        commonMaterial("tinted", 0.98f, picture),
    });
    // The opacity of 0.375 becomes the alpha of the base colour. No metallicFactor is written for
    // this name, so a reader takes the glTF default of 1.
    EXPECT_EQ(file.text("materials", 0),
              "{\"name\":\"KV_GLASS\",\"pbrMetallicRoughness\":{\"baseColorFactor\":"
              "[0.5,0.25,1.0,0.375]},\"alphaMode\":\"BLEND\"}");
    // This name also goes without a metallicFactor, and full opacity leaves out the alpha mode.
    EXPECT_EQ(file.text("materials", 1),
              "{\"name\":\"KV_DOORHANDLE\",\"pbrMetallicRoughness\":{\"baseColorFactor\":"
              "[0.5,0.25,1.0,1.0]}}");
    // Other names get a metallicFactor of 0, which must be written because the glTF default is 1.
    // The long number is 0.99 as a float, widened to double.
    EXPECT_EQ(file.text("materials", 2),
              "{\"name\":\"wood\",\"pbrMetallicRoughness\":{\"baseColorFactor\":"
              "[0.5,0.25,1.0,0.9900000095367432],\"metallicFactor\":0.0}}");
    // The texture takes the place of the colour factor, so the opacity of 0.98 shows only in the
    // alpha mode.
    EXPECT_EQ(file.text("materials", 3),
              "{\"name\":\"tinted\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0},"
              "\"metallicFactor\":0.0},\"alphaMode\":\"BLEND\"}");
}

TEST(MaterialExport, EveryExtensionWithItsTexturesAndTransforms) {
    const auto texture = pictureTexture(pngFile(2, 2));
    // Every link made here points to the same texture, so each slot in the expected text has index
    // 0.
    const auto link = [&](int texCoord = 0) {
        TextureLink each;
        each.texture = texture;
        each.texCoord = texCoord;
        return each;
    };
    auto material = std::make_shared<Material>();
    material->pbrMetallicRoughness.emplace();
    material->normalTexture.texture = texture;
    material->normalTexture.normalScale = 0.5f;
    material->occlusionTexture = link(1);
    material->emissiveTexture = link();
    // One changed member is enough to write the whole transform: rotation 0.5 brings the offset
    // [0,0] and the scale [1,1] along.
    material->emissiveTexture.rotation = 0.5f;
    material->pbrMetallicRoughness->baseColorTexture = link();
    material->pbrMetallicRoughness->baseColorTexture.offset = {0.25f, 0};
    material->pbrMetallicRoughness->baseColorTexture.scale = {2, 4};
    // Only the record is created. Its own default of 1.4 is still written, since a reader would
    // otherwise take the glTF default of 1.5.
    material->khrMaterialsIor.emplace();
    material->khrMaterialsTransmission.emplace();
    material->khrMaterialsTransmission->transmissionFactor = 0.75f;
    material->khrMaterialsTransmission->transmissionTexture = link();
    material->khrMaterialsSpecular.emplace();
    material->khrMaterialsSpecular->specularFactor = 0.5f;
    material->khrMaterialsSpecular->specularColorFactor = {1, 0.5f, 1};
    material->khrMaterialsSpecular->specularColorTexture = link();
    material->khrMaterialsVolume.emplace();
    // The attenuation distance is left at its default and must not appear in the JSON, unlike in
    // the second material, which sets it to 2.
    material->khrMaterialsVolume->thicknessFactor = 0.125f;
    material->khrMaterialsClearcoat.emplace();
    material->khrMaterialsClearcoat->clearcoatFactor = 1;
    material->khrMaterialsClearcoat->clearcoatRoughnessFactor = 0.25f;
    // The scale is left at its default here, so only the index is written; the normal texture
    // above has a scale of 0.5 and shows it.
    material->khrMaterialsClearcoat->clearcoatNormalTexture.texture = texture;
    material->khrMaterialsSheen.emplace();
    material->khrMaterialsSheen->sheenColorFactor = {0.5f, 0, 0};
    material->khrMaterialsSheen->sheenRoughnessTexture = link();
    material->extras["kv_id"].type = ExtraType::Int;
    material->extras["kv_id"].intValue = 7;
    auto finite = std::make_shared<Material>();
    finite->khrMaterialsVolume.emplace();
    finite->khrMaterialsVolume->attenuationDistance = 2;
    finite->khrMaterialsVolume->attenuationColor = {0.5f, 1, 1};
    // This record holds nothing but defaults, so it shows whether an empty extension object is
    // written.
    finite->khrMaterialsSpecular.emplace();

    GLTFExportSettings settings;
    // The specular extension is written only with this flag; the last export of this test runs
    // without it.
    settings.writeSpecular = true;
    const auto file = exportMaterials({material, finite}, settings);
    EXPECT_EQ(file.text("materials", 0),
              "{\"normalTexture\":{\"index\":0,\"scale\":0.5},"
              "\"occlusionTexture\":{\"index\":0,\"texCoord\":1},"
              "\"emissiveTexture\":{\"index\":0,\"extensions\":{\"KHR_texture_transform\":"
              "{\"rotation\":0.5,\"offset\":[0.0,0.0],\"scale\":[1.0,1.0]}}},"
              "\"pbrMetallicRoughness\":{\"metallicFactor\":1.0,\"roughnessFactor\":1.0,"
              "\"baseColorTexture\":{\"index\":0,\"extensions\":{\"KHR_texture_transform\":"
              "{\"rotation\":0.0,\"offset\":[0.25,0.0],\"scale\":[2.0,4.0]}}}},"
              "\"extensions\":{"
              "\"KHR_materials_ior\":{\"ior\":1.399999976158142},"
              "\"KHR_materials_transmission\":{\"transmissionFactor\":0.75,"
              "\"transmissionTexture\":{\"index\":0}},"
              "\"KHR_materials_specular\":{\"specularFactor\":0.5,"
              "\"specularColorFactor\":[1.0,0.5,1.0],\"specularColorTexture\":{\"index\":0}},"
              "\"KHR_materials_volume\":{\"thicknessFactor\":0.125},"
              "\"KHR_materials_clearcoat\":{\"clearcoatFactor\":1.0,"
              "\"clearcoatRoughnessFactor\":0.25,\"clearcoatNormalTexture\":{\"index\":0}},"
              "\"KHR_materials_sheen\":{\"sheenColorFactor\":[0.5,0.0,0.0],"
              "\"sheenRoughnessTexture\":{\"index\":0}}},"
              "\"extras\":{\"kv_id\":7}}");
    EXPECT_EQ(file.text("materials", 1),
              "{\"extensions\":{\"KHR_materials_specular\":{},\"KHR_materials_volume\":"
              "{\"attenuationDistance\":2.0,\"attenuationColor\":[0.5,1.0,1.0]}}}");
    // Both materials use the specular and volume extensions, but each name is listed once.
    EXPECT_EQ(jsonText(file["extensionsUsed"]),
              "[\"KHR_texture_transform\",\"KHR_materials_ior\",\"KHR_materials_transmission\","
              "\"KHR_materials_specular\",\"KHR_materials_volume\",\"KHR_materials_clearcoat\","
              "\"KHR_materials_sheen\"]");
    // Eight slots of the first material share the texture, which is still written once with one
    // image.
    EXPECT_EQ(file.count("textures"), 1);
    EXPECT_EQ(file.count("images"), 1);

    // Without the flag the specular record is missing from the material and from the list of used
    // extensions, so the two stay in agreement.
    const auto withoutSpecular = exportMaterials({finite});
    EXPECT_EQ(withoutSpecular.text("materials", 0),
              "{\"extensions\":{\"KHR_materials_volume\":"
              "{\"attenuationDistance\":2.0,\"attenuationColor\":[0.5,1.0,1.0]}}}");
    EXPECT_EQ(jsonText(withoutSpecular["extensionsUsed"]), "[\"KHR_materials_volume\"]");
}

// Makes a material whose only setting is its base colour texture, which may lead to no usable
// image.
std::shared_ptr<Material> textured(const std::shared_ptr<Texture>& texture) {
    auto material = std::make_shared<Material>();
    material->pbrMetallicRoughness.emplace();
    material->pbrMetallicRoughness->baseColorTexture.texture = texture;
    return material;
}

TEST(MaterialExport, ImagesCarryTheTypeOfTheBytesWritten) {
    const auto png = pngFile(3, 2);
    const auto jpeg = jpegFile(8, 8);
    auto labelledWrongly = pictureTexture(png);
    // The bytes are a PNG, so the stored type must lose against what the bytes say.
    labelledWrongly->source->mimeType = "image/jpeg";
    auto downloaded = pictureTexture(jpeg);  // no stored type, as the material loader leaves it
    auto inContainer = pictureTexture(jpeg, true);
    auto linked = std::make_shared<Texture>();
    linked->source = std::make_shared<Image>();
    linked->source->uri = "wood.png";
    // These bytes are no picture. This texture and the two after it must leave no image, no
    // texture and no link behind.
    auto notAPicture = pictureTexture({'<', 'h', 't', 'm', 'l', '>'});
    auto nothing = std::make_shared<Texture>();
    nothing->source = std::make_shared<Image>();
    auto noImage = std::make_shared<Texture>();

    const auto file = exportMaterials(
        {textured(labelledWrongly), textured(downloaded), textured(inContainer), textured(linked),
         textured(notAPicture), textured(nothing), textured(noImage)});
    // Seven materials go in, but only the first four have a picture or a link to one.
    ASSERT_EQ(file.count("images"), 4);
    // Each triangle's positions come first, then the picture of its material.
    EXPECT_EQ(file.text("images", 0), "{\"bufferView\":1,\"mimeType\":\"image/png\"}");
    EXPECT_EQ(file.text("images", 1), "{\"bufferView\":3,\"mimeType\":\"image/jpeg\"}");
    EXPECT_EQ(file.text("images", 2), "{\"bufferView\":5,\"mimeType\":\"image/jpeg\"}");
    // An image that is only linked keeps its address and gets neither a view nor a type.
    EXPECT_EQ(file.text("images", 3), "{\"uri\":\"wood.png\"}");
    EXPECT_EQ(file.count("textures"), 4);
    // The last three materials keep their metallic-roughness record and lose only the texture in
    // it.
    for (int i = 4; i < 7; ++i) {
        EXPECT_FALSE(file["materials"][i]["pbrMetallicRoughness"].HasMember("baseColorTexture"));
    }
    // The bytes are written as they were.
    const auto& view = file["bufferViews"][3];
    // View 3 belongs to the second image. Its length must be that of the JPEG itself, without the
    // padding that may follow it in the chunk.
    const auto* start = file.binary.data() + view["byteOffset"].GetInt();
    EXPECT_EQ(std::vector<uint8_t>(start, start + view["byteLength"].GetInt()), jpeg);
}

TEST(MaterialExport, DownscalingTurnsLooseBytesInto128PixelPngs) {
    // The sides differ on purpose: 300 by 20 must become 128 by 128, so the proportions are not
    // kept.
    auto loose = pictureTexture(jpegFile(300, 20));
    auto inContainer = pictureTexture(pngFile(3, 2), true);
    auto notAPicture = pictureTexture({1, 2, 3, 4});
    // This material has a colour of its own, which can stand in when its texture turns out not to
    // be a picture.
    auto fallsBack = commonMaterial("wall", 1, notAPicture);

    GLTFExportSettings settings;
    settings.downscaleImages = true;
    const auto file =
        exportMaterials({textured(loose), textured(inContainer), fallsBack}, settings);
    ASSERT_EQ(file.count("images"), 2);
    EXPECT_EQ(jsonText(file["images"][0]["mimeType"]), "\"image/png\"");
    // The view is looked up through the image, so the test does not depend on how many views the
    // meshes took.
    const auto& view = file["bufferViews"][file["images"][0]["bufferView"].GetInt()];
    const util::Image written(file.binary.data() + view["byteOffset"].GetInt(),
                              view["byteLength"].GetInt());
    ASSERT_TRUE(written.valid);
    EXPECT_EQ(written.width, 128);
    EXPECT_EQ(written.height, 128);
    // The result is a PNG, but it keeps the three channels of the JPEG.
    EXPECT_EQ(written.channels, 3);

    // The image in the container is not rescaled: its view has the length of the original PNG of 3
    // by 2 pixels.
    const auto& kept = file["bufferViews"][file["images"][1]["bufferView"].GetInt()];
    EXPECT_EQ(kept["byteLength"].GetInt(), static_cast<int>(pngFile(3, 2).size()));
    // The texture is gone, so the colour factor is written as for a material that never had one.
    // Compare the tinted material above, whose valid texture replaces the factor.
    EXPECT_EQ(file.text("materials", 2),
              "{\"name\":\"wall\",\"pbrMetallicRoughness\":{\"baseColorFactor\":"
              "[0.5,0.25,1.0,1.0],\"metallicFactor\":0.0}}");
}

TEST(MaterialExport, SharedTexturesOnceAndSharedImagesPerTexture) {
    const auto texture = pictureTexture(pngFile(2, 2));
    // A second texture object with the same image object behind it.
    auto sameImage = std::make_shared<Texture>();
    sameImage->source = texture->source;
    const auto file = exportMaterials({textured(texture), textured(texture), textured(sameImage)});
    EXPECT_EQ(file.count("materials"), 3);
    // Textures are matched by their object, so three materials give two textures. Images are not
    // matched across textures: the shared one is written twice, and the second texture points to
    // image 1.
    EXPECT_EQ(file.count("textures"), 2);
    EXPECT_EQ(file.count("images"), 2);
    EXPECT_EQ(file.text("textures", 1), "{\"source\":1}");
}

}  // namespace
}  // namespace kv::gltf
