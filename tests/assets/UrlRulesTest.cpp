/*
 * Compares the URLs built from catalogue records, project values and product features with their
 * full expected text. The small helpers bring single, optional and multiple URLs into one list
 * type, so that a single table can hold every kind of builder. A second table covers the encoding
 * of project values on its own, including the values it refuses.
 */
#include "assets/UrlRules.h"

#include <gmock/gmock.h>

#include "assets/Asset.h"
#include "assets/Endpoints.h"
#include "assets/MetaProduct.h"
#include "foundation/Json.h"

namespace kv::engine {
namespace {

using Urls = std::vector<std::string>;
using Features = std::map<std::string, std::string>;

// A missing URL becomes an empty list, which stays distinct from a list holding an empty string.
Urls list(const std::optional<std::string>& url) {
    return url ? Urls{*url} : Urls{};
}

// Runs a product made from the given meta JSON on an asset that has nothing but its model set. The
// default meta matches the values written into cylindoService, so a row that passes its own meta
// must spell out the service URL itself.
Urls cylindo(
    int mode, const std::string& model, const Features& features,
    const std::string& meta = R"({"code":"C 1","name":"Sofa","customerId":42,"version":3})") {
    CylindoProduct product(util::parseJson(meta));
    product.mode = mode;
    Asset asset;
    asset.model = model;
    return product.urls(asset, features);
}

// Uses a default asset, so the features are the only input that varies between the rows.
Urls intiaro(const Features& features) {
    return IntiaroProduct().urls(Asset(), features);
}

// The blank in the code C 1 appears as %201 in the path. The tail takes the feature parameters
// with their leading ampersand, such as &feature=K1:V1, or stays empty without features.
std::string cylindoService(const std::string& tail) {
    return cylindoContentUrl + "/api/v2/42/products/C%201/AR/Sofa.glb?polyModel=low&version=3" +
           "&materiallevelofdetail=8" + tail + "&.glb";
}

// Both sides are lists because the number of URLs is part of the rule: none for an unknown mode,
// one for most builders, two for cylindo.
struct Case {
    const char* what;
    Urls actual;
    Urls expected;
};

// Every URL that the catalogue's records lead to, by mode, with the values from the project
// encoded and those from the services' replies as received.
TEST(UrlRules, OneTableOverAllModesAndProducts) {
    // Short names for the base URLs, to keep the rows readable. The expected values use the same
    // constants as the code under test, so the rows check paths and the choice of server, not the
    // addresses themselves.
    const std::string media = mediaBaseUrl;
    const std::string gltf = gltfBaseUrl;
    const std::string legacy = legacyAssetBaseUrl;
    // Many paths have a folder made of the first two characters of the model, so ab12 lies under
    // ab and the single character a under a. A model starting with four lowercase x takes the
    // other server: in mode 0 it moves from media to gltf, in modes 4 and 5 from gltf to media.
    // XXXX12 and xxx1 do not match that prefix. Feature values are escaped with lowercase hex,
    // project values with uppercase. The calls run while the array is built, so an exception in
    // one row ends the test before any comparison.
    const Case cases[] = {
        {"mode 0, plain model",
         list(searchModelUrl(0, "ab12", false)),
         {media + "/cdb/models/new/ab/ab12.glb"}},
        {"mode 0, with materials",
         list(searchModelUrl(0, "ab12", true)),
         {gltf + "/glb/10/ab/ab12.glb"}},
        {"mode 0, xxxx model",
         list(searchModelUrl(0, "xxxx", false)),
         {gltf + "/glb/10/xx/xxxx.glb"}},
        {"mode 0, XXXX is no xxxx model",
         list(searchModelUrl(0, "XXXX12", false)),
         {media + "/cdb/models/new/XX/XXXX12.glb"}},
        {"mode 1", list(searchModelUrl(1, "ab12", true)), {gltfLowQualityBaseUrl + "/ab12.glb"}},
        {"mode 2", list(searchModelUrl(2, "ab12", false)), {gltfHighQualityBaseUrl + "/ab12.glb"}},
        {"mode 3, one character", list(searchModelUrl(3, "a", false)), {gltf + "/glb/10/a/a.glb"}},
        {"mode 4, xxxx model",
         list(searchModelUrl(4, "xxxx7", false)),
         {media + "/cdb/models/new/xx/xxxx7.glb"}},
        {"mode 4, xxx1 is no xxxx model",
         list(searchModelUrl(4, "xxx1", false)),
         {gltf + "/glb/100/xx/xxx1.glb"}},
        {"mode 5", list(searchModelUrl(5, "chair01", false)), {gltf + "/glb/fb/100/chair01.glb"}},
        {"mode 5, xxxx model",
         list(searchModelUrl(5, "xxxxab", false)),
         {media + "/cdb/models/new/xx/xxxxab.glb"}},
        {"mode 6", list(searchModelUrl(6, "ab12", false)), {}},
        {"mode -1", list(searchModelUrl(-1, "ab12", false)), {}},
        {"fallback keeps a blank from the reply",
         {searchFallbackUrl("a b")},
         {media + "/cdb/webgl/a b.webglz"}},
        {"slice", list(sliceUrl("812", false)), {legacy + "/assets/slices/812/gltf/812.glb"}},
        {"slice from the blender folder",
         list(sliceUrl("812", true)),
         {legacy + "/assets/slices/812/gltf-blender/812.glb"}},
        {"slice of a code that climbs",
         list(sliceUrl("../../x?", false)),
         {legacy + "/assets/slices/..%2F..%2Fx%3F/gltf/..%2F..%2Fx%3F.glb"}},
        {"slice of dots", list(sliceUrl("..", false)), {}},
        {"legacy model",
         {legacyModelUrl("models/original/x.kmz")},
         {legacy + "/assets/models/webgl-3/x.webglz"}},
        {"legacy model, first occurrences only",
         {legacyModelUrl("a/original/original.kmz.kmz")},
         {legacy + "/assets/a/webgl-3/original.webglz.kmz"}},
        {"legacy model without a path", {legacyModelUrl("")}, {legacy + "/assets/"}},
        {"product search", {productSearchUrl()}, {searchServiceUrl + "/products/ids"}},
        {"material search", {materialSearchUrl()}, {searchServiceUrl + "/materials/ids"}},
        {"legacy list",
         {legacyAssetListUrl("1,22")},
         {assetServiceUrl + "/assets/multiple_ids?ids=1,22"}},
        {"swap, mode 1",
         list(swapMaterialUrl(1, "1234")),
         {materialBaseUrl + "/gltf/2.0/1234.glb"}},
        {"swap, mode 4",
         list(swapMaterialUrl(4, "1234")),
         {media + "/cdb/materials/swappables/1234.glb"}},
        {"swap, mode 7 has no server", list(swapMaterialUrl(7, "1234")), {"1234.glb"}},
        {"swap of an id with a query",
         list(swapMaterialUrl(0, "a&b=c#d")),
         {materialBaseUrl + "/gltf/2.0/a%26b=c%23d.glb"}},
        {"swap of a lone dot", list(swapMaterialUrl(0, ".")), {}},
        {"material model", list(materialModelUrl("77")), {materialBaseUrl + "/gltf/2.0/77.glb"}},
        {"texture, full size",
         {materialTextureUrl("t.jpg", 1)},
         {thumbnailBaseUrl + "/cdb/textures/floor_and_wall/original/t.jpg"}},
        {"texture, thumbnail",
         {materialTextureUrl("t.jpg", 0)},
         {thumbnailBaseUrl + "/cdb/textures/floor_and_wall/thumbnails/t.jpg"}},
        {"cylindo, mode 1, no features",
         cylindo(1, "abcdefghi", {}),
         {gltfLowQualityBaseUrl + "/abcdefghi.glb", cylindoService("")}},
        {"cylindo, mode 3, features in key order",
         cylindo(3, "ab12", {{"K2", "V2"}, {"K1", "V1"}}),
         {gltf + "/glb/10/ab/ab12.K1_V1_K2_V2.glb",
          cylindoService("&feature=K1:V1&feature=K2:V2")}},
        {"cylindo, mode 0, one character",
         cylindo(0, "a", {}),
         {gltf + "/glb/10/a/a.glb", cylindoService("")}},
        {"cylindo, mode 2",
         cylindo(2, "m", {}),
         {gltfHighQualityBaseUrl + "/m.glb", cylindoService("")}},
        {"cylindo, mode 5",
         cylindo(5, "ab12", {}),
         {media + "/cdb/models/new/ab/ab12.glb", cylindoService("")}},
        {"cylindo, mode 6 has no base",
         cylindo(6, "ab12", {{"k", "v"}}),
         {".k_v.glb", cylindoService("&feature=k:v")}},
        {"cylindo, encoded features",
         cylindo(1, "m", {{"a b", "\xC3\xA9-_.!~*'()/"}}),
         {gltfLowQualityBaseUrl + "/m.a%20b_%c3%a9-_.!~*'()%2f.glb",
          cylindoService("&feature=a%20b:%c3%a9-_.!~*'()%2f")}},
        {"cylindo, meta without numbers and with a numeric code",
         cylindo(1, "m", {}, R"({"code":5})"),
         {gltfLowQualityBaseUrl + "/m.glb",
          cylindoContentUrl + "/api/v2/0/products//AR/.glb?polyModel=low&version=0"
                              "&materiallevelofdetail=8&.glb"}},
        {"intiaro", intiaro({{"intiaro_id", "9f"}}), {intiaroModelUrl + "/9f/lq?.glb"}},
        {"intiaro id that climbs",
         intiaro({{"intiaro_id", "../../x?"}}),
         {intiaroModelUrl + "/..%2F..%2Fx%3F/lq?.glb"}},
        {"intiaro id of dots fails", intiaro({{"intiaro_id", ".."}}), {""}},
        {"intiaro without its feature", intiaro({{"colour", "red"}}), {}},
    };
    // A mismatch does not stop the loop, and the row's text tells which case failed.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Blanks, brackets and bytes above ASCII pass unchanged. Separators, the percent sign and control
// characters become a percent sign with two uppercase hex digits, so byte 1 gives %01.
TEST(UrlRules, ProjectValuesAreEncodedOnlyWhereTheyWouldSteerTheRequest) {
    // The optional tells a refused value from an empty one: three dots give no value, the empty
    // string gives an empty string. Dots beside another character, as in .a., are kept.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Chair-12_b.v2 (x)", "Chair-12_b.v2 (x)"},
        {"a/b\\c?d#e%f&g,h", "a%2Fb%5Cc%3Fd%23e%25f%26g%2Ch"},
        {std::string("t\x01\n\x7f", 4), "t%01%0A%7F"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"", ""},
        {"...", std::nullopt},
        {".a.", ".a."},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(encodeProjectValue(value), expected);
}

}  // namespace
}  // namespace kv::engine
