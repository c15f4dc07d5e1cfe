/*
 * Checks how server replies become records: asset searches and material searches in JSON, and the
 * older asset list in XML, plus the JSON text that carries a list of ids. The tests feed literal
 * replies to the parsers and compare the fields, the defaults and the built URLs. Together they
 * pin one policy: an unreadable reply gives an empty list, while a bad entry inside a readable one
 * still gives a record, so positions match the reply. Very deep nesting must not exhaust the
 * stack.
 */
#include "assets/Replies.h"

#include <gmock/gmock.h>

#include "assets/Endpoints.h"
#include "assets/MetaProduct.h"
#include "assets/UrlRules.h"
#include "support/ScriptedHttp.h"
#include "support/SmallStack.h"

namespace kv::engine {
namespace {

using test::bytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Wraps the text in the envelope of a search reply; several hits are passed as one string with
// commas between them.
std::vector<Asset> search(const std::string& hits, int mode = 1) {
    return parseAssetSearchResponse(bytes(R"({"took":3,"hits":{"hits":[)" + hits + "]}}"), mode);
}

// Has no outer braces, so a test can append more members after a comma before hit() closes the
// object.
constexpr const char* kMinimal =
    R"("model":"ab12","name":"Chair","bbox_min":[-1,0,2.5],"bbox_max":[1,2,3])";

std::string hit(const std::string& id, const std::string& source) {
    return R"({"_id":")" + id + R"(","_source":{)" + source + "}}";
}

TEST(SearchReply, MinimalHitIsValidWithDefaultsAndBothUrls) {
    const auto assets = search(hit("abcdefghijk", kMinimal), 3);
    ASSERT_EQ(assets.size(), 1u);
    const Asset& a = assets[0];
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.id, "abcdefghijk");
    EXPECT_EQ(a.model, "ab12");
    EXPECT_EQ(a.name, "Chair");
    // A valid hit without a level gets 0, whereas an invalid record keeps 1.
    EXPECT_EQ(a.level, 0);
    EXPECT_EQ(a.surfaceHeight, 0);
    EXPECT_FALSE(a.isGlb);
    EXPECT_FALSE(a.light);
    EXPECT_FALSE(a.product);
    EXPECT_THAT(a.tags, IsEmpty());
    EXPECT_EQ(a.bboxMin.x, -1);
    EXPECT_EQ(a.bboxMin.z, 2.5f);
    EXPECT_EQ(a.bboxMax.y, 2);
    // The first URL takes its folder from the first two characters of the model, "ab" of "ab12";
    // the second is built from the id instead.
    EXPECT_THAT(a.urls, ElementsAre(Pair(0, gltfBaseUrl + "/glb/10/ab/ab12.glb"),
                                    Pair(1, mediaBaseUrl + "/cdb/webgl/abcdefghijk.webglz")));
}

TEST(SearchReply, ReadsEveryMemberOfAFullHit) {
    const auto assets = search(hit("id-full", std::string(kMinimal) + R"(,
        "level":3, "surface_height":72.5, "is_glb":true, "tags":[4,-2],
        "meta_type":"intiaro", "meta":{},
        "materials":[{"name":"Seat","variations":[{"id":5},{"id":7}]},{"name":"Leg"},
                     {"name":"Seat","variations":[{"id":9},{}]},{"name":"Arm","variations":[]}],
        "light":{"wattage":40,"color":"#00ff0000","color_fixed":true,"wattage_fixed":1})"),
                               0);
    ASSERT_EQ(assets.size(), 1u);
    const Asset& a = assets[0];
    EXPECT_EQ(a.level, 3);
    EXPECT_EQ(a.surfaceHeight, 72.5f);
    EXPECT_TRUE(a.isGlb);
    EXPECT_THAT(a.tags, ElementsAre(4, -2));
    // Both "Seat" entries merge in order: 5 and 7, then 9, then 0 for the variation without an id.
    // "Leg" has no variations and "Arm" an empty list, so neither gets an entry.
    EXPECT_THAT(a.variations, ElementsAre(Pair("Seat", ElementsAre(5, 7, 9, 0))));
    ASSERT_TRUE(a.light);
    EXPECT_EQ(a.light->wattage, 40);
    // With eight digits the alpha pair comes first: 00 is alpha, ff red, and the last two pairs
    // are green and blue.
    EXPECT_EQ(a.light->color.x, 1) << "red, with the zero alpha of the text ignored";
    EXPECT_EQ(a.light->color.w, 1);
    EXPECT_TRUE(a.light->colorFixed);
    EXPECT_FALSE(a.light->wattageFixed) << "only JSON true counts";
    // The meta type picks the product class, and an empty meta object is enough to create one.
    ASSERT_TRUE(dynamic_cast<const IntiaroProduct*>(a.product.get()));
    EXPECT_EQ(a.product->mode, 0);
    EXPECT_EQ(a.urls.at(0), gltfBaseUrl + "/glb/10/ab/ab12.glb") << "materials choose the server";
}

TEST(SearchReply, OddMembersCountAsAbsent) {
    const auto assets = search(
        hit("a", std::string(kMinimal) +
                     R"(,"level":null,"is_glb":"true","tags":5,"light":{},"meta_type":"cylindo",
                        "meta":null,"surface_height":null,"materials":{"name":"x"})") +
        "," + hit("b", std::string(kMinimal) + R"(,"meta_type":"cylindo","meta":{"code":"c",
                        "customerId":"7"},"light":{"color":5,"wattage":"9"},"level":2.5)"));
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].level, 0);
    EXPECT_FALSE(assets[0].isGlb);
    EXPECT_THAT(assets[0].tags, IsEmpty());
    EXPECT_THAT(assets[0].variations, IsEmpty());
    EXPECT_EQ(assets[0].metaType, "cylindo");
    // The meta type is kept as text, but a null meta gives no product.
    EXPECT_FALSE(assets[0].product);
    // An empty light object still makes a light, with wattage 55 and opaque black as defaults.
    ASSERT_TRUE(assets[0].light);
    EXPECT_EQ(assets[0].light->wattage, 55);
    EXPECT_EQ(assets[0].light->color.x, 0);
    EXPECT_EQ(assets[0].light->color.w, 1);

    const auto* product = dynamic_cast<const CylindoProduct*>(assets[1].product.get());
    ASSERT_TRUE(product);
    EXPECT_EQ(product->code, "c");
    // The text "7" isn't converted to a number, so the id falls back to 0.
    EXPECT_EQ(product->customerId, 0);
    EXPECT_EQ(product->mode, 1);
    EXPECT_EQ(assets[1].light->wattage, 55);
    // A level of 2.5 is not cut down to 2; a number that isn't whole counts as absent.
    EXPECT_EQ(assets[1].level, 0);
}

TEST(SearchReply, HitsWithoutTheFourRequiredMembersAreInvalid) {
    // Six entries: a missing box corner, a corner with two numbers, a model that isn't text, no
    // source, an empty source without an id, and a bare number.
    const auto assets = search(
        hit("no-max", R"("model":"m","name":"n","bbox_min":[0,0,0])") + "," +
        hit("short-box", R"("model":"m","name":"n","bbox_min":[0,0],"bbox_max":[1,1,1])") + "," +
        hit("numeric-model", R"("model":4,"name":"n","bbox_min":[0,0,0],"bbox_max":[1,1,1])") +
        "," + R"({"_id":"no-source"},{"_source":{}},7)");
    ASSERT_EQ(assets.size(), 6u);
    for (const Asset& a : assets) {
        EXPECT_FALSE(a.valid) << a.id;
        EXPECT_EQ(a.level, 1) << a.id;
        EXPECT_THAT(a.urls, IsEmpty()) << a.id;
        // The first two hits do carry a model, so this shows that nothing but the id is taken from
        // an invalid hit.
        EXPECT_TRUE(a.model.empty()) << a.id;
    }
    EXPECT_EQ(assets[0].id, "no-max");
    EXPECT_EQ(assets[3].id, "no-source");
    EXPECT_EQ(assets[4].id, "");
}

TEST(SearchReply, RepliesOfAnotherKindGiveNoRecords) {
    // The last reply breaks off inside its first hit: what was read before the break must not come
    // back as a partial list.
    for (const char* reply :
         {"", "{}", "[]", "garbage", R"({"hits":[]})", R"({"hits":{"hits":{}}})",
          R"({"hits":{"hits":[]}})", R"({"hits":{"hits":[{"_id":"x")"}) {
        EXPECT_THAT(parseAssetSearchResponse(bytes(reply), 1), IsEmpty()) << reply;
    }
    // Brackets that are opened 100000 deep and never closed must end as a failed parse, not a
    // crash.
    EXPECT_THAT(parseAssetSearchResponse(std::vector<unsigned char>(100000, '['), 1), IsEmpty());
}

TEST(LegacyReply, ReadsTopLevelAssetsOnly) {
    const auto assets = parseLegacyAssetList(bytes(R"(<?xml version="1.0"?>
        <assets>
          <asset id="12"><name>Chair &amp; table</name><url3>x/original/y.kmz</url3></asset>
          <other><asset id="13"/></other>
          <asset><name> spaced </name></asset>
        </assets>
        <assets><asset id="14"/></assets>)"));
    // Asset 13 sits one level too deep and asset 14 belongs to a second root element, so neither
    // is listed.
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].id, "12");
    EXPECT_EQ(assets[0].name, "Chair & table");
    EXPECT_FALSE(assets[0].valid);
    EXPECT_EQ(assets[0].level, 1);
    // In the path "x/original/y.kmz" the folder "original" becomes "webgl-3" and the ending "kmz"
    // becomes "webglz"; the rest is kept.
    EXPECT_THAT(assets[0].urls,
                ElementsAre(Pair(1, legacyAssetBaseUrl + "/assets/x/webgl-3/y.webglz")));
    EXPECT_EQ(assets[1].id, "");
    EXPECT_EQ(assets[1].name, " spaced ");
    // Without a url3 the entry is still made, holding just the base folder.
    EXPECT_EQ(assets[1].urls.at(1), legacyAssetBaseUrl + "/assets/");

    for (const char* reply :
         {"", "<assets", "{}", "<list><assets><asset id='1'/></assets></list>"}) {
        EXPECT_THAT(parseLegacyAssetList(bytes(reply)), IsEmpty()) << reply;
    }
    // The elements are never closed, so the reply is malformed and even the asset already opened
    // is dropped; the small stack makes recursion per level fail here.
    std::string deep = "<assets><asset id='1'>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    test::runOnSmallStack([&] { EXPECT_THAT(parseLegacyAssetList(bytes(deep)), IsEmpty()); });
}

TEST(IdsJson, IsCompactEscapedAndKeepsDuplicates) {
    EXPECT_EQ(writeIdsJson({}), R"({"ids":[]})");
    // The quote, the backslash and the line feed each become a two-character escape, and the
    // second "a" stays.
    EXPECT_EQ(writeIdsJson({"a", "b\"\\\n", "a"}), R"({"ids":["a","b\"\\\n","a"]})");
}

TEST(MaterialReply, ReadsHitsWithTheirTextureFolderAndDefaults) {
    const std::string reply = R"({"hits":{"hits":[
        {"_id":"1","_source":{"texture":"oak.jpg","height":50,"color":"#ff0000","name":"Oak",
                              "class_name":"wood","extra":[1,{"a":null}]}},
        {"_id":"2","_source":{"texture":"","width":"7"}},
        {"_id":"3"}, 4]}})";
    const auto thumbnails = parseMaterialSearchResponse(bytes(reply), 0, false);
    ASSERT_EQ(thumbnails.size(), 4u);
    EXPECT_EQ(thumbnails[0].texture,
              thumbnailBaseUrl + "/cdb/textures/floor_and_wall/thumbnails/oak.jpg");
    // The hit gives a height but no width, so only the width takes the default of 100.
    EXPECT_EQ(thumbnails[0].width, 100);
    EXPECT_EQ(thumbnails[0].height, 50);
    EXPECT_EQ(thumbnails[0].color.x, 1);
    EXPECT_EQ(thumbnails[0].name, "Oak");
    EXPECT_EQ(thumbnails[0].className, "wood");
    EXPECT_TRUE(thumbnails[0].json.empty());
    // An empty texture stays empty rather than becoming the URL of a bare folder.
    EXPECT_EQ(thumbnails[1].texture, "");
    EXPECT_EQ(thumbnails[1].width, 100);
    EXPECT_EQ(thumbnails[2].color.w, 1);
    // The bare 4 still yields a record, which keeps the list as long as the reply.
    EXPECT_EQ(thumbnails[3].id, "");

    const auto originals = parseMaterialSearchResponse(bytes(reply), 1, true);
    EXPECT_EQ(originals[0].texture,
              thumbnailBaseUrl + "/cdb/textures/floor_and_wall/original/oak.jpg");
    // The source is written out again without the line break and indentation of the reply, with
    // its members in their original order.
    EXPECT_EQ(originals[0].json,
              R"({"texture":"oak.jpg","height":50,"color":"#ff0000","name":"Oak",)"
              R"("class_name":"wood","extra":[1,{"a":null}]})");
    // A hit without a source gives the JSON text "null", not an empty string.
    EXPECT_EQ(originals[2].json, "null");
}

TEST(MaterialReply, KeepsDeeplyNestedJsonWithoutExhaustingTheStack) {
    constexpr int kDepth = 200000;
    const std::string deep = std::string(kDepth, '[') + std::string(kDepth, ']');
    // Reading, writing back and freeing the nested value all happen on the small stack, so a step
    // that recursed once per level would overflow at this depth.
    test::runOnSmallStack([&] {
        const auto materials = parseMaterialSearchResponse(
            bytes(R"({"hits":{"hits":[{"_id":"d","_source":{"x":)" + deep + "}}]}}"), 0, true);
        ASSERT_EQ(materials.size(), 1u);
        EXPECT_EQ(materials[0].json, R"({"x":)" + deep + "}");
    });
}

}  // namespace
}  // namespace kv::engine
