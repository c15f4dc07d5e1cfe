/*
 * Loads whole designs into a FloorplanRenderer and checks the resulting scene: where items stand,
 * what their materials look like, which wall data they carry and how a cut applies. Requests go to
 * a scripted HTTP double, and a sample catalogue supplies replies at once, in order, reversed or
 * from several threads, so the tests can show that the outcome does not depend on arrival. The
 * usual path is to prepare replies, call setDesign(), answer what is held, then inspect the
 * scenegraph under its lock. Progress has to balance even when requests fail or a design is
 * replaced midway.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/Endpoints.h"
#include "assets/Item.h"
#include "documents/JsonProjectReader.h"
#include "documents/Kvml.h"
#include "models/gltf/GlTF.h"
#include "render/RenderQueue.h"
#include "scene/Node.h"
#include "scene/Scenegraph.h"
#include "support/DesignBuilder.h"
#include "support/LogCapture.h"
#include "support/Paths.h"
#include "support/ProgressRecord.h"
#include "support/SampleCatalogue.h"
#include "support/ScriptedHttp.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {
namespace {

using test::ProgressRecord;
using test::SampleCatalogue;
using test::ScriptedHttp;

/// A fresh copy of a design of the sample flat: building writes into a design.
std::shared_ptr<engine::model::Design> sampleDesign(int id) {
    // Reads the file anew on each call, so no two loads share objects. The result is null if the
    // project cannot be read, which a caller has to check before dereferencing.
    const auto project = engine::projectFromJsonFile(test::sourcePath("samples/flat.json"));
    return project ? project->findDesign(id) : nullptr;
}

// Gives the number of placed items a test should find. The types passed in should be distinct,
// since an object is counted once for every entry that equals its type.
int countOfType(const engine::model::Design& design, std::initializer_list<const char*> types) {
    int n = 0;
    for (const auto& object : design.objects) {
        for (const char* type : types) n += object->type == type ? 1 : 0;
    }
    return n;
}

// The ways in which replies reach the renderer. AtOnce is prepared before setDesign(), the other
// three act on requests already held after it.
enum class Delivery { AtOnce, InOrder, Reversed, FromThreads };

struct DesignLoading : ::testing::Test {
    // Declared before the renderer because members are initialised in this order and the renderer
    // is built from it.
    std::shared_ptr<ScriptedHttp> http = std::make_shared<ScriptedHttp>();
    std::shared_ptr<FloorplanRenderer> renderer = std::make_shared<FloorplanRenderer>(http);

    void TearDown() override {
        // Held downloads hold their managers: end them as a transport that shuts down would.
        SampleCatalogue::answerHeld(*http, SampleCatalogue::Order::Arrival, true);
    }

    // Call after setDesign(), when the requests to be answered exist.
    void answer(Delivery delivery) {
        switch (delivery) {
        // Nothing is left to do: the replies were registered before the design was set, so its
        // requests did not wait.
        case Delivery::AtOnce: break;
        case Delivery::InOrder:
            SampleCatalogue::answerHeld(*http, SampleCatalogue::Order::Arrival);
            break;
        case Delivery::Reversed:
            SampleCatalogue::answerHeld(*http, SampleCatalogue::Order::Reversed);
            break;
        case Delivery::FromThreads: SampleCatalogue::answerHeldFromThreads(*http, 4); break;
        }
    }

    // The list is copied under the scene lock and the lock is released on return, so a caller can
    // loop over it without holding the lock.
    std::vector<std::shared_ptr<data::Item>> items() {
        const auto lock = renderer->scenegraph()->lockScene();
        return renderer->items();
    }
};

/// Where everything of the scene ended up: each item's world box by name, in scene order.
std::vector<std::pair<std::string, util::BoundingBox>> placements(FloorplanRenderer& renderer) {
    const auto lock = renderer.scenegraph()->lockScene();
    // The scene is updated with no time passing before any box is read, under the same lock as the
    // reading, so that all boxes belong to one state of the scene.
    renderer.scenegraph()->update(0);
    std::vector<std::pair<std::string, util::BoundingBox>> result;
    for (const auto& item : renderer.items()) {
        result.emplace_back(item->node->name, renderer.scenegraph()->getBoundingBox(item->node));
    }
    // Sorted by name, then by the box's lowest x and z. Items may join the scene in a different
    // order with each delivery, and several can share a name, so without the places as
    // tie-breakers the element-wise comparison of two runs could pair different items.
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.min.x, a.second.min.z) <
               std::tie(b.first, b.second.min.x, b.second.min.z);
    });
    return result;
}

TEST_F(DesignLoading, SampleLoadsWholeAndItemsStandWhereTheDesignPutsThem) {
    std::vector<std::pair<std::string, util::BoundingBox>> first;
    for (const Delivery delivery :
         {Delivery::AtOnce, Delivery::InOrder, Delivery::Reversed, Delivery::FromThreads}) {
        // A new transport and renderer for each delivery, so that nothing fetched in one round can
        // help the next. Replies for AtOnce have to be registered before setDesign() sends its
        // requests.
        http = std::make_shared<ScriptedHttp>();
        renderer = std::make_shared<FloorplanRenderer>(http);
        if (delivery == Delivery::AtOnce) SampleCatalogue::serveAtOnce(*http);
        const auto design = sampleDesign(101);
        ASSERT_TRUE(design);
        ProgressRecord progress;
        renderer->setDesign(*design, true, false, progress.function());
        answer(delivery);
        // The number of the delivery goes into the messages, since the same assertions run four
        // times.
        const int why = static_cast<int>(delivery);
        EXPECT_TRUE(progress.balanced()) << why << ": " << progress.done << "/" << progress.total;

        int placed = 0;
        for (const auto& item : items()) {
            EXPECT_TRUE(item->node->getGltfNode()) << why << " " << item->url << " has its model";
            const util::BoundingBox box = renderer->scenegraph()->getBoundingBox(item->node);
            // Openings are checked apart and left out of `placed`, because that total is compared
            // with the furniture and structural objects alone.
            if (item->isOpening) {
                // In its hole: centred on the point where the wall geometry placed it.
                EXPECT_NEAR(box.center().x, -item->position.x / 100, 0.02f) << item->url;
                EXPECT_NEAR(box.center().z, -item->position.y / 100, 0.02f) << item->url;
                EXPECT_NEAR(box.min.y, item->position.z / 100, 0.02f) << item->url;
                continue;
            }
            // Positions are in centimetres and world boxes in metres, with plan x and y negated.
            // An item at plan (250, 100) is expected around world x = -2.5, z = -1, within 2 cm.
            ++placed;
            // Plan (x, y) at elevation z stands at world (-x, z, -y): centred, on its height (a
            // wall-hung basin's model starts above its floor). The sample's sizes fit 1:1.
            const float lift = item->isGlb() ? item->bounds().min.z : 0;
            EXPECT_NEAR(box.center().x, -item->position.x / 100, 0.02f) << item->node->name;
            EXPECT_NEAR(box.center().z, -item->position.y / 100, 0.02f) << item->node->name;
            EXPECT_NEAR(box.min.y, item->position.z / 100 + lift, 0.02f) << item->node->name;
        }
        // Catches items that were dropped or added twice, which the checks inside the loop cannot
        // notice.
        EXPECT_EQ(placed, countOfType(*design, {"furniture", "structural"}));

        const auto lock = renderer->scenegraph()->lockScene();
        for (const auto& [name, material] : renderer->materials()) {
            ASSERT_TRUE(material && material->khrMaterialsCommon) << name;
            EXPECT_GT(material->khrMaterialsCommon->diffuse.w, 0) << name << " is visible";
            // rfind with position 0 can match at the very start alone, so this is a test for the
            // prefix. Such materials come from a service record and must end up with a texture
            // that holds data.
            if (name.rfind("rs-", 0) == 0) {
                const auto& link = material->khrMaterialsCommon->diffuseTexture;
                ASSERT_TRUE(link.texture && link.texture->source) << name;
                EXPECT_FALSE(link.texture->source->data.empty()) << name;
                EXPECT_EQ(material->khrMaterialsCommon->diffuse, util::Vec4(1, 1, 1, 1));
            }
        }
        const auto seen = placements(*renderer);
        // The first delivery becomes the reference. The later ones must give the same number of
        // items, the same names and the same box corners to within 0.1 mm, whatever order or
        // thread their replies came from.
        if (first.empty()) {
            first = seen;
        } else {
            ASSERT_EQ(seen.size(), first.size()) << why;
            for (size_t i = 0; i < seen.size(); ++i) {
                EXPECT_EQ(seen[i].first, first[i].first);
                EXPECT_NEAR(util::length(seen[i].second.min - first[i].second.min), 0, 1e-4f);
                EXPECT_NEAR(util::length(seen[i].second.max - first[i].second.max), 0, 1e-4f);
            }
        }
    }
}

TEST_F(DesignLoading, EveryRequestFailingStillBalancesAndLeavesNoMaterialInvisible) {
    // Set before the design is loaded, so every request fails without being answered by the test.
    // Progress must therefore already balance when it is checked right after setDesign().
    http->goOffline();
    const auto design = sampleDesign(101);
    ProgressRecord progress;
    renderer->setDesign(*design, true, false, progress.function());
    EXPECT_TRUE(progress.balanced()) << progress.done << "/" << progress.total;
    {
        const auto lock = renderer->scenegraph()->lockScene();
        EXPECT_TRUE(renderer->wallsNode()->findChild("geometry_wall"));
        EXPECT_FALSE(renderer->materials().empty());
        // A material whose record failed must not stay in the renderer's map: an entry there would
        // count as known and the next design would not ask for it. The query count at the end of
        // the test confirms the second request.
        for (const auto& [name, material] : renderer->materials()) {
            EXPECT_EQ(name.rfind("rs-", 0), std::string::npos) << name << " is asked again";
        }
        for (const auto& item : renderer->items()) {
            EXPECT_TRUE(item->isOpening);  // only openings have records without a service
            EXPECT_FALSE(item->node->getGltfNode());
        }
    }
    // Every material of the floor areas and walls shows: white where its record never came.
    std::vector<std::shared_ptr<scenegraph::Node>> geometry;
    // The materials that failed are gone from the map, so they are reached through the geometry
    // nodes that still use them, whose names are made of "geometry_" and the material's name.
    for (const auto& node : renderer->wallsNode()->getChildren()) {
        if (node->name.rfind("geometry_rs-", 0) == 0) geometry.push_back(node);
    }
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(geometry.empty());
    for (const auto& node : geometry) {
        const auto& material = node->getGltfNode()->meshes.at(0)->primitives.at(0).material;
        EXPECT_EQ(material->khrMaterialsCommon->diffuse, util::Vec4(1, 1, 1, 1)) << node->name;
    }

    // Counts the requests sent so far whose URL asks for material records. The comparison adds 1
    // for a match and 0 otherwise.
    const auto materialQueries = [&] {
        int n = 0;
        for (const auto& url : http->urls()) n += url.find("/materials/ids") != std::string::npos;
        return n;
    };
    EXPECT_EQ(materialQueries(), 1);
    // A second copy of the same design, as the first has been written to while it was built. One
    // more query means that the failed records were asked for again, in a single request as
    // before.
    renderer->setDesign(*sampleDesign(101), false, false, {});
    EXPECT_EQ(materialQueries(), 2);
}

TEST_F(DesignLoading, AnswersForAReplacedDesignNeverReachTheNewOne) {
    ProgressRecord old;
    renderer->setDesign(*sampleDesign(101), true, false, old.function());
    // Counted before the second setDesign(), so it covers the first design's requests alone. The
    // check that it is above 0 proves there were stale answers to deliver at all.
    const size_t firstRequests = http->requestCount();
    const auto loft = sampleDesign(201);
    ProgressRecord current;
    renderer->setDesign(*loft, true, false, current.function());
    ASSERT_GT(firstRequests, 0u);
    // Requests of both designs are held at this point and are answered together from four threads,
    // so stale and current replies mix in no fixed order.
    SampleCatalogue::answerHeldFromThreads(*http, 4);

    EXPECT_TRUE(current.balanced()) << current.done << "/" << current.total;
    int placed = 0;
    const auto lock = renderer->scenegraph()->lockScene();
    for (const auto& item : renderer->items()) {
        // An item built for the old design would either hang in no scenegraph or sit beside the
        // new ones; this check covers the first case and the child count at the end covers the
        // second.
        EXPECT_TRUE(item->node->getScenegraph()) << item->node->name;
        if (item->isOpening) continue;
        ++placed;
        const auto parent = item->node->getParent();
        EXPECT_TRUE(parent == renderer->furnitureNode() || parent == renderer->structuralNode());
    }
    EXPECT_EQ(placed, countOfType(*loft, {"furniture", "structural"}));
    // Counts the nodes themselves and not the item records, so a node left over from the first
    // design shows even if no record points to it.
    EXPECT_EQ(renderer->furnitureNode()->getChildren().size() +
                  renderer->structuralNode()->getChildren().size(),
              static_cast<size_t>(placed));
}

/// A search reply with one hit of each (id, level).
std::string searchReply(const std::vector<std::pair<std::string, int>>& products) {
    // Hits are joined by commas, with none before the first; an empty list gives an empty but
    // valid hits array. Ids are inserted unescaped, so they must not contain quotes or
    // backslashes. Every hit has the same box, 80 by 20 by 30, and differs only in id and level.
    std::string hits;
    for (const auto& [id, level] : products) {
        hits += std::string(hits.empty() ? "" : ",") + R"({"_id":")" + id +
                R"(","_source":{"model":"shelf","name":"Shelf","bbox_min":[-40,-10,0],)" +
                R"("bbox_max":[40,10,30],"is_glb":true,"level":)" + std::to_string(level) + "}}";
    }
    return R"({"hits":{"hits":[)" + hits + "]}}";
}

TEST_F(DesignLoading, WallMountedItemsTakeTheExtrasOfTheirWall) {
    // A free-standing wall along x whose side faces lie 0.1 m either side of y = 0; each shelf is
    // 0.4 m deep and, unturned, has its back edge 0.2 m towards +y from its centre.
    test::DesignBuilder b;
    b.wall({0, 0, 0}, {4, 0, 0}, 0.2f);
    // Each row changes one thing. A gap of 0.5 mm still counts as touching the wall and 1.1 mm
    // does not, so the limit lies between them; the third shelf touches exactly but has level 0
    // instead of -1 and must stay untagged.
    const struct {
        const char* id;
        int level;
        float gap;  // of the back edge from the wall's face, m
        bool tagged;
    } cases[] = {{"aaaaaaaaaaaaaaa1", -1, 0.0005f, true},
                 {"aaaaaaaaaaaaaaa2", -1, 0.0011f, false},
                 {"aaaaaaaaaaaaaaa3", 0, 0.0f, false}};
    std::vector<std::pair<std::string, int>> products;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto shelf = std::make_shared<engine::model::Object>();
        shelf->type = "furniture";
        shelf->assetId = cases[i].id;
        // Places the back edge at the wanted gap below the face at y = -0.1. For the first shelf
        // the centre is at -0.1 - 0.2 - 0.0005 = -0.3005, so its back edge is at -0.1005, half a
        // millimetre from the wall. The x values 1, 2 and 3 keep all shelves well within the
        // wall's 4 m.
        shelf->position = {1.0f + static_cast<float>(i), -0.1f - 0.2f - cases[i].gap, 1.2f};
        shelf->size = {0.8f, 0.4f, 0.3f};
        b.design()->objects.push_back(shelf);
        products.emplace_back(cases[i].id, cases[i].level);
    }
    // Served before setDesign(), so the products and their levels are known by the time it returns
    // and no held request has to be answered for the checks below.
    http->serve(engine::searchServiceUrl + "/products/ids",
                ScriptedHttp::Reply::success(searchReply(products)));
    renderer->setDesign(*b.design(), true, false, {});

    const auto lock = renderer->scenegraph()->lockScene();
    ASSERT_EQ(renderer->items().size(), std::size(cases));
    const XRayWallData& wall = renderer->wallRecords().at("wall_0");
    for (const auto& item : renderer->items()) {
        // Matched by name, so the test does not depend on the order in which the renderer lists
        // its items. The assertion after it keeps an unknown name from dereferencing the end of
        // the table.
        const auto c = std::find_if(std::begin(cases), std::end(cases),
                                    [&](const auto& each) { return item->node->name == each.id; });
        ASSERT_NE(c, std::end(cases));
        const auto& extras = item->node->extras;
        EXPECT_EQ(extras.count("kv_wall_normal") == 1, c->tagged) << c->id;
        if (!c->tagged) continue;
        EXPECT_EQ(extras.at("kv_wall_normal").arrayValue.at(0).floatValue, -wall.normal.x);
        EXPECT_EQ(extras.at("kv_wall_pos").arrayValue.at(2).floatValue, wall.center.y);
    }
}

/// Calls `visit` on `node` and every node below it.
template <class Visit>
void forEachBelow(const std::shared_ptr<scenegraph::Node>& node, const Visit& visit) {
    // The node comes before its children, so a layer's own node is visited and counted too. `node`
    // must not be null.
    visit(*node);
    for (const auto& child : node->getChildren()) forEachBelow(child, visit);
}

TEST_F(DesignLoading, ACutSetBeforeTheDesignCutsItsNewLayers) {
    test::DesignBuilder b;
    b.room({{0, 0, 0}, {5, 0, 0}, {5, 4, 0}, {0, 4, 0}});
    b.opening(*b.design()->walls[0], 0.5f, "1102", 0.9f, 2.05f);
    // The same renderer runs both rounds. The first sets a cut before any layer content exists, so
    // the new nodes have to inherit it; the second shows that 0 takes the cut away again instead
    // of leaving the nodes at 2.5.
    for (const float cut : {2.5f, 0.0f}) {
        renderer->setCutSection(cut);
        renderer->setDesign(*b.design(), true, false, {});
        // A height of 0 means that cutting is off, and nodes express that as kNoCut, not as 0.
        const float applied = cut == 0 ? scenegraph::kNoCut : cut;
        const auto lock = renderer->scenegraph()->lockScene();
        EXPECT_EQ(renderer->renderQueue()->cutSectionEnabled, cut != 0);
        size_t nodes = 0;
        for (const auto& layer : {renderer->wallsNode(), renderer->ceilingsNode(),
                                  renderer->openingsNode(), renderer->cutSectionNode()}) {
            forEachBelow(layer, [&](const scenegraph::Node& node) {
                EXPECT_EQ(node.cutHeight, applied) << node.name;
                ++nodes;
            });
        }
        // Keeps the loop from passing on bare layers: the four layer nodes count themselves, so at
        // least three more nodes must have been visited below them.
        EXPECT_GT(nodes, 6u);
        // The cap plane stands at the cut; the item layers keep no cut of their own.
        EXPECT_EQ(renderer->cutSectionNode()->localMatrix[13], applied);
        EXPECT_EQ(renderer->furnitureNode()->cutHeight, scenegraph::kNoCut);
    }
}

TEST_F(DesignLoading, MaterialsTakeColourAndTextureAndAskForAFrame) {
    const std::string textureUrl =
        engine::thumbnailBaseUrl + "/cdb/textures/floor_and_wall/original/oak_natural.png";
    // Created before the design is set, because the broken picture is served at once and its error
    // can be logged during setDesign().
    const test::LogCapture log(util::LogLevel::Error);
    // A reply that is no picture, decoded where it arrives.
    const std::string brokenUrl = engine::thumbnailBaseUrl + "/cdb/textures/broken.png";
    http->serve(brokenUrl, test::ScriptedHttp::Reply::success(std::string("not a picture")));
    test::DesignBuilder b;
    // One name for each way a material can turn out: a plain colour, a texture given by URL, a
    // record the catalogue knows, a record it does not know, and a URL whose bytes cannot be
    // decoded.
    const std::vector<std::string> names = {"#ff0000", "url:" + textureUrl, "rs-ee0027cbef",
                                            "rs-0000000000", "url:" + brokenUrl};
    for (size_t i = 0; i < names.size(); ++i) {
        const auto x = static_cast<float>(i);
        // Unit squares side by side, the i-th from x = i to i + 1, so that each material is used
        // by an area of its own.
        b.area({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}}).assetId = names[i];
    }
    renderer->setDesign(*b.design(), true, false, {});
    // Holds shared pointers, so a material can still be inspected after the renderer drops it from
    // its map, as happens to "rs-0000000000".
    std::map<std::string, std::shared_ptr<gltf::Material>> byName;
    {
        const auto lock = renderer->scenegraph()->lockScene();
        for (const auto& name : names) byName[name] = renderer->materials().at(name);
        // The colour of "#ff0000" came at once; a block derived from the pending colour goes.
        EXPECT_EQ(byName["#ff0000"]->khrMaterialsCommon->diffuse, util::Vec4(1, 0, 0, 1));
        // Stands for a block worked out from the colour the material had before its record
        // arrived. The record must remove it, or the old colour would go on being drawn; that is
        // checked once the replies are in.
        byName["rs-ee0027cbef"]->pbrMetallicRoughness.emplace();
    }
    // Reading the flag clears what setDesign() left pending. The check that it is now false gives
    // meaning to the later one, which must be caused by the material records.
    renderer->needsRender();
    renderer->scenegraph()->update(0);
    ASSERT_FALSE(renderer->needsRender());
    // The material records alone, before any texture: their colours ask for a frame.
    const auto requests = http->requests();
    // A ticket is the index of its request in the list. Requests for other things are skipped and
    // stay held until answerHeld() below, so no texture can be what asks for the frame.
    for (const size_t ticket : http->held()) {
        if (requests[ticket].url.find("/materials/ids") == std::string::npos) continue;
        http->answer(ticket, SampleCatalogue::replyFor(requests[ticket]));
    }
    EXPECT_TRUE(renderer->needsRender());
    SampleCatalogue::answerHeld(*http, SampleCatalogue::Order::Arrival);

    const auto lock = renderer->scenegraph()->lockScene();
    const auto& oak = *byName["rs-ee0027cbef"];
    EXPECT_FALSE(oak.pbrMetallicRoughness);
    EXPECT_EQ(oak.khrMaterialsCommon->diffuse, util::Vec4(1, 1, 1, 1));
    const auto& oakLink = oak.khrMaterialsCommon->diffuseTexture;
    ASSERT_TRUE(oakLink.texture && oakLink.texture->source);
    // 100 / 120 is about 0.833, so the picture repeats after 1.2 units of texture coordinate. The
    // texture given by URL has no tile size and keeps a scale of 1.
    EXPECT_NEAR(oakLink.scale.x, 100.0f / 120, 1e-6f);  // tiles of 120 cm
    EXPECT_EQ(oakLink.texture->sampler->minFilter, 9985);
    EXPECT_EQ(oak.extras.at("kv_name").stringValue, "Oak natural");
    EXPECT_EQ(oak.extras.at("kv_class_name").stringValue, "floor");

    const auto& picture = *byName["url:" + textureUrl];
    const auto& link = picture.khrMaterialsCommon->diffuseTexture;
    ASSERT_TRUE(link.texture && link.texture->source);
    // The image keeps the file's bytes exactly as they were served, next to the decoded picture.
    EXPECT_EQ(link.texture->source->data, *SampleCatalogue::fileFor(textureUrl));
    EXPECT_TRUE(link.texture->source->decoded) << "the GL thread only uploads";
    EXPECT_TRUE(oakLink.texture->source->decoded);
    EXPECT_EQ(link.scale, util::Vec2(1, 1));
    // Bytes that are no picture leave the material untextured, in the colour it had.
    const auto& broken = *byName["url:" + brokenUrl]->khrMaterialsCommon;
    EXPECT_FALSE(broken.diffuseTexture.texture);
    EXPECT_EQ(broken.diffuse, util::Vec4(0, 0, 0, 1));
    // The message must appear exactly once: a picture that cannot be decoded is reported, but not
    // again for each later step that touches the material.
    const auto texts = log.texts();
    EXPECT_EQ(
        std::count(texts.begin(), texts.end(), "Could not decode material texture: " + brokenUrl),
        1);

    // The id that no service knows shows as plain white and is asked for again next time.
    EXPECT_EQ(byName["rs-0000000000"]->khrMaterialsCommon->diffuse, util::Vec4(1, 1, 1, 1));
    // Gone from the map although its area still shows it, which makes the next design ask again.
    // The record that was found stays and can be reused.
    EXPECT_EQ(renderer->materials().count("rs-0000000000"), 0u);
    EXPECT_EQ(renderer->materials().count("rs-ee0027cbef"), 1u);
}

}  // namespace
}  // namespace kv::viewer
