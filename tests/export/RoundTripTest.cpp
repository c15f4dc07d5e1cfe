/*
 * Exports small scenes to binary glTF, parses the bytes again with GlTFParser and compares the
 * resulting document with what went in. One test fills a material with textures, factors and
 * extensions and adds a spot light; the other places one shared mesh a hundred times. Both go
 * through readBack(), which also hands out the bounding box that the parser reports, so that
 * geometry and placement are checked along with the properties. Nothing is stored on disk: the
 * exporter's result goes straight into the parser.
 */
#include <gmock/gmock.h>

#include "ExportedFile.h"
#include "models/gltf/GlTFParser.h"
#include "scene/Node.h"
#include "scene/Scenegraph.h"
#include "support/GltfBuilder.h"
#include "support/Matchers.h"

namespace kv::gltf {
namespace {

using test::IsNear;
using SceneNode = viewer::scenegraph::Node;
using viewer::scenegraph::Scenegraph;

// Exports `settings` and parses the result at once; `bounds`, if given, is passed on to the parser
// for the box of what it read. A gtest ASSERT cannot be used in a function that returns a value,
// so a failed parse is recorded with EXPECT and null is still returned. Callers therefore need
// their own ASSERT before they dereference the document.
std::shared_ptr<GlTF> readBack(const GLTFExportSettings& settings,
                               util::BoundingBox* bounds = nullptr) {
    GlTFParser parser;
    auto document = parser.parseBinary(GLTFExport(settings), bounds);
    EXPECT_TRUE(document);
    return document;
}

/// A link to `texture` whose transform and coordinate set differ from the defaults by `seed`.
TextureLink transformedLink(const std::shared_ptr<Texture>& texture, float seed) {
    // A seed of 0.5 gives offset (0.5, -0.5), scale (1, 3) and rotation 0.25. With seeds that are
    // multiples of a quarter, these values are exact in binary floating point, which is what lets
    // expectSameLink() compare them with EXPECT_EQ instead of a tolerance.
    TextureLink link;
    link.texture = texture;
    link.texCoord = 1;
    link.offset = {seed, -seed};
    link.scale = {2 * seed, 3};
    link.rotation = seed / 2;
    return link;
}

// Compares a link that was read with the one that was written. The ASSERT leaves just this helper,
// so after a missing texture the calling test goes on with its next link, and the trace tells
// which link failed.
void expectSameLink(const TextureLink& read, const TextureLink& written, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(read.texture && read.texture->source);
    // The picture has to come back as bytes in a buffer view of the file itself.
    EXPECT_TRUE(read.texture->source->bufferView);
    EXPECT_EQ(read.texCoord, written.texCoord);
    EXPECT_EQ(read.offset, written.offset);
    EXPECT_EQ(read.scale, written.scale);
    EXPECT_EQ(read.rotation, written.rotation);
}

// Builds a material whose 14 texture links share `texture` but each have a seed of their own, from
// 0.25 to 6. If the exporter or the parser mixed up two slots, the transforms would differ and the
// comparison would fail. Keep the seeds distinct when adding a link.
std::shared_ptr<Material> everyExtension(const std::shared_ptr<Texture>& texture) {
    auto m = std::make_shared<Material>();
    m->name = "every";
    m->alphaMode = AlphaMode::MASK;
    m->alphaCutoff = 0.25f;
    m->emissiveFactor = {0.5f, 0.25f, 0.125f};
    m->normalTexture.texture = texture;
    m->normalTexture.normalScale = 0.5f;
    // The cast assigns the TextureLink part alone, so the normalScale set above keeps its 0.5.
    static_cast<TextureLink&>(m->normalTexture) = transformedLink(texture, 0.5f);
    m->occlusionTexture = transformedLink(texture, 0.25f);
    m->emissiveTexture = transformedLink(texture, 0.75f);
    auto& pbr = m->pbrMetallicRoughness.emplace();
    pbr.baseColorFactor = {0.5f, 0.5f, 0.25f, 0.75f};
    pbr.metallicFactor = 0.25f;
    pbr.roughnessFactor = 0.5f;
    pbr.baseColorTexture = transformedLink(texture, 1);
    pbr.metallicRoughnessTexture = transformedLink(texture, 1.5f);
    m->khrMaterialsIor.emplace().ior = 1.4f;
    auto& transmission = m->khrMaterialsTransmission.emplace();
    transmission.transmissionFactor = 0.5f;
    transmission.transmissionTexture = transformedLink(texture, 2);
    auto& specular = m->khrMaterialsSpecular.emplace();
    specular.specularFactor = 0.5f;
    specular.specularTexture = transformedLink(texture, 2.5f);
    specular.specularColorFactor = {0.5f, 1, 0.25f};
    specular.specularColorTexture = transformedLink(texture, 3);
    auto& volume = m->khrMaterialsVolume.emplace();
    volume.thicknessFactor = 0.5f;
    volume.thicknessTexture = transformedLink(texture, 3.5f);
    volume.attenuationDistance = 2;
    volume.attenuationColor = {0.5f, 0.75f, 1};
    auto& clearcoat = m->khrMaterialsClearcoat.emplace();
    clearcoat.clearcoatFactor = 0.5f;
    clearcoat.clearcoatTexture = transformedLink(texture, 4);
    clearcoat.clearcoatRoughnessFactor = 0.25f;
    clearcoat.clearcoatRoughnessTexture = transformedLink(texture, 4.5f);
    // As with the normal texture, this replaces the link part and leaves normalScale to the next
    // line.
    static_cast<TextureLink&>(clearcoat.clearcoatNormalTexture) = transformedLink(texture, 5);
    clearcoat.clearcoatNormalTexture.normalScale = 2;
    auto& sheen = m->khrMaterialsSheen.emplace();
    sheen.sheenColorFactor = {0.25f, 0.5f, 0.75f};
    sheen.sheenColorTexture = transformedLink(texture, 5.5f);
    sheen.sheenRoughnessFactor = 0.5f;
    sheen.sheenRoughnessTexture = transformedLink(texture, 6);
    return m;
}

TEST(RoundTrip, MaterialsWithEveryExtensionTexturesAndLightsSurvive) {
    const auto texture = test::pictureTexture(test::pngFile(8, 8));
    const auto written = everyExtension(texture);
    auto content = test::meshNode({test::boxMesh({0, 0, 0}, {1, 1, 1}, written)});
    auto spot = std::make_shared<KHRLightPunctual>();
    spot->type = LightType::Spot;
    spot->color = {1, 0.5f, 0.25f};
    spot->intensity = 3;
    spot->range = 4;
    spot->innerConeAngle = 0.25f;
    spot->outerConeAngle = 0.5f;
    content->light = spot;
    auto node = std::make_shared<SceneNode>("shown");
    node->setGltfNode(content);
    node->translate({1, 2, 3});  // a root's own transform is not the content's

    GLTFExportSettings settings;
    // The assertions below expect the specular extension and the material's name in the file, so
    // both are asked for here.
    settings.writeSpecular = true;
    settings.writeNames = true;
    settings.roots = {node};
    util::BoundingBox bounds;
    const auto document = readBack(settings, &bounds);
    ASSERT_TRUE(document);
    // The box spans 0 to 1 although its node was moved. Had the root's translation been written,
    // the bounds would run from (1, 2, 3) to (2, 3, 4).
    EXPECT_THAT(bounds.min, IsNear(util::Vec3(0, 0, 0)));
    EXPECT_THAT(bounds.max, IsNear(util::Vec3(1, 1, 1)));

    // This must stop the test on failure, because the next line dereferences the first entry of
    // the map.
    ASSERT_EQ(document->materials.size(), 1u);
    const Material& read = *document->materials.begin()->second;
    EXPECT_EQ(read.name, "every");
    EXPECT_EQ(read.alphaMode, AlphaMode::MASK);
    EXPECT_EQ(read.alphaCutoff, 0.25f);
    EXPECT_EQ(read.emissiveFactor, written->emissiveFactor);
    EXPECT_EQ(read.normalTexture.normalScale, 0.5f);
    expectSameLink(read.normalTexture, written->normalTexture, "normal");
    expectSameLink(read.occlusionTexture, written->occlusionTexture, "occlusion");
    expectSameLink(read.emissiveTexture, written->emissiveTexture, "emissive");

    ASSERT_TRUE(read.pbrMetallicRoughness);
    const auto& pbr = *read.pbrMetallicRoughness;
    EXPECT_EQ(pbr.baseColorFactor, written->pbrMetallicRoughness->baseColorFactor);
    EXPECT_EQ(pbr.metallicFactor, 0.25f);
    EXPECT_EQ(pbr.roughnessFactor, 0.5f);
    expectSameLink(pbr.baseColorTexture, written->pbrMetallicRoughness->baseColorTexture, "base");
    expectSameLink(pbr.metallicRoughnessTexture,
                   written->pbrMetallicRoughness->metallicRoughnessTexture, "metallic");

    // The extensions are optional members that are dereferenced from here on, so one that is
    // missing ends the test instead of crashing it.
    ASSERT_TRUE(read.khrMaterialsIor && read.khrMaterialsTransmission &&
                read.khrMaterialsSpecular && read.khrMaterialsVolume &&
                read.khrMaterialsClearcoat && read.khrMaterialsSheen);
    // Unlike 0.5 or 0.25, 1.4f has no short exact decimal form. Exact equality holds only if the
    // number is written with enough digits to give the same float again.
    EXPECT_EQ(read.khrMaterialsIor->ior, 1.4f);
    EXPECT_EQ(read.khrMaterialsTransmission->transmissionFactor, 0.5f);
    expectSameLink(read.khrMaterialsTransmission->transmissionTexture,
                   written->khrMaterialsTransmission->transmissionTexture, "transmission");
    const auto& specular = *read.khrMaterialsSpecular;
    EXPECT_EQ(specular.specularFactor, 0.5f);
    EXPECT_EQ(specular.specularColorFactor, written->khrMaterialsSpecular->specularColorFactor);
    expectSameLink(specular.specularTexture, written->khrMaterialsSpecular->specularTexture,
                   "specular");
    expectSameLink(specular.specularColorTexture,
                   written->khrMaterialsSpecular->specularColorTexture, "specular colour");
    const auto& volume = *read.khrMaterialsVolume;
    EXPECT_EQ(volume.thicknessFactor, 0.5f);
    EXPECT_EQ(volume.attenuationDistance, 2);
    EXPECT_EQ(volume.attenuationColor, written->khrMaterialsVolume->attenuationColor);
    expectSameLink(volume.thicknessTexture, written->khrMaterialsVolume->thicknessTexture,
                   "thickness");
    const auto& clearcoat = *read.khrMaterialsClearcoat;
    EXPECT_EQ(clearcoat.clearcoatFactor, 0.5f);
    EXPECT_EQ(clearcoat.clearcoatRoughnessFactor, 0.25f);
    EXPECT_EQ(clearcoat.clearcoatNormalTexture.normalScale, 2);
    expectSameLink(clearcoat.clearcoatTexture, written->khrMaterialsClearcoat->clearcoatTexture,
                   "clearcoat");
    expectSameLink(clearcoat.clearcoatRoughnessTexture,
                   written->khrMaterialsClearcoat->clearcoatRoughnessTexture, "clearcoat rough");
    expectSameLink(clearcoat.clearcoatNormalTexture,
                   written->khrMaterialsClearcoat->clearcoatNormalTexture, "clearcoat normal");
    const auto& sheen = *read.khrMaterialsSheen;
    EXPECT_EQ(sheen.sheenColorFactor, written->khrMaterialsSheen->sheenColorFactor);
    EXPECT_EQ(sheen.sheenRoughnessFactor, 0.5f);
    expectSameLink(sheen.sheenColorTexture, written->khrMaterialsSheen->sheenColorTexture, "sheen");
    expectSameLink(sheen.sheenRoughnessTexture, written->khrMaterialsSheen->sheenRoughnessTexture,
                   "sheen rough");
    // The one picture of all those links is read back whole.
    EXPECT_EQ(document->images.size(), 1u);

    ASSERT_EQ(document->lights.size(), 1u);
    const KHRLightPunctual& light = *document->lights[0];
    EXPECT_EQ(light.type, LightType::Spot);
    EXPECT_EQ(light.color, spot->color);
    EXPECT_EQ(light.intensity, 3);
    EXPECT_EQ(light.range, 4);
    EXPECT_EQ(light.innerConeAngle, 0.25f);
    EXPECT_EQ(light.outerConeAngle, 0.5f);
    ASSERT_TRUE(document->scene && document->scene->nodes.size() == 1);
    // Compares pointers: the node must refer to the light object in the document's list, not to an
    // equal copy.
    EXPECT_EQ(document->scene->nodes[0]->light, document->lights[0]);
}

TEST(RoundTrip, AMeshThatAHundredItemsShareIsReadBackOnceWithTheirPlaces) {
    const auto sofa = test::meshNode({test::boxMesh({0, 0, 0}, {2, 1, 1})}, "sofa");
    Scenegraph scene;
    auto furniture = std::make_shared<SceneNode>("furniture");
    scene.addNode(furniture);
    for (int i = 0; i < 100; ++i) {
        auto item = std::make_shared<SceneNode>("sofa");
        item->setGltfNode(sofa);
        // Lays the items out in rows of ten, using integer division for the row. Item 47 is in
        // column 7 of row 4 and lands at (21, 0, 8). Together with a rotation that differs per
        // item, this gives each a matrix of its own, so items in the wrong order would be noticed.
        item->translate({static_cast<float>(i % 10) * 3, 0, static_cast<float>(i / 10) * 2});
        item->rotate(static_cast<float>(i), {0, 1, 0});
        scene.addNode(item, furniture);
    }
    scene.update(0);

    GLTFExportSettings settings;
    settings.roots = {furniture};
    util::BoundingBox bounds;
    const auto document = readBack(settings, &bounds);
    ASSERT_TRUE(document);
    // A hundred nodes show the same content, and the file must hold its mesh once.
    ASSERT_EQ(document->meshes.size(), 1u);
    const auto mesh = document->meshes.begin()->second;
    ASSERT_TRUE(document->scene && document->scene->nodes.size() == 1);
    const auto& items = document->scene->nodes[0]->children;
    ASSERT_EQ(items.size(), 100u);
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_EQ(items[i]->meshes.size(), 1u);
        // Pointer equality again: the items have to share the one mesh that was read.
        EXPECT_EQ(items[i]->meshes[0], mesh);
        // Items are matched by index, so this also requires that the exporter and the parser keep
        // the order of the children.
        EXPECT_THAT(items[i]->matrix, IsNear(furniture->getChildren()[i]->localMatrix));
    }
    // The box is computed by the scenegraph, independently of the exporter. `furniture` has no
    // transform of its own here, so both boxes are in the same space.
    const auto expected = scene.getBoundingBox(furniture);
    EXPECT_THAT(bounds.min, IsNear(expected.min));
    EXPECT_THAT(bounds.max, IsNear(expected.max));
}

}  // namespace
}  // namespace kv::gltf
