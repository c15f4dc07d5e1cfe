/*
 * Drives asset, material and slice fetches against a scripted HTTP client, so that a test decides
 * when and how requests are answered. Requests are numbered from 0 in the order they were made, a
 * search before the legacy batches of the same call, and a test passes that number to succeed or
 * fail. A reply set with serve, or a client taken offline, answers inside the fetch instead.
 * Results gather in a Delivery, whose ids show the order of arrival and whose done counter shows
 * when fetches have finished.
 */
#include "assets/ResourceManager.h"

#include <gmock/gmock.h>

#include <fstream>
#include <thread>

#include "assets/Endpoints.h"
#include "assets/UrlRules.h"
#include "support/LogCapture.h"
#include "support/Paths.h"
#include "support/ScriptedHttp.h"

namespace kv::engine {
namespace {

using test::bytes;
using test::LogCapture;
using test::ScriptedHttp;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The inside of a _source object without its braces, which searchReply adds.
constexpr const char* kSource =
    R"("model":"m1","name":"Chair","bbox_min":[0,0,0],"bbox_max":[50,50,85])";

// Ids go in unescaped, so they must not hold quotes or backslashes. An empty list still gives a
// well-formed reply, one without hits.
std::string searchReply(const std::vector<std::string>& ids) {
    std::string hits;
    for (const std::string& id : ids) {
        if (!hits.empty()) hits += ",";
        hits += R"({"_id":")" + id + R"(","_source":{)" + kSource + "}}";
    }
    return R"({"hits":{"hits":[)" + hits + "]}}";
}

std::string legacyReply(const std::vector<std::string>& ids) {
    std::string assets;
    for (const std::string& id : ids)
        assets += R"(<asset id=")" + id + R"("><name>L</name></asset>)";
    return "<assets>" + assets + "</assets>";
}

// Takes the ids already encoded and joined by commas, exactly as they should stand in the query.
std::string legacyQuery(const std::string& ids) {
    return assetServiceUrl + "/assets/multiple_ids?ids=" + ids;
}

/// What one fetch delivered.
struct Delivery {
    // Guards ids and done, since replies may arrive on several threads. The tests read both
    // without it, so they must do that when no callback can be running, as after the join in the
    // last test.
    std::mutex mutex;
    std::vector<std::string> ids;
    int done = 0;

    // The returned function holds a bare pointer to this Delivery, which must therefore outlive
    // every reply that may still call it.
    ResourceManager::AssetCallback onAsset() {
        return [this](Asset asset) {
            const std::lock_guard lock(mutex);
            ids.push_back(asset.id);
        };
    }
    ResourceManager::MaterialCallback onMaterial() {
        return [this](Material material) {
            const std::lock_guard lock(mutex);
            ids.push_back(material.id);
        };
    }
    std::function<void()> onDone() {
        return [this] {
            const std::lock_guard lock(mutex);
            ++done;
        };
    }
};

class ResourceManagerTest : public ::testing::Test {
protected:
    // Shared with the manager, so a test can go on answering requests after it has dropped the
    // manager.
    std::shared_ptr<ScriptedHttp> http = std::make_shared<ScriptedHttp>();
    std::shared_ptr<ResourceManager> manager = std::make_shared<ResourceManager>(http);
};

// An id of 11 characters goes to the search service and one of 10 to the legacy service, while the
// empty id is dropped. That leaves 45 + 1 legacy ids in batches of 20, 20 and 6, which with the
// single search makes four requests.
TEST_F(ResourceManagerTest, BatchesIdsBetweenTheTwoServicesAndFinishesAfterTheLastReply) {
    std::vector<std::string> ids;
    for (int i = 0; i < 45; ++i) ids.push_back(std::to_string(i));
    ids.insert(ids.begin() + 3, {"abcdefghijk", "0123456789", "", "search-id-2", "search-id-1"});
    Delivery delivery;
    manager->fetchAssetInfo(ids, delivery.onAsset(), delivery.onDone());

    const auto requests = http->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].url, searchServiceUrl + "/products/ids");
    EXPECT_EQ(requests[0].body, bytes(R"({"ids":["abcdefghijk","search-id-2","search-id-1"]})"));
    // The first batch keeps the caller's order: 0 to 2, the ten-character id inserted at index 3,
    // then 3 to 18, which is 20 ids.
    EXPECT_EQ(requests[1].url, legacyQuery("0,1,2,0123456789,3,4,5,6,7,8,9,10,11,12,13,14,15,16,"
                                           "17,18"));
    EXPECT_EQ(requests[3].url, legacyQuery("39,40,41,42,43,44"));

    // Out of order, with one failure among them.
    LogCapture log;
    ASSERT_TRUE(http->succeed(3, legacyReply({"40", "41"})));
    // A failed batch delivers nothing and is logged, but it still counts as answered; otherwise
    // done could not reach 1 below.
    ASSERT_TRUE(http->fail(1));
    ASSERT_TRUE(http->succeed(0, searchReply({"search-id-1", "abcdefghijk"})));
    EXPECT_EQ(delivery.done, 0);
    // An empty list is a valid answer, so the log keeps its single entry.
    ASSERT_TRUE(http->succeed(2, "<assets/>"));
    EXPECT_EQ(delivery.done, 1);
    EXPECT_THAT(delivery.ids, ElementsAre("40", "41", "search-id-1", "abcdefghijk"));
    EXPECT_THAT(log.texts(), ElementsAre("asset query failed"));
}

// Cached ids are delivered once per mention, duplicates included, before fetchAssetInfo returns.
// An id without a record still costs a request, and done waits for that reply.
TEST_F(ResourceManagerTest, AnswersCachedIdsInsideTheCall) {
    Delivery first;
    manager->fetchAssetInfo({"long-id-one", "7"}, first.onAsset(), first.onDone());
    http->succeed(0, searchReply({"long-id-one"}));
    http->succeed(1, legacyReply({"7"}));
    EXPECT_THAT(first.ids, ElementsAre("long-id-one", "7"));
    EXPECT_EQ(first.done, 1);

    Delivery second;
    manager->fetchAssetInfo({"7", "long-id-one", "7", "unknown-one"}, second.onAsset(),
                            second.onDone());
    EXPECT_THAT(second.ids, ElementsAre("7", "long-id-one", "7"));
    EXPECT_EQ(second.done, 0) << "the unknown id is asked for";
    EXPECT_EQ(http->requestCount(), 3u);
    // The search finds nothing for the unknown id, yet its reply completes the fetch.
    http->succeed(2, searchReply({}));
    EXPECT_EQ(second.done, 1);

    manager->setMaterialQuality(1);  // leaves the asset records
    Delivery third;
    manager->fetchAssetInfo({"7"}, third.onAsset(), third.onDone());
    EXPECT_EQ(http->requestCount(), 3u);
    // Changing the CDN mode drops the asset records, so id 7 is asked for again.
    manager->setCdnMode(3);
    manager->fetchAssetInfo({"7"}, third.onAsset(), third.onDone());
    EXPECT_EQ(http->requestCount(), 4u);
}

TEST_F(ResourceManagerTest, InvalidHitsAreCachedToo) {
    // The hit has a model but no bounding box. It is served inside the first fetch, so the second
    // finds the record in the cache and sends nothing.
    http->serve(productSearchUrl(),
                ScriptedHttp::Reply::success(
                    R"({"hits":{"hits":[{"_id":"no-box-max-1","_source":{"model":"m"}}]}})"));
    Delivery delivery;
    manager->fetchAssetInfo({"no-box-max-1"}, delivery.onAsset());
    manager->fetchAssetInfo({"no-box-max-1"}, delivery.onAsset());
    EXPECT_THAT(delivery.ids, ElementsAre("no-box-max-1", "no-box-max-1"));
    EXPECT_EQ(http->requestCount(), 1u);
}

TEST_F(ResourceManagerTest, NothingToAskFinishesInsideTheCall) {
    Delivery delivery;
    manager->fetchAssetInfo({}, delivery.onAsset(), delivery.onDone());
    // Empty ids are dropped before anything is sent, which makes this list equal to an empty one.
    manager->fetchAssetInfo({"", ""}, delivery.onAsset(), delivery.onDone());
    EXPECT_EQ(delivery.done, 2);
    EXPECT_EQ(http->requestCount(), 0u);
}

// One search and one legacy batch fail for the assets and one search for the material, hence three
// log entries. Done rises once per fetch and not per request, so it ends at 2.
TEST_F(ResourceManagerTest, AClosedClientFailsEveryRequestInsideTheCall) {
    http->goOffline();
    LogCapture log;
    Delivery delivery;
    manager->fetchAssetInfo({"long-id-one", "1", "2"}, delivery.onAsset(), delivery.onDone());
    manager->fetchMaterialInfo({"rs-1"}, delivery.onMaterial(), delivery.onDone());
    EXPECT_EQ(delivery.done, 2);
    EXPECT_THAT(delivery.ids, IsEmpty());
    EXPECT_THAT(log.texts(),
                ElementsAre("asset query failed", "asset query failed", "material query failed"));
}

TEST_F(ResourceManagerTest, LegacyIdsThatWouldSteerTheQueryAreEncodedOrRefused) {
    LogCapture log;
    Delivery delivery;
    // The comma inside the last id becomes %2C, while the bare comma remains the separator between
    // ids. The id of two dots is refused and logged although the request for the others is still
    // open.
    manager->fetchAssetInfo({"../../x?", "..", "a,b&c"}, delivery.onAsset(), delivery.onDone());
    EXPECT_THAT(http->urls(), ElementsAre(legacyQuery("..%2F..%2Fx%3F,a%2Cb%26c")));
    EXPECT_THAT(log.texts(), ElementsAre("asset query failed"));

    // With its only id refused, this fetch has nothing to send and finishes at once.
    Delivery dots;
    manager->fetchAssetInfo({"..."}, dots.onAsset(), dots.onDone());
    EXPECT_EQ(dots.done, 1);
    EXPECT_EQ(http->requestCount(), 1u);
}

// Without the manager no record is delivered, whether the reply succeeds or fails, but each fetch
// still reports that it is done.
TEST_F(ResourceManagerTest, RepliesAfterTheManagerIsGoneTouchNothing) {
    Delivery delivery;
    manager->fetchAssetInfo({"long-id-one", "5"}, delivery.onAsset(), delivery.onDone());
    manager->fetchMaterialInfo({"rs-1"}, delivery.onMaterial(), delivery.onDone());
    manager.reset();
    http->succeed(0, searchReply({"long-id-one"}));
    http->fail(1);
    http->succeed(2, R"({"hits":{"hits":[{"_id":"1"}]}})");
    EXPECT_THAT(delivery.ids, IsEmpty());
    EXPECT_EQ(delivery.done, 2);
}

// Only the exact code 7000 is left out here: 70001 and 7000 with a trailing blank pass, and so
// does the empty code. Six codes therefore give five slices, with 812 at index 3.
TEST_F(ResourceManagerTest, SlicesAreMadeAtOnceExceptForCodesWithHolesOfTheirOwn) {
    std::vector<Asset> slices;
    manager->fetchSliceAssets({"7000", "70001", "7000 ", "", "812", ".."},
                              [&](Asset asset) { slices.push_back(std::move(asset)); });
    ASSERT_EQ(slices.size(), 5u);
    EXPECT_EQ(slices[0].id, "70001");
    EXPECT_EQ(slices[1].id, "7000 ");
    EXPECT_EQ(slices[3].level, -1);
    EXPECT_FALSE(slices[3].valid);
    EXPECT_EQ(slices[3].urls.at(0), legacyAssetBaseUrl + "/assets/slices/812/gltf/812.glb");
    EXPECT_THAT(slices[4].urls, IsEmpty()) << "a code of dots has no model to ask for";
    EXPECT_EQ(http->requestCount(), 0u);

    manager->setUseBlenderGltf(true);
    manager->fetchSliceAssets({"812"}, [&](Asset asset) { slices.push_back(std::move(asset)); });
    EXPECT_EQ(slices.back().urls.at(0),
              legacyAssetBaseUrl + "/assets/slices/812/gltf-blender/812.glb");
}

// The prefix rs- is cut off for the search and put back on the delivered ids. Colours and url: ids
// are answered without a request, while the empty id and oak are dropped.
TEST_F(ResourceManagerTest, MaterialsAreAnsweredLocallyOrByOneSearch) {
    http->serve(materialSearchUrl(), ScriptedHttp::Reply::success(R"({"hits":{"hits":[
        {"_id":"2","_source":{"texture":"t.png"}},{"_id":"1","_source":{"color":"#00ff00"}}]}})"));
    Delivery first;
    manager->fetchMaterialInfo(
        {"rs-1", "#ff0000", "rs-2", "url:https://x.example/a b.png", "", "oak", "rs-1"},
        first.onMaterial(), first.onDone());
    // The served reply arrives inside the call and ahead of the local answers, in its own order.
    // The repeated rs-1 is sent twice but delivered once, because the reply holds it once.
    EXPECT_THAT(first.ids, ElementsAre("rs-2", "rs-1", "#ff0000", "url:https://x.example/a b.png"));
    EXPECT_EQ(http->requests().at(0).body, bytes(R"({"ids":["1","2","1"]})"));
    EXPECT_EQ(first.done, 1);

    std::vector<Material> second;
    int done = 0;
    manager->fetchMaterialInfo(
        {"url:u", "rs-1", "#abc", "#nonsense"}, [&](Material m) { second.push_back(std::move(m)); },
        [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(http->requestCount(), 1u);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0].id, "rs-1") << "cached records come first";
    EXPECT_EQ(second[0].color.y, 1);
    EXPECT_EQ(second[1].texture, "u");
    EXPECT_EQ(second[1].width, 100);
    // The short form doubles its digits, so the c of #abc becomes cc, which is 204 / 255 = 0.8.
    EXPECT_FLOAT_EQ(second[2].color.z, 0xcc / 255.0f);
    // A colour that cannot be parsed still yields a material, opaque and with no red.
    EXPECT_EQ(second[3].color.w, 1);
    EXPECT_EQ(second[3].color.x, 0);

    manager->setMaterialQuality(1);
    manager->fetchMaterialInfo({"rs-2"}, first.onMaterial());
    EXPECT_EQ(http->requestCount(), 2u) << "a new quality forgets the records";
}

TEST(ResourceManagerFiles, ReadsAJsonFileAndFailsOnlyWhenItCannotBeRead) {
    util::JsonDocument document;
    document.SetObject();
    EXPECT_FALSE(
        ResourceManager::readJsonFile(test::outputPath("no-such-dir/none.json"), document));
    EXPECT_TRUE(document.IsObject()) << "an unreadable file leaves the document as it was";

    const std::string path = test::outputPath("resource-manager-file.json");
    for (const auto& [text, parses] : {std::pair{R"({"a":[1,2]})", true}, {"{broken", false}}) {
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before it is read back.
        std::ofstream(path, std::ios::binary) << text;
        // True means that the file was read; whether its text parsed shows only in the document's
        // error state.
        ASSERT_TRUE(ResourceManager::readJsonFile(path, document)) << text;
        EXPECT_EQ(document.HasParseError(), !parses) << text;
    }
    EXPECT_TRUE(document.HasParseError());
}

// Each round makes three requests and two fetches with a done callback, so 25 rounds must end with
// 75 ids and done at 50.
TEST_F(ResourceManagerTest, RepliesFromManyThreadsWhileTheCachesAreCleared) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    Delivery delivery;
    for (int round = 0; round < kRounds; ++round) {
        manager->fetchAssetInfo({"long-id-one-" + std::to_string(round), std::to_string(round)},
                                delivery.onAsset(), delivery.onDone());
        manager->fetchMaterialInfo({"rs-" + std::to_string(round)}, delivery.onMaterial(),
                                   delivery.onDone());
    }
    // Taken before the main thread makes further requests below, so the workers answer only those
    // that report to delivery.
    const auto held = http->held();
    ASSERT_EQ(held.size(), 3u * kRounds);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Stepping by the thread count from a different start gives the threads disjoint
            // requests: thread 1 takes 1, 5, 9 and so on.
            for (size_t i = t; i < held.size(); i += kThreads) {
                const auto request = http->requests().at(held[i]);
                const std::string id = std::to_string(held[i]);
                if (request.method == "GET") {
                    http->succeed(held[i], legacyReply({id}));
                } else {
                    http->succeed(held[i], searchReply({"long-" + id}));
                }
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        manager->clearCaches();
        // The empty callback keeps these fetches out of the counts checked at the end.
        manager->fetchAssetInfo({"long-id-one-0"}, [](Asset) {});
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(delivery.done, 2 * kRounds);
    EXPECT_EQ(delivery.ids.size(), 3u * kRounds);
}

}  // namespace
}  // namespace kv::engine
