/*
 * Follows an Item from a design object and a catalogue record to a placed, coloured and swapped
 * model in a Scenegraph. The helpers at the top build objects, records and small glTF models in
 * memory. Placement, door and lamp tests hand the model straight to attachModel, while the loading
 * tests go through loadAsset, with ScriptedHttp answering at once or when told. Results are read
 * from matrices, world boxes, the materials shown, the URLs asked for and the count of finished
 * loads. World boxes need a scene update first.
 */
#include "assets/Item.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "assets/AssetManager.h"
#include "assets/AsyncDoneHandler.h"
#include "assets/Endpoints.h"
#include "assets/MetaProduct.h"
#include "assets/NodeTreeCopy.h"
#include "assets/ResourceManager.h"
#include "assets/UrlRules.h"
#include "render/RenderQueue.h"
#include "scene/Scenegraph.h"
#include "support/GlbBuilder.h"
#include "support/GltfBuilder.h"
#include "support/LogCapture.h"
#include "support/Matchers.h"
#include "support/MessagePackWriter.h"
#include "support/ScriptedHttp.h"

namespace kv::viewer::data {
namespace {

using engine::Asset;
using engine::model::Object;
using scenegraph::Scenegraph;
using test::IsNear;
using test::LogCapture;
using test::ScriptedHttp;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using util::BoundingBox;
using util::Mat4;
using util::Vec3;
using util::Vec4;

// ---------------------------------------------------------------------------------------------
// Builders

Object object(const std::string& type = "furniture") {
    Object o;
    o.type = type;
    o.assetId = "asset-" + type;
    // Metres: the point in the plan, and in z the height of the underside. designBox turns x
    // around, so this object stands around x = -1.5.
    o.position = {1.5f, 2.0f, 0.3f};
    o.size = {0.6f, 0.9f, 1.2f};
    return o;
}

Asset glbAsset(const std::string& url, const Vec3& minCm, const Vec3& maxCm, int level = 0) {
    Asset asset;
    asset.valid = true;
    asset.name = "Chair";
    asset.level = level;
    // The box lengths given here are centimetres, unlike those of the object. The ending of url
    // picks the kind of model: "m.bin" makes a record that is not a GLB, whatever this function is
    // called.
    asset.urls[engine::kModelUrlKey] = url;
    asset.bboxMin = minCm;
    asset.bboxMax = maxCm;
    return asset;
}

std::shared_ptr<gltf::Material> material(const std::string& name) {
    auto m = std::make_shared<gltf::Material>();
    m->name = name;
    m->khrMaterialsCommon = gltf::KHRMaterialsCommon();
    return m;
}

std::shared_ptr<gltf::Node> boxNode(const std::string& name, const Vec3& low, const Vec3& high,
                                    const std::shared_ptr<gltf::Material>& m = nullptr) {
    auto mesh = test::boxMesh(low, high, m);
    // Mesh and node get one name, so that a part can be named in a swap and found again in the
    // scene by partBox.
    mesh->name = name;
    return test::meshNode({mesh}, name);
}

std::shared_ptr<gltf::GlTF> document(const std::string& version,
                                     std::vector<std::shared_ptr<gltf::Node>> roots) {
    auto model = std::make_shared<gltf::GlTF>();
    model->version = version;
    model->scene = std::make_shared<gltf::Scene>();
    model->scene->nodes = std::move(roots);
    return model;
}

/// A GLB 2.0 file of one node "body" whose mesh spans `low` to `high` (y up), with one material
/// of each name (those named "glass..." blended).
test::Bytes boxGlb(const Vec3& low, const Vec3& high,
                   const std::vector<std::string>& materials = {}) {
    std::vector<uint8_t> body;
    // Bits 0, 1 and 2 of the corner number choose high or low for x, y and z: corner 5 is (high.x,
    // low.y, high.z). Eight corners of three 4-byte floats make the 96 bytes named in the JSON.
    for (int corner = 0; corner < 8; ++corner) {
        const float xyz[3] = {corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                              corner & 4 ? high.z : low.z};
        const auto* bytes = reinterpret_cast<const uint8_t*>(xyz);
        body.insert(body.end(), bytes, bytes + sizeof xyz);
    }
    const auto list = [](const Vec3& v) {
        return "[" + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) +
               "]";
    };
    std::string materialJson;
    for (const std::string& name : materials) {
        const bool glass = name.rfind("glass", 0) == 0;
        materialJson += (materialJson.empty() ? "" : ",") + std::string(R"({"name":")") + name +
                        (glass ? R"(","alphaMode":"BLEND"})" : R"("})");
    }
    // The primitive draws points (mode 0), so no indices are needed, and it uses material 0.
    // Further names add materials that no primitive uses, which lets a test see which one a swap
    // takes. With an empty list the primitive names no material.
    const std::string json =
        R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":96}],)"
        R"("bufferViews":[{"buffer":0,"byteLength":96}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3","min":)" +
        list(low) + R"(,"max":)" + list(high) + R"(}],"materials":[)" + materialJson +
        R"(],"meshes":[{"name":"body","primitives":[{"attributes":{"POSITION":0},"mode":0)" +
        (materials.empty() ? "" : R"(,"material":0)") +
        R"(}]}],"nodes":[{"mesh":0,"name":"body"}],"scenes":[{"nodes":[0]}],"scene":0})";
    return test::makeGlb(json, body);
}

/// Counts the finishes of a load.
struct Done {
    // Atomic, as loads finish on whichever thread answers. The callback points at this object,
    // which must live until the loads have finished.
    std::atomic<int> runs{0};
    std::function<void()> callback() {
        return [this] { ++runs; };
    }
};

struct Fixture : ::testing::Test {
    std::shared_ptr<ScriptedHttp> http = std::make_shared<ScriptedHttp>();
    // Both managers use the same client, so http->urls() lists catalogue, model and material
    // requests in one sequence.
    std::shared_ptr<AssetManager> assets = std::make_shared<AssetManager>(http);
    std::shared_ptr<engine::ResourceManager> resources =
        std::make_shared<engine::ResourceManager>(http);
    Scenegraph scene;

    // A download still on its way holds its manager, which holds the client: end them all, as a
    // transport that shuts down would.
    void TearDown() override {
        http->answerAll(
            [](const ScriptedHttp::Request&) { return ScriptedHttp::Reply::failure(); });
    }

    std::shared_ptr<Item> place(const Object& o, const Asset& asset) {
        auto item = std::make_shared<Item>(o, asset);
        scene.addNode(item->node);
        return item;
    }
    BoundingBox worldBox(const Item& item) {
        // Brings the world state up to date first; the box could otherwise miss what was attached
        // or moved since the last update.
        scene.update(0);
        return scene.getBoundingBox(item.node);
    }
};

// ---------------------------------------------------------------------------------------------
// Construction

class FixedProduct : public engine::IMetaProduct {
public:
    explicit FixedProduct(std::vector<std::string> list) : list_(std::move(list)) {}
    std::vector<std::string> urls(const Asset&,
                                  const std::map<std::string, std::string>&) const override {
        // Ignores the record and the options, so the test alone decides the URLs: the first is the
        // model, the second the fallback.
        return list_;
    }

private:
    std::vector<std::string> list_;
};

TEST(ItemConstruction, TakesItsUrlsFromTheProductOrElseTheRecord) {
    struct Case {
        std::vector<std::string> product;  // none when empty
        std::map<int, std::string> urls;
        std::string url, fallback;
        bool glb;
    };
    // A product's list replaces the record's URLs as a whole: {"p1"} leaves the fallback empty
    // although the record has "b". Of three entries the third is not used. A record with key 1
    // alone gives that URL as the model and has no fallback left.
    const Case cases[] = {
        {{"p1.glb", "p2", "p3"}, {{0, "a.glb"}}, "p1.glb", "p2", true},
        {{"p1"}, {{0, "a.glb"}, {1, "b"}}, "p1", "", false},
        {{}, {{0, "a.glb"}, {1, "b"}}, "a.glb", "b", true},
        {{}, {{1, "b.glb"}}, "b.glb", "", true},
        {{}, {{0, "A.GLB"}}, "A.GLB", "", false},
        {{}, {{0, "glb"}}, "glb", "", false},
        {{}, {}, "", "", false},
    };
    for (const Case& c : cases) {
        Asset asset;
        asset.urls = c.urls;
        if (!c.product.empty()) asset.product = std::make_shared<FixedProduct>(c.product);
        const Item item(object(), asset);
        EXPECT_EQ(item.url, c.url);
        EXPECT_EQ(item.fallbackUrl, c.fallback);
        EXPECT_EQ(item.isGlb(), c.glb) << c.url;
    }
    // An Intiaro product without its feature gives nothing, so the record's URLs count.
    Asset intiaro;
    intiaro.product = std::make_shared<engine::IntiaroProduct>();
    intiaro.urls = {{0, "a.glb"}, {1, "b"}};
    EXPECT_EQ(Item(object(), intiaro).fallbackUrl, "b");
}

TEST(ItemConstruction, TagsItsNodeAndTakesItsHeightFromTheCatalogue) {
    Object sofa = object();
    // A height of 0 in the design is filled from the catalogue box: 85 - 0 = 85 cm. The item's
    // size is in centimetres here, while bounds() answers in metres, 0.85.
    sofa.size.z = 0;
    Asset asset = glbAsset("s.glb", {0, 0, 0}, {100, 50, 85}, 4);
    asset.tags = {7, 9};
    const Item item(sofa, asset);
    EXPECT_FLOAT_EQ(item.size.z, 85);
    EXPECT_FLOAT_EQ(item.bounds().max.z, 0.85f);
    const gltf::Extras& extras = item.node->extras;
    EXPECT_EQ(extras.at("kv_asset").stringValue, "asset-furniture");
    EXPECT_EQ(extras.at("kv_level").intValue, 4);
    EXPECT_EQ(extras.at("kv_name").stringValue, "Chair");
    ASSERT_EQ(extras.at("kv_tags").arrayValue.size(), 2u);
    EXPECT_EQ(extras.at("kv_tags").arrayValue[1].intValue, 9);

    const Item door(object("door"), asset);
    EXPECT_TRUE(door.isOpening);
    EXPECT_EQ(door.node->extras.size(), 3u);
    EXPECT_EQ(door.node->extras.count("kv_name"), 0u);

    // The catalogue boxes of levels 3 and -1 are y-up: their height is the box's y.
    for (const int level : {3, -1}) {
        // The box is 80 x 80 x 60 cm in x, y and z; taking z for the height would give 60.
        const Item upright(sofa, glbAsset("s.glb", {-30, 0, -20}, {50, 80, 40}, level));
        EXPECT_FLOAT_EQ(upright.size.z, 80) << level;
    }
}

// ---------------------------------------------------------------------------------------------
// Placement

Mat4 diagonal(float x, float y, float z, const Vec3& t) {
    return Mat4({x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {t.x, t.y, t.z, 1});
}

TEST(ItemPlacement, MatricesOfTheThreeConventions) {
    struct Case {
        const char* what;
        std::string type, url;
        int level;
        Vec3 size;  // m
        Vec3 mirror;
        BoundingBox box;  // m, of the loaded model
        Mat4 expected;
        bool mirrored;
    };
    // Measures 2 x 4 x 4 m. A GLB is scaled by design size over box: 0.5 / 2 = 0.25, 0.6 / 4 =
    // 0.15 and 0.7 / 4 = 0.175, with x and y negative for a half turn. The matrix leaves out the
    // box's own offset, though its z starts at 5.
    const BoundingBox glbBox{false, {-1, -2, 5}, {1, 2, 9}};
    // Its centre lies at x = 1. The matrix of an opening turns and flips but does not scale to the
    // design, as the size comes from stretching the parts. The centre has to reach x = -1 in the
    // scene: -1 * 1 + 0 unmirrored and 1 * 1 - 2 mirrored, which gives the two translations.
    const BoundingBox openingBox{false, {-1, -2, -3}, {3, 2, 5}};
    // For a model that is no GLB the design's size is itself the scale: 0.5, 0.6 and 0.7, although
    // this box is 2 m along each axis.
    const BoundingBox meshBox{false, {-1, -1, 5}, {1, 1, 7}};
    // The case without extent along x expects a tiny scale, -0.00001, where size over extent would
    // divide by zero. Mirroring along x turns the sign of that scale around; mirroring both axes
    // turns two signs, so the model is not mirrored as a whole.
    const Case cases[] = {
        {"glb",
         "furniture",
         "m.glb",
         0,
         {0.5f, 0.6f, 0.7f},
         {},
         glbBox,
         diagonal(-0.25f, -0.15f, 0.175f, {-1, 2, 3}),
         false},
        {"glb, level 2 alike",
         "furniture",
         "m.glb",
         2,
         {0.5f, 0.6f, 0.7f},
         {},
         glbBox,
         diagonal(-0.25f, -0.15f, 0.175f, {-1, 2, 3}),
         false},
        {"glb, mirrored along x",
         "furniture",
         "m.glb",
         0,
         {0.5f, 0.6f, 0.7f},
         {1, 0, 0},
         glbBox,
         diagonal(0.25f, -0.15f, 0.175f, {-1, 2, 3}),
         true},
        {"glb, no extent along x",
         "furniture",
         "m.glb",
         0,
         {0.5f, 0.6f, 0.7f},
         {},
         BoundingBox{false, {0, -2, 5}, {0, 2, 9}},
         diagonal(-0.00001f, -0.15f, 0.175f, {-1, 2, 3}),
         false},
        {"opening",
         "door",
         "d.glb",
         0,
         {1, 1, 1},
         {},
         openingBox,
         diagonal(-1, -1, -1, {0, 2, 3}),
         true},
        {"opening mirrored",
         "window",
         "d.glb",
         0,
         {1, 1, 1},
         {1, 0, 0},
         openingBox,
         diagonal(1, -1, -1, {-2, 2, 3}),
         false},
        {"mesh model",
         "furniture",
         "m.bin",
         0,
         {0.5f, 0.6f, 0.7f},
         {},
         meshBox,
         diagonal(-0.5f, -0.6f, 0.7f, {-1, 2, 3.4f}),
         false},
        {"mesh model, both mirrored",
         "furniture",
         "m.bin",
         0,
         {0.5f, 0.6f, 0.7f},
         {1, 1, 0},
         meshBox,
         diagonal(0.5f, 0.6f, 0.7f, {-1, 2, 3.4f}),
         false},
    };
    for (const Case& c : cases) {
        Object o = object(c.type);
        o.position = {1, 2, 3};
        o.size = c.size;
        o.mirror = c.mirror;
        Asset asset = glbAsset(c.url, c.box.min * 100, c.box.max * 100, c.level);
        auto item = std::make_shared<Item>(o, asset);
        item->attachModel(document("2.0", {boxNode("body", c.box.min, c.box.max)}), c.box, nullptr);
        EXPECT_THAT(item->node->localMatrix, IsNear(c.expected, 1e-5f)) << c.what;
        // True when an odd number of the three scales is negative: (-, -, +) keeps the handedness,
        // while (+, -, +) and (-, -, -) reverse it, and with it the winding of triangles.
        EXPECT_EQ(item->node->ownMirrored, c.mirrored) << c.what;
    }
}

/// The world box that the design asks for: centred on the design's point in the plan (x turned
/// around), standing on its height, as wide and deep as the design turned by 180 - turn.
BoundingBox designBox(const Object& o) {
    // Turns must be multiples of 90 degrees. At 90 and 270 the remainder is 90, so width and depth
    // change places: 0.6 x 0.9 becomes 0.9 x 0.6. At 0 the default object spans x from -1.8 to
    // -1.2 and z from 0.3 to 1.5.
    const bool across = static_cast<int>(o.rotation.z) % 180 != 0;
    const Vec3 extent(across ? o.size.y : o.size.x, across ? o.size.x : o.size.y, o.size.z);
    const Vec3 centre(-o.position.x, o.position.y, o.position.z + o.size.z / 2);
    return {false, centre - extent / 2, centre + extent / 2};
}

TEST_F(Fixture, GlbModelsLandWhereTheDesignPutsThemAtEveryLevelTurnAndMirror) {
    // glTF 2.0 models have y up and stand up in the item layers, their catalogue box given in
    // that frame; at levels 3 and -1 the model and its catalogue box are y-up whatever the
    // version, and the placement stands them up once.
    struct Model {
        int level;
        std::string version;
        Vec3 low, high;       // of the geometry, m
        Vec3 boxMin, boxMax;  // of the catalogue, cm, in the item's coordinates
    };
    // The geometry is the same in each row. Standing it up turns z into -y, so z from -0.2 to 0.4
    // m becomes y from -40 to 20 cm, and the height of 0 to 0.8 m becomes z. The rows for levels 3
    // and -1 give the record in the model's own y-up axes instead.
    const Model models[] = {
        {0, "2.0", {-0.3f, 0, -0.2f}, {0.5f, 0.8f, 0.4f}, {-30, -40, 0}, {50, 20, 80}},
        {-2, "2.0", {-0.3f, 0, -0.2f}, {0.5f, 0.8f, 0.4f}, {-30, -40, 0}, {50, 20, 80}},
        {3, "1.0", {-0.3f, 0, -0.2f}, {0.5f, 0.8f, 0.4f}, {-30, 0, -20}, {50, 80, 40}},
        {-1, "2.0", {-0.3f, 0, -0.2f}, {0.5f, 0.8f, 0.4f}, {-30, 0, -20}, {50, 80, 40}},
        {3, "2.0", {-0.3f, 0, -0.2f}, {0.5f, 0.8f, 0.4f}, {-30, 0, -20}, {50, 80, 40}},
        {-1, "1.0", {-0.3f, 0, -0.2f}, {0.5f, 0.8f, 0.4f}, {-30, 0, -20}, {50, 80, 40}},
    };
    for (const Model& m : models) {
        for (const float turn : {0.f, 90.f, 270.f}) {
            // The model is off centre in x and z, so a mirror or a turn about the wrong point
            // moves the world box and shows in the comparison.
            for (const Vec3 mirror : {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0)}) {
                Object o = object();
                o.rotation.z = turn;
                o.mirror = mirror;
                auto model = document(m.version, {boxNode("body", m.low, m.high)});
                auto item = place(o, glbAsset("m.glb", m.boxMin, m.boxMax, m.level));
                item->attachModel(model, {}, nullptr);
                EXPECT_THAT(worldBox(*item), IsNear(designBox(o), 1e-4f))
                    << "level " << m.level << " turn " << turn << " mirror " << mirror.x
                    << mirror.y;
                // Read after worldBox, which has updated the scene. Mirrors along both axes cancel
                // out, hence the comparison for inequality.
                EXPECT_EQ(item->node->effectiveMirrored, (mirror.x != 0) != (mirror.y != 0));
                scene.removeNode(item->node);
            }
        }
    }
}

BoundingBox partBox(Scenegraph& scene, const std::shared_ptr<scenegraph::Node>& node,
                    const std::string& suffix);

TEST_F(Fixture, AYUpCatalogueRecordGivesTheDesignsSizeForBothVersions) {
    // One record, a y-up box from (-30, 0, -20) to (50, 80, 40) cm, for a design 80 x 60 x 80 cm:
    // the model fills the design's box and stands on the floor, as glTF 1.0 and as glTF 2.0.
    for (const int level : {3, -1}) {
        for (const std::string version : {"1.0", "2.0"}) {
            Object o = object();
            // The y-up record measures 80 x 80 x 60 cm; stood up it is 80 wide, 60 deep and 80
            // high. The design asks for just that, so the model needs no scaling along any axis,
            // and a mix-up of height and depth shows.
            o.size = {0.8f, 0.6f, 0.8f};
            auto item = place(o, glbAsset("m.glb", {-30, 0, -20}, {50, 80, 40}, level));
            item->attachModel(
                document(version, {boxNode("body", {-0.3f, 0, -0.2f}, {0.5f, 0.8f, 0.4f})}), {},
                nullptr);
            EXPECT_THAT(worldBox(*item), IsNear(designBox(o), 1e-4f)) << level << " " << version;
            scene.removeNode(item->node);
        }
    }
}

TEST_F(Fixture, EveryRootOfTheSceneIsShown) {
    // Nothing lies under the first root of this glTF 1.0 model; its geometry is the other roots.
    auto camera = test::meshNode({}, "camera");
    auto model = document("1.0", {camera, boxNode("left", {0, 0, 0}, {0.5f, 1, 1}),
                                  boxNode("right", {0.5f, 0, 0}, {1, 1, 1})});
    // Openings have their parts stretched and furniture does not, so both ways of showing a model
    // are tried.
    for (const std::string type : {"furniture", "window"}) {
        Object o = object(type);
        auto item = place(o, glbAsset("m.bin", {}, {}));
        item->attachModel(model, {false, {0, 0, 0}, {1, 1, 1}}, nullptr);
        scene.update(0);
        EXPECT_FALSE(partBox(scene, item->node, "left").empty) << type;
        EXPECT_FALSE(partBox(scene, item->node, "right").empty) << type;
        scene.removeNode(item->node);
    }
    // A model of one root shows that root itself.
    auto single = place(object(), glbAsset("m.bin", {}, {}));
    single->attachModel(document("1.0", {camera}), {}, nullptr);
    // A single root is shown as it is, the same object and not a copy or a wrapper.
    EXPECT_EQ(single->node->getGltfNode(), camera);
}

/// The world box of the first node below `node` whose name ends in `suffix`.
BoundingBox partBox(Scenegraph& scene, const std::shared_ptr<scenegraph::Node>& node,
                    const std::string& suffix) {
    // Depth first: a child is tested before what lies below it, and the first match with that name
    // ends the search. Names in the scene carry those of their parents in front, as in "... >
    // Legs", so the end of the name is compared. No match gives an empty box, and the caller must
    // have updated the scene.
    for (const auto& child : node->getChildren()) {
        const std::string& name = child->name;
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return scene.getBoundingBox(child);
        }
        const BoundingBox below = partBox(scene, child, suffix);
        if (!below.empty) return below;
    }
    return {};
}

TEST_F(Fixture, YUpLevelsOfGltf2ModelsArePlacedAsTheirGltf1Twins) {
    // The same model with the same y-up catalogue record, once as glTF 1.0 and once as glTF 2.0:
    // its top and its front (+z) end up in the same places, so it is stood up exactly once.
    const auto model = [](const std::string& version) {
        auto body = boxNode("body", {-0.3f, 0, -0.2f}, {0.5f, 0.7f, 0.3f});
        // Together the three parts span the record's box exactly, (-0.3, 0, -0.2) to (0.5, 0.8,
        // 0.4). The outer box alone could fit even with the model turned the wrong way; the thin
        // slabs at the top and at +z show how it really stands.
        body->children = {boxNode("top", {-0.3f, 0.7f, -0.2f}, {0.5f, 0.8f, 0.4f}),
                          boxNode("front", {-0.3f, 0, 0.3f}, {0.5f, 0.7f, 0.4f})};
        return document(version, {body});
    };
    for (const int level : {-1, 3}) {
        for (const float turn : {0.f, 90.f}) {
            Object o = object();
            o.rotation.z = turn;
            // Both items stand on the same spot of the design, so their parts can be compared
            // directly, without an expected position worked out by hand.
            auto yUp = place(o, glbAsset("m.glb", {-30, 0, -20}, {50, 80, 40}, level));
            yUp->attachModel(model("1.0"), {}, nullptr);
            auto stood = place(o, glbAsset("m.glb", {-30, 0, -20}, {50, 80, 40}, level));
            stood->attachModel(model("2.0"), {}, nullptr);
            scene.update(0);
            for (const char* part : {"top", "front"}) {
                const BoundingBox expected = partBox(scene, yUp->node, part);
                ASSERT_FALSE(expected.empty);
                EXPECT_THAT(partBox(scene, stood->node, part), IsNear(expected, 1e-4f))
                    << "level " << level << " turn " << turn << " " << part;
            }
            EXPECT_THAT(worldBox(*stood), IsNear(designBox(o), 1e-4f));
            scene.removeNode(yUp->node);
            scene.removeNode(stood->node);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Doors and windows

/// Nine parts around a centre panel from (0, 0) to (1, 1.9), with frames 0.1 wide, depth 0.1.
std::shared_ptr<gltf::GlTF> doorModel(const std::shared_ptr<gltf::Material>& frame,
                                      const std::shared_ptr<gltf::Material>& leaf) {
    const float w = 0.1f, c = 1.0f, h = 1.9f, d = 0.1f;
    // The order counts: the tests pick parts by index, 0 for BL, 1 for B, 2 for BR, 4 for C and 7
    // for T. The whole frame measures 1.2 x 2.1 m.
    std::vector<std::shared_ptr<gltf::Node>> parts = {
        boxNode("BL", {-w, -w, 0}, {0, 0, d}, frame),
        boxNode("B", {0, -w, 0}, {c, 0, d}, frame),
        boxNode("BR", {c, -w, 0}, {c + w, 0, d}, frame),
        boxNode("L", {-w, 0, 0}, {0, h, d}, frame),
        boxNode("C", {0, 0, 0}, {c, h, d}, leaf),
        boxNode("R", {c, 0, 0}, {c + w, h, d}, frame),
        boxNode("TL", {-w, h, 0}, {0, h + w, d}, frame),
        boxNode("T", {0, h, 0}, {c, h + w, d}, frame),
        boxNode("TR", {c, h, 0}, {c + w, h + w, d}, frame),
    };
    auto root = test::meshNode({}, "door");
    root->children = std::move(parts);
    return document("2.0", {root});
}

TEST_F(Fixture, DoorsAreStretchedToTheOpeningAndColouredWithoutTouchingTheCachedModel) {
    const auto frame = material("KV_DOORFRAME");
    const auto leaf = material("KV_DOOR");
    const auto model = doorModel(frame, leaf);
    // T is among the parts that get stretched, so its matrix would show a change made in the
    // cached model.
    const Mat4 cachedT = model->scene->nodes[0]->children[7]->matrix;

    Object door = object("door");
    // The frames keep their 0.1 m on each side, which leaves 1.5 - 0.2 = 1.3 by 2.5 - 0.2 = 2.3 m
    // for a centre of 1 x 1.9 m.
    door.size = {1.5f, 0.1f, 2.5f};
    door.frameColor = "#ff0000";
    door.doorColor = "#0000ff";
    Asset slice;
    slice.level = -1;
    slice.urls[0] = "d.glb";
    auto item = place(door, slice);
    BoundingBox modelBox;
    modelBox.extend(Vec3(-0.1f, -0.1f, 0)).extend(Vec3(1.1f, 2.0f, 0.1f));
    item->attachModel(model, modelBox, nullptr);

    // The stretch keeps the parts edge to edge: sx 1.3, sy 2.3 / 1.9, dx -0.15, dy -0.2.
    const auto shown = item->node->getGltfNode();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown, model->scene->nodes[0]);
    // BR begins at x = 1 and moves by 0.15 to 1.15. T runs from 0 to 1, becomes 1.3 wide and moves
    // by -0.15, so it ends at 1.15 and meets the corner. Along y T is moved but not stretched, and
    // its bar stays 0.1 high.
    EXPECT_THAT(shown->children[2]->matrix, IsNear(diagonal(1, 1, 1, {0.15f, -0.2f, 0}), 1e-6f));
    EXPECT_THAT(shown->children[7]->matrix, IsNear(diagonal(1.3f, 1, 1, {-0.15f, 0.2f, 0}), 1e-6f));
    const BoundingBox box = worldBox(*item);
    EXPECT_THAT(box.size(), IsNear(Vec3(1.5f, 0.1f, 2.5f), 1e-5f));
    EXPECT_THAT(box.center(), IsNear(Vec3(-1.5f, 2.0f, 0.3f + 1.25f), 1e-5f));

    const auto shownFrame = shown->children[0]->meshes[0]->primitives[0].material;
    const auto shownLeaf = shown->children[4]->meshes[0]->primitives[0].material;
    // The name of the material decides the colour: KV_DOORFRAME takes frameColor and KV_DOOR takes
    // doorColor.
    EXPECT_THAT(shownFrame->khrMaterialsCommon->diffuse, IsNear(Vec4(1, 0, 0, 1)));
    EXPECT_THAT(shownLeaf->khrMaterialsCommon->diffuse, IsNear(Vec4(0, 0, 1, 1)));
    EXPECT_EQ(shown->children[1]->meshes[0]->primitives[0].material, shownFrame)
        << "parts that shared a material share its copy";
    // Still the default black, so the recolouring went into copies; the window below starts from
    // the same cached model.
    EXPECT_THAT(frame->khrMaterialsCommon->diffuse, IsNear(Vec4(0, 0, 0, 1)));
    EXPECT_THAT(leaf->khrMaterialsCommon->diffuse, IsNear(Vec4(0, 0, 0, 1)));
    EXPECT_EQ(model->scene->nodes[0]->children[7]->matrix, cachedT);

    Object window = door;
    window.type = "window";
    auto windowItem = place(window, slice);
    windowItem->attachModel(model, modelBox, nullptr);
    const auto windowLeaf =
        windowItem->node->getGltfNode()->children[4]->meshes[0]->primitives[0].material;
    EXPECT_THAT(windowLeaf->khrMaterialsCommon->diffuse, IsNear(Vec4(1, 0, 0, 1)))
        << "a window's leaf takes the frame colour";
}

TEST_F(Fixture, AnOpeningWithoutACentrePartKeepsItsSize) {
    // Has parts named L and R but no C. Without a centre the stretch is left out, so the design's
    // 3 x 4 m is not applied and the model stays 1.2 m wide and 2 m high.
    auto root = test::meshNode({}, "frame");
    root->children = {boxNode("L", {-0.1f, 0, 0}, {0, 2, 0.1f}),
                      boxNode("R", {1, 0, 0}, {1.1f, 2, 0.1f})};
    Object opening = object("opening");
    opening.size = {3, 0.1f, 4};
    Asset slice;
    slice.level = -1;
    auto item = place(opening, slice);
    BoundingBox modelBox;
    modelBox.extend(Vec3(-0.1f, 0, 0)).extend(Vec3(1.1f, 2, 0.1f));
    item->attachModel(document("2.0", {root}), modelBox, nullptr);
    EXPECT_THAT(worldBox(*item).size(), IsNear(Vec3(1.2f, 0.1f, 2), 1e-5f));
}

// ---------------------------------------------------------------------------------------------
// Lamps

TEST_F(Fixture, LampsShareTheDesignsPowerAndColourOnCopies) {
    auto shared = std::make_shared<gltf::KHRLightPunctual>();
    shared->intensity = 7;
    auto other = std::make_shared<gltf::KHRLightPunctual>();
    auto a = boxNode("a", {0, 0, 0}, {1, 1, 1});
    auto b = boxNode("b", {0, 0, 0}, {1, 1, 1});
    auto c = boxNode("c", {0, 0, 0}, {1, 1, 1});
    a->light = b->light = shared;
    c->light = other;
    auto root = test::meshNode({}, "lamp");
    root->children = {a, b, c};
    auto model = document("1.0", {root});
    model->lights = {shared, other};

    Object lamp = object();
    lamp.light = std::make_shared<engine::model::Light>();
    lamp.light->on = true;
    lamp.light->watt = 60;
    lamp.light->color = util::Color::parse("#00ff00");
    auto item = place(lamp, glbAsset("l.glb", {0, 0, 0}, {100, 100, 100}));
    item->attachModel(model, {}, nullptr);

    const auto shown = item->node->getGltfNode();
    // 60 W over three lamp nodes is 20 W each, times a fixed factor. The light that a and b share
    // carries both their shares, 2 * p, while c's carries one.
    const float p = static_cast<float>(20.0f * 54.35141306588226);
    const auto& lightA = shown->children[0]->light;
    EXPECT_EQ(lightA, shown->children[1]->light);
    EXPECT_NE(lightA, shared);
    EXPECT_FLOAT_EQ(lightA->intensity, 2 * p);
    EXPECT_FLOAT_EQ(shown->children[2]->light->intensity, p);
    EXPECT_THAT(lightA->color, IsNear(Vec3(0, 1, 0)));
    // The cached light must keep its 7, or the next item with this model would start from changed
    // values.
    EXPECT_EQ(shared->intensity, 7);
    EXPECT_EQ(a->light, shared);

    lamp.light->on = false;
    lamp.light->color.reset();
    auto dark = place(lamp, glbAsset("l.glb", {0, 0, 0}, {100, 100, 100}));
    dark->attachModel(model, {}, nullptr);
    const auto& darkLight = dark->node->getGltfNode()->children[2]->light;
    EXPECT_EQ(darkLight->intensity, 0);
    EXPECT_THAT(darkLight->color, IsNear(Vec3(1, 1, 1))) << "a lamp without colour is white";
}

// ---------------------------------------------------------------------------------------------
// Material swaps

/// Hears which nodes the render queue would file again.
struct ChangeListener : scenegraph::ScenegraphListener {
    std::vector<std::string> changed;
    void nodeAdded(const std::shared_ptr<scenegraph::Node>&) override {}
    void nodeChanged(const std::shared_ptr<scenegraph::Node>& node,
                     const std::shared_ptr<gltf::Node>&) override {
        changed.push_back(node->name);
    }
    void nodeRemoved(const std::shared_ptr<scenegraph::Node>&) override {}
};

TEST_F(Fixture, SwapsReplaceTheItemsOwnMaterialsAndAreFiledAgain) {
    const auto fabric = material("Fabric");
    auto seat = boxNode("Seat", {0, 0, 0}, {1, 1, 1}, fabric);
    auto legs = boxNode("Legs", {0, 0, 0}, {1, 1, 1}, material("Wood"));
    auto root = test::meshNode({}, "chair");
    root->children = {seat, legs};
    auto model = document("1.0", {root});

    Object chair = object();
    // A key may name a material ("Fabric") or a part ("Legs", whose material is Wood). "Nothing"
    // matches neither, so 99 must not be downloaded.
    chair.materials = {{"Fabric", "0"}, {"Legs", "1234"}, {"Nothing", "99"}};
    auto item = place(chair, glbAsset("c.glb", {0, 0, 0}, {100, 100, 100}));
    // attachModel downloads swaps through the managers given here, so this call has to come first.
    item->loadAsset(assets, resources, nullptr);  // its download stays on the way
    ChangeListener listener;
    scene.addListener(&listener);
    Done done;
    auto counter = std::make_shared<util::AsyncDoneHandler>(done.callback());
    item->attachModel(model, {}, counter);
    // With the test's own hold gone, the material download is what keeps the count open. Without
    // this line the answer to request 1 could not finish it.
    counter.reset();

    const auto shown = item->node->getGltfNode();
    const auto& shownSeat = shown->children[0]->meshes[0]->primitives[0];
    EXPECT_EQ(shownSeat.material->alphaMode, gltf::AlphaMode::MASK) << "\"0\" hides the part";
    EXPECT_EQ(seat->meshes[0]->primitives[0].material, fabric) << "the cached model is unchanged";
    EXPECT_THAT(http->urls(), ElementsAre("c.glb", engine::materialBaseUrl + "/gltf/2.0/1234.glb"));
    EXPECT_EQ(done.runs, 0) << "waits for the material download";

    const auto slots = item->materialSlots();
    EXPECT_EQ(slots.at("Fabric").size(), 1u);
    EXPECT_EQ(slots.at("Seat").size(), 1u);

    listener.changed.clear();
    // Request 0 is the model, still held; 1 is material 1234. Its file holds two materials and the
    // first, Oak, is used.
    http->answer(1, ScriptedHttp::Reply::success(boxGlb({0, 0, 0}, {1, 1, 1}, {"Oak", "b"})));
    EXPECT_EQ(done.runs, 1);
    EXPECT_EQ(shown->children[1]->meshes[0]->primitives[0].material->name, "Oak");
    EXPECT_THAT(listener.changed, ElementsAre(item->node->name + " > Legs"))
        << "a swap that arrives after the model is drawn is filed again";
    // The scene was given a bare pointer and outlives this local, so the listener must be taken
    // off here.
    scene.removeListener(&listener);

    // Another item shares the one invisible material.
    auto twin = place(chair, glbAsset("c.glb", {0, 0, 0}, {100, 100, 100}));
    twin->attachModel(model, {}, nullptr);
    EXPECT_EQ(twin->node->getGltfNode()->children[0]->meshes[0]->primitives[0].material,
              shownSeat.material);
}

/// Records the material of each part as the render queue first sees it.
struct FiledMaterials : scenegraph::ScenegraphListener {
    std::map<std::string, std::shared_ptr<gltf::Material>> first;
    void nodeAdded(const std::shared_ptr<scenegraph::Node>& node) override {
        const auto& content = node->getGltfNode();
        if (!content || content->meshes.empty()) return;
        // emplace leaves an entry that is already there, so the map keeps what a part had when it
        // was first reported, and a later correction does not hide a wrong first one. nodeChanged
        // feeds the same map, whichever of the two comes first.
        first.emplace(content->name, content->meshes[0]->primitives[0].material);
    }
    void nodeChanged(const std::shared_ptr<scenegraph::Node>& node,
                     const std::shared_ptr<gltf::Node>&) override {
        nodeAdded(node);
    }
    void nodeRemoved(const std::shared_ptr<scenegraph::Node>&) override {}
};

TEST_F(Fixture, SwapsAtHandAreInPlaceBeforeTheModelShows) {
    // "0" needs no download, and the oak is in the cache: no frame may show a part without them.
    http->serve(engine::materialBaseUrl + "/gltf/2.0/7.glb",
                ScriptedHttp::Reply::success(boxGlb({0, 0, 0}, {1, 1, 1}, {"Oak"})));
    // Puts the oak into the cache: the reply comes at once and the last argument asks to keep it.
    assets->loadAsset(
        engine::materialBaseUrl + "/gltf/2.0/7.glb", [](auto&&...) {}, true);
    auto root = test::meshNode({}, "chair");
    root->children = {boxNode("Seat", {0, 0, 0}, {1, 1, 1}, material("Fabric")),
                      boxNode("Legs", {0, 0, 0}, {1, 1, 1}, material("Wood"))};
    Object chair = object();
    chair.materials = {{"Fabric", "0"}, {"Wood", "7"}};
    auto item = place(chair, glbAsset("c.glb", {0, 0, 0}, {100, 100, 100}));
    item->loadAsset(assets, resources, nullptr);
    FiledMaterials filed;
    // Added right before the model, so the first report of each part comes from attachModel
    // itself.
    scene.addListener(&filed);
    item->attachModel(document("2.0", {root}), {}, nullptr);
    scene.removeListener(&filed);
    ASSERT_EQ(filed.first.count("Seat"), 1u);
    EXPECT_EQ(filed.first["Seat"]->alphaMode, gltf::AlphaMode::MASK);
    EXPECT_EQ(filed.first["Legs"]->name, "Oak");
}

TEST_F(Fixture, AGlassSwapIsDrawnTransparentWhicheverOrderTheDownloadsComeIn) {
    rendering::RenderQueue queue;
    scene.addListener(&queue);
    Object window = object();
    // "body" is the part's name in boxGlb. A material named "glass" is written with alphaMode
    // BLEND, which is what moves the part to the transparent side of the queue.
    window.materials = {{"body", "55"}};
    const auto asset = glbAsset("w.glb", {0, 0, 0}, {100, 100, 100});

    auto late = place(window, asset);
    late->loadAsset(assets, resources, nullptr);
    http->answer(0, ScriptedHttp::Reply::success(boxGlb({0, 0, 0}, {1, 1, 1}, {"Frame"})));
    EXPECT_EQ(queue.opaqueCount(), 1u) << "drawn before its glass arrives";
    http->answer(1, ScriptedHttp::Reply::success(boxGlb({0, 0, 0}, {1, 1, 1}, {"glass"})));
    // The part has to leave the opaque side as well as join the other, or it would be drawn twice.
    EXPECT_EQ(queue.opaqueCount(), 0u);
    EXPECT_EQ(queue.transparentCount(), 1u);

    auto cached = place(window, asset);
    cached->loadAsset(assets, resources, nullptr);  // model and glass both from the cache
    EXPECT_EQ(queue.opaqueCount(), 0u);
    EXPECT_EQ(queue.transparentCount(), 2u);
    scene.removeListener(&queue);
}

TEST_F(Fixture, TheLastRequestedSwapWinsWhateverOrderTheDownloadsComeIn) {
    auto root = boxNode("Seat", {0, 0, 0}, {1, 1, 1}, material("Fabric"));
    Object chair = object();
    chair.materials = {{"Fabric", "1"}};
    auto item = place(chair, glbAsset("c.glb", {0, 0, 0}, {100, 100, 100}));
    item->loadAsset(assets, resources, nullptr);
    item->attachModel(document("1.0", {root}), {}, nullptr);
    // Sends request 2 while request 1, for material "1", is still open. The replies then come in
    // reverse order, and the late one for "1" must be dropped since the item now wants "2".
    item->setMaterial("Fabric", "2");
    item->setMaterial("Fabric", "2");     // the same again asks for nothing
    ASSERT_EQ(http->requestCount(), 3u);  // the model, then materials 1 and 2
    http->answer(2, ScriptedHttp::Reply::success(boxGlb({0, 0, 0}, {1, 1, 1}, {"two"})));
    http->answer(1, ScriptedHttp::Reply::success(boxGlb({0, 0, 0}, {1, 1, 1}, {"one"})));
    EXPECT_EQ(item->node->getGltfNode()->meshes[0]->primitives[0].material->name, "two");
    EXPECT_EQ(item->materialSwaps().at("Fabric"), "2");
}

TEST_F(Fixture, SwapUrlsFollowTheCdnModeAndTakeTheFirstMaterial) {
    Object chair = object();
    // Both keys reach the same part, one by its material and one by its own name. The slash in
    // "../x" is written as %2F, so the id stays one segment of the path. Its download fails, and
    // 1234 alone gives the material.
    chair.materials = {{"Fabric", "../x"}, {"body", "1234"}};
    // Mode 4 leads the swaps to the media address instead of the material one, so it is set before
    // anything is asked for.
    resources->setCdnMode(4);
    std::vector<std::string> names;
    for (const char* id : {"0", "1", "10"}) names.push_back(std::string("m") + id);
    http->serve(engine::mediaBaseUrl + "/cdb/materials/swappables/1234.glb",
                ScriptedHttp::Reply::success(boxGlb({0, 0, 0}, {1, 1, 1}, names)));
    http->serve("c.glb", ScriptedHttp::Reply::success(boxGlb({0, 0, 0}, {1, 1, 1}, {"Fabric"})));
    auto item = place(chair, glbAsset("c.glb", {0, 0, 0}, {100, 100, 100}));
    Done done;
    item->loadAsset(assets, resources, done.callback());
    EXPECT_EQ(done.runs, 0) << "waits for the climbing id's download";
    http->answerAll([](const ScriptedHttp::Request&) { return ScriptedHttp::Reply::failure(); });
    EXPECT_EQ(done.runs, 1);
    // The loaded file's own node sits two levels below the item's content, so the part is at
    // children[0]->children[0].
    EXPECT_EQ(item->node->getGltfNode()
                  ->children[0]
                  ->children[0]
                  ->meshes[0]
                  ->primitives[0]
                  .material->name,
              "m0");
    EXPECT_THAT(http->urls(),
                ElementsAre("c.glb", engine::mediaBaseUrl + "/cdb/materials/swappables/..%2Fx.glb",
                            engine::mediaBaseUrl + "/cdb/materials/swappables/1234.glb"));
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST_F(Fixture, EveryFailureFinishesOnceAndLeaksNothing) {
    const test::Bytes good = boxGlb({0, 0, 0}, {1, 1, 1}, {"m"});
    const std::pair<const char*, ScriptedHttp::Reply> bad[] = {
        {"failure", ScriptedHttp::Reply::failure()},
        {"empty", ScriptedHttp::Reply::success(test::Bytes{})},
        {"cut short", ScriptedHttp::Reply::success(test::Bytes(good.begin(), good.begin() + 30))},
        {"garbage", ScriptedHttp::Reply::success(std::string("glTF garbage"))},
    };
    LogCapture log;
    int round = 0;
    for (const auto& [what, reply] : bad) {
        // The good replies differ by stage. At "model" the fallback is good and gets shown; at
        // "fallback" neither URL is, so nothing is attached; at "swap" the model itself is good.
        // The swap's own reply is bad at each stage.
        for (const char* stage : {"model", "fallback", "swap"}) {
            // Twelve rounds, each with its own URLs, because failures are kept in the cache and
            // would answer a later round.
            const std::string tag = std::to_string(round++);
            Asset asset = glbAsset(tag + ".glb", {0, 0, 0}, {100, 100, 100});
            asset.urls[engine::kFallbackUrlKey] = tag + "-fallback.glb";
            Object chair = object();
            chair.materials = {{"m", "77" + tag}};
            const std::string swap = engine::materialBaseUrl + "/gltf/2.0/77" + tag + ".glb";
            http->serve(tag + ".glb",
                        std::string(stage) == "swap" ? ScriptedHttp::Reply::success(good) : reply);
            http->serve(tag + "-fallback.glb",
                        std::string(stage) == "model" ? ScriptedHttp::Reply::success(good) : reply);
            http->serve(swap, reply);

            std::weak_ptr<Item> watch;
            Done done;
            {
                // The inner scope ends the test's hold on the item, and removeNode the scene's on
                // its node. If a load or its callback still held the item, watch would not expire.
                auto item = place(chair, asset);
                watch = item;
                item->loadAsset(assets, resources, done.callback());
                const bool attached = std::string(stage) != "fallback";
                EXPECT_EQ(item->node->getGltfNode() != nullptr, attached) << what << " " << stage;
                if (attached) {
                    EXPECT_EQ(item->node->extras.at("kv_url").stringValue,
                              std::string(stage) == "model" ? tag + "-fallback.glb" : tag + ".glb");
                }
                scene.removeNode(item->node);
            }
            EXPECT_EQ(done.runs, 1) << what << " " << stage;
            EXPECT_TRUE(watch.expired()) << what << " " << stage;
        }
    }
    EXPECT_TRUE(http->held().empty());
    const auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Failed to load 3D fallback: 1-fallback.glb"),
              1);
}

TEST_F(Fixture, NoSecondTryOfTheSameUrlAndNoRequestWithoutOne) {
    LogCapture log;
    Asset same = glbAsset("x.glb", {0, 0, 0}, {1, 1, 1});
    // The fallback is announced in the log but not requested, because it is the URL that just
    // failed. The record without a URL logs the same two steps with an empty name, and both loads
    // still finish once.
    same.urls[engine::kFallbackUrlKey] = "x.glb";
    http->serve("x.glb", ScriptedHttp::Reply::failure());
    Done done;
    place(object(), same)->loadAsset(assets, resources, done.callback());
    place(object(), Asset())->loadAsset(assets, resources, done.callback());
    EXPECT_EQ(done.runs, 2);
    EXPECT_THAT(http->urls(), ElementsAre("x.glb"));
    EXPECT_THAT(log.texts(), ElementsAre("Failed to load: x.glb", "Failed to load 3D asset: x.glb",
                                         "Trying fallback asset: x.glb",
                                         "Failed to load 3D asset: ", "Trying fallback asset: "));
}

TEST_F(Fixture, AMessagePackModelThatHoldsNoModelTriesItsFallback) {
    // A whole model of the format: one triangle of one material.
    test::MessagePackWriter whole;
    // The vertex data is written last, so dropping the final 40 bytes cuts into it while the maps
    // before it stay readable.
    whole.map(2).string("materials").map(1).string("m").map(0);
    whole.string("geometries").map(1).string("g").map(2).string("material").string("m");
    whole.string("data").binary(test::vertexBytes(
        {{0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 0, 0, 1, 0, 0, 1}}));
    const test::Bytes model = whole.bytes();
    // The third is well-formed MessagePack without a model in it; it has to count as a failure
    // just as much as bytes that cannot be read.
    const std::pair<const char*, test::Bytes> bad[] = {
        {"garbage", test::Bytes{'<', 'h', 't', 'm', 'l', '>'}},
        {"cut short", test::Bytes(model.begin(), model.end() - 40)},
        {"a map of something else", test::MessagePackWriter().map(1).string("a").uint(1).bytes()},
    };
    for (const auto& [what, bytes] : bad) {
        Asset asset;
        const std::string url = std::string(what) + ".webglz";
        asset.urls = {{engine::kModelUrlKey, url}, {engine::kFallbackUrlKey, "fallback.webglz"}};
        http->serve(url, ScriptedHttp::Reply::success(bytes));
        http->serve("fallback.webglz", ScriptedHttp::Reply::success(model));
        LogCapture log;
        Done done;
        auto item = place(object(), asset);
        item->loadAsset(assets, resources, done.callback());
        EXPECT_EQ(done.runs, 1) << what;
        ASSERT_TRUE(item->node->getGltfNode()) << what;
        EXPECT_EQ(item->node->extras.at("kv_url").stringValue, "fallback.webglz") << what;
        const auto texts = log.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Failed to load 3D asset: " + url), 1)
            << what;
        scene.removeNode(item->node);
    }
}

TEST_F(Fixture, TwoHundredItemsOfOneUrlShareOneDownloadAndTheirGeometry) {
    std::vector<std::shared_ptr<Item>> items;
    Done done;
    for (int i = 0; i < 200; ++i) {
        items.push_back(place(object(), glbAsset("same.glb", {0, 0, 0}, {100, 100, 100})));
        items.back()->loadAsset(assets, resources, done.callback());
    }
    ASSERT_EQ(http->requestCount(), 1u);
    http->answer(0, ScriptedHttp::Reply::success(boxGlb({0, 0, 0}, {1, 1, 1})));
    EXPECT_EQ(done.runs, 200);
    const auto content = [](const Item& item) {
        // Two levels down comes the model's own root, which is the same object for all 200 items,
        // so its geometry exists once.
        return item.node->getGltfNode()->children.at(0)->children.at(0);
    };
    for (const auto& item : items) EXPECT_EQ(content(*item), content(*items[0]));
}

// ---------------------------------------------------------------------------------------------
// From a catalogue reply to the scene

TEST_F(Fixture, FromADesignObjectAndAReplyToANodeInTheScene) {
    const std::string id = "chair-000000001";
    // The model name "ch1" becomes ch1.glb under the low-quality address. The catalogue box of 80
    // x 50 x 90 cm matches the geometry stood up, so a design of 0.6 x 0.9 x 1.2 m scales it by
    // 0.75, 1.8 and about 1.33.
    http->serve(engine::searchServiceUrl + "/products/ids",
                ScriptedHttp::Reply::success(R"({"hits":{"hits":[{"_id":")" + id +
                                             R"(","_source":{"model":"ch1",
                    "name":"Chair","bbox_min":[-40,-25,0],"bbox_max":[40,25,90],"level":0}}]}})"));
    http->serve(engine::gltfLowQualityBaseUrl + "/ch1.glb",
                ScriptedHttp::Reply::success(boxGlb({-0.4f, 0, -0.25f}, {0.4f, 0.9f, 0.25f})));
    Object chair = object();
    chair.assetId = id;
    chair.rotation.z = 90;
    // Lives outside the callback so that the item is still there for the checks. The replies are
    // served at once, so it is set when fetchAssetInfo returns.
    std::shared_ptr<Item> item;
    Done done;
    resources->fetchAssetInfo({id}, [&](Asset asset) {
        item = place(chair, asset);
        item->loadAsset(assets, resources, done.callback());
    });
    ASSERT_TRUE(item);
    EXPECT_EQ(done.runs, 1);
    EXPECT_THAT(worldBox(*item), IsNear(designBox(chair), 1e-4f));
}

// ---------------------------------------------------------------------------------------------
// Threads

TEST_F(Fixture, AnswersFromFourThreadsWhileTheSceneUpdatesAndTheCachesClear) {
    constexpr int kItems = 48;
    const test::Bytes model = boxGlb({0, 0, 0}, {1, 1, 1}, {"m"});
    const test::Bytes swap = boxGlb({0, 0, 0}, {1, 1, 1}, {"swapped"});
    Done done;
    std::vector<std::shared_ptr<Item>> items;
    for (int i = 0; i < kItems; ++i) {
        Object chair = object();
        // The 48 items share 8 model URLs and the swap ids 0 to 4, so many of them wait for the
        // same downloads. Id 0 hides the part and needs no download.
        chair.materials = {{"m", std::to_string(i % 5)}};
        items.push_back(place(
            chair, glbAsset("t" + std::to_string(i % 8) + ".glb", {0, 0, 0}, {100, 100, 100})));
        items.back()->loadAsset(assets, resources, done.callback());
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> answerers;
    for (int t = 0; t < 4; ++t) {
        answerers.emplace_back([&] {
            // Keeps answering until told to stop, since the arrival of a model can send requests
            // for its swaps and cleared caches can bring more.
            while (!stop) {
                http->answerAll([&](const ScriptedHttp::Request& request) {
                    return ScriptedHttp::Reply::success(
                        request.url.find("/gltf/") == std::string::npos ? model : swap);
                });
                std::this_thread::yield();
            }
        });
    }
    rendering::RenderQueue queue;
    scene.addListener(&queue);
    // The bound on rounds turns a finish that never comes into a failed check rather than a test
    // that hangs.
    for (int round = 0; done.runs < kItems && round < 100000; ++round) {
        {
            // What a frame or an export reads, under the scene lock as they hold it.
            const auto lock = scene.lockScene();
            scene.update(round);
            (void)queue.opaqueCount();
            // The sum itself is of no interest: it makes the loop read extras, meshes and
            // materials that the answering threads may be setting.
            size_t shown = 0;
            for (const auto& item : items) {
                shown += item->node->extras.count("kv_url");
                std::vector<std::shared_ptr<gltf::Mesh>> meshes;
                if (const auto& content = item->node->getGltfNode()) collectMeshes(content, meshes);
                for (const auto& mesh : meshes) shown += mesh->primitives.at(0).material != nullptr;
            }
            (void)shown;
        }
        if (round % 7 == 0) assets->clearAssetCache();
        if (round % 11 == 0) resources->clearCaches();
        // An item taken out of the scene in mid-load must still finish, as the final count
        // includes it.
        if (round == 50) scene.removeNode(items[0]->node);
    }
    stop = true;
    for (std::thread& thread : answerers) thread.join();
    // Comes after the joins, because an answering thread could still report changes to the queue.
    scene.removeListener(&queue);
    EXPECT_EQ(done.runs, kItems);
}

}  // namespace
}  // namespace kv::viewer::data
