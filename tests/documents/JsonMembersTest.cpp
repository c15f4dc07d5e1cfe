/*
 * Checks how members of a parsed JSON object become values of the model: which kinds of value are
 * converted, and when the caller's fallback comes back instead. The tests of single values wrap
 * each one under the name "v" with member() and pass a fallback that differs from every converted
 * result, so the two cannot be mixed up. The later tests parse whole objects and cover lists,
 * asset references, outlines and wall decor, where the readers fill a variable of the caller.
 */
#include "documents/JsonMembers.h"

#include "support/Matchers.h"

namespace kv::engine {
namespace {

using kv::util::Vec3;
using test::IsNear;

/// `{"v": <value>}`, parsed.
kv::util::JsonDocument member(const std::string& value) {
    // The value goes in as raw JSON, so a text needs its own quotes. The check below catches a
    // case that does not parse.
    auto document = kv::util::parseJson("{\"v\": " + value + "}");
    EXPECT_TRUE(document.IsObject()) << value;
    return document;
}

TEST(JsonMembers, ReadBoolTakesNumbersAndOnlyFourTrueTexts) {
    const std::pair<const char*, bool> cases[] = {
        {"true", true},     {"false", false},     {"1", true},        {"2", true},
        {"0", false},       {"-1", false},        {"\"True\"", true}, {"\"TRUE\"", true},
        {"\"true\"", true}, {"\"1\"", true},      {"\"yes\"", false}, {"\"0\"", false},
        {"\"\"", false},    {"\"false\"", false}, {"0.5", false},     {"1e30", true},
    };
    for (const auto& [value, expected] : cases) {
        // The fallback is the opposite of the expected result, so a pass proves that the value was
        // converted. Among the numbers 0.5 is false while 1 is true: the whole part has to be
        // above zero.
        EXPECT_EQ(readBool(member(value), "v", !expected), expected) << value;
    }
    for (const char* value : {"null", "[]", "{}"}) {
        EXPECT_TRUE(readBool(member(value), "v", true)) << value;
        EXPECT_FALSE(readBool(member(value), "v", false)) << value;
    }
}

TEST(JsonMembers, ReadIntTakesNumbersAndLeadingIntegersOfTexts) {
    // A text without digits gives 0, not the fallback of -5, which is kept for other kinds of
    // value. Numbers out of range are clamped to the 32-bit limits. The lower one is written as a
    // subtraction because 2147483648 does not fit an int before the minus applies.
    const std::pair<const char*, int32_t> cases[] = {
        {"7", 7},
        {"-3", -3},
        {"\"12abc\"", 12},
        {"\"abc\"", 0},
        {"\" 42\"", 42},
        {"3.9", 3},
        {"1e12", 2147483647},
        {"-1e12", -2147483647 - 1},
        {"\"99999999999\"", 2147483647},
        {"true", -5},
        {"null", -5},
        {"[1]", -5},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(readInt(member(value), "v", -5), expected) << value;
    }
}

TEST(JsonMembers, ReadFloatTakesNumbersAndLeadingNumbersOfTexts) {
    // Unlike readInt, this does not clamp: 1e300 overflows a float and gives the fallback. So do
    // "inf" and "nan", though "abc" gives 0.
    const std::pair<const char*, float> cases[] = {
        {"3", 3},
        {"-2.5", -2.5f},
        {"\"1e2\"", 100},
        {"\"abc\"", 0},
        {"\"12.5cm\"", 12.5f},
        {"true", -7},
        {"null", -7},
        {"{}", -7},
        // Nothing that is not finite gets into the model.
        {"1e300", -7},
        {"\"inf\"", -7},
        {"\"nan\"", -7},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(readFloat(member(value), "v", -7), expected) << value;
    }
}

TEST(JsonMembers, ReadStringWritesNumbersAsIntegers) {
    // The fraction is cut off, 12345678901 shows that more than 32 bits are kept, and a text ends
    // at its first null character.
    const std::pair<const char*, const char*> cases[] = {
        {"\"text\"", "text"},
        {"42", "42"},
        {"-42", "-42"},
        {"4.75", "4"},
        {"12345678901", "12345678901"},
        {"\"a\\u0000b\"", "a"},
        {"true", "none"},
        {"null", "none"},
        {"[]", "none"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(readString(member(value), "v", "none"), expected) << value;
    }
}

TEST(JsonMembers, TheFirstOfEqualNamesCountsAndNonObjectsHaveNoMembers) {
    const auto document = kv::util::parseJson(R"({"name": "first", "name": "second"})");
    EXPECT_EQ(readString(document, "name", ""), "first");
    EXPECT_EQ(readString(document, "Name", "none"), "none");
    const auto array = kv::util::parseJson(R"([{"name": "x"}])");
    EXPECT_EQ(readString(array, "name", "none"), "none");
}

TEST(JsonMembers, ForEachInArrayVisitsOnlyArrays) {
    int visits = 0;
    const auto count = [&](const JsonValue&) { ++visits; };
    forEachInArray(kv::util::parseJson(R"({"a": [1, {}, "x"]})"), "a", count);
    EXPECT_EQ(visits, 3);
    forEachInArray(kv::util::parseJson(R"({"a": {"b": 1}})"), "a", count);
    forEachInArray(kv::util::parseJson(R"({"b": [1]})"), "a", count);
    EXPECT_EQ(visits, 3);
}

TEST(JsonMembers, TheFirstPresentAssetReferenceDecides) {
    // The first reference present decides even if it is unusable: a refid of null gives an empty
    // id, although assetId holds one. A number is written as text, 17 as "17".
    const std::pair<const char*, const char*> cases[] = {
        {R"({"refid": "r", "assetId": "a", "asset": {"id": "i"}})", "r"},
        {R"({"assetId": "a", "asset": {"id": "i"}})", "a"},
        {R"({"asset": {"id": "i"}})", "i"},
        {R"({"asset": {"id": 17}})", "17"},
        {R"({"refid": null, "assetId": "a"})", ""},
        {R"({"refid": {}, "assetId": "a"})", ""},
        {R"({"asset": "i"})", ""},
        {R"({})", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(readAssetId(kv::util::parseJson(text)), expected) << text;
    }
}

TEST(JsonMembers, ReadPolyLinksEveryPointToTheNextInMetres) {
    const auto document = kv::util::parseJson(
        R"({"poly": [{"x": 100, "y": 0, "z": 50}, {"x": 200, "y": 100, "cx": 300},
                     {"x": 0, "y": 100, "cy": 20}, 5]})");
    std::vector<model::PolyPoint> points;
    readPoly(document, points);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_THAT(points[0].point, IsNear(Vec3(1, 0, 0.5f)));
    EXPECT_THAT(points[0].next, IsNear(Vec3(2, 1, 0)));
    EXPECT_TRUE(points[1].curved);
    EXPECT_THAT(points[1].control, IsNear(Vec3(3, 0, 0)));
    EXPECT_FALSE(points[2].curved);                // "cy" alone does not bend the edge
    EXPECT_THAT(points[3].point, IsNear(Vec3()));  // an element that is no object
    // The last point links back to the first, which closes the outline.
    EXPECT_THAT(points[3].next, IsNear(points[0].point));

    std::vector<model::PolyPoint> none;
    readPoly(kv::util::parseJson(R"({"poly": {}})"), none);
    EXPECT_TRUE(none.empty());
}

TEST(JsonMembers, ReadWallDecorFillsThePictureOnlyFromATextureObject) {
    model::WallDecor decor;
    readWallDecor(kv::util::parseJson(R"({"color": "#123456", "assetId": "brick",
                                           "texture": {}})"),
                  decor);
    EXPECT_EQ(decor.color, "#123456");
    EXPECT_EQ(decor.assetId, "brick");
    EXPECT_TRUE(decor.hasTexture);
    EXPECT_EQ(decor.tlx, 0);
    EXPECT_EQ(decor.tly, 0);
    EXPECT_FLOAT_EQ(decor.brx, 0.01f);
    EXPECT_FLOAT_EQ(decor.bry, 0.01f);
    EXPECT_EQ(decor.src, "");
    EXPECT_EQ(decor.fit, "free");

    model::WallDecor kept;
    kept.src = "earlier";
    kept.tlx = 3;
    // A texture that is no object must leave the earlier values alone; the reader does not reset
    // them.
    readWallDecor(kv::util::parseJson(R"({"texture": "picture.png"})"), kept);
    EXPECT_FALSE(kept.hasTexture);
    EXPECT_EQ(kept.src, "earlier");
    EXPECT_EQ(kept.tlx, 3);
}

}  // namespace
}  // namespace kv::engine
