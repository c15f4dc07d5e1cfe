/*
 * Builds model URLs for configurable products by joining strings alone; nothing is requested here.
 * The constructor reads the product's identity from its record, and the `urls` methods combine
 * that with the features chosen in a design. One product writes its options into a file name and a
 * service query in a single pass, while the other needs just one feature.
 */
#include "assets/MetaProduct.h"

#include "assets/Asset.h"
#include "assets/Endpoints.h"
#include "assets/UrlRules.h"

namespace kv::engine {
namespace {

// A mode outside the listed values falls out of the switch and gives an empty base. The two
// quality modes use no folder level.
std::string cylindoBase(int mode, const std::string& model) {
    const std::string_view folder = modelFolder(model);
    switch (static_cast<CdnMode>(mode)) {
    case CdnMode::Default:
    case CdnMode::Glb10: return gltfBaseUrl + "/glb/10/" + std::string(folder) + "/" + model;
    case CdnMode::LowQuality: return gltfLowQualityBaseUrl + "/" + model;
    case CdnMode::HighQuality: return gltfHighQualityBaseUrl + "/" + model;
    case CdnMode::Glb100:
    case CdnMode::GlbFb100:
        return mediaBaseUrl + "/cdb/models/new/" + std::string(folder) + "/" + model;
    }
    return {};
}

}  // namespace

// Works on bytes, not characters, so a UTF-8 "é" becomes "%c3%a9" and a space "%20".
std::string urlEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    constexpr std::string_view kUnreserved = "-_.!~*'()";
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // Without the cast a byte above 127 could be negative, and the shift below would index
        // outside `kHex`.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') ||
                           kUnreserved.find(c) != std::string_view::npos;
        if (plain) {
            result += c;
        } else {
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 15];
        }
    }
    return result;
}

CylindoProduct::CylindoProduct(const util::JsonValue& meta) {
    if (auto text = util::findString(meta, "code")) code = *text;
    if (auto text = util::findString(meta, "name")) name = *text;
    // A number in quotes fails `IsInt` and leaves the default 0.
    if (const util::JsonValue* value = util::findMember(meta, "customerId");
        value && value->IsInt())
        customerId = value->GetInt();
    if (const util::JsonValue* value = util::findMember(meta, "version"); value && value->IsInt())
        version = value->GetInt();
}

std::vector<std::string> CylindoProduct::urls(
    const Asset& asset, const std::map<std::string, std::string>& features) const {
    std::string file = cylindoBase(mode, asset.model);
    std::string service = cylindoContentUrl + "/api/v2/" + std::to_string(customerId) +
                          "/products/" + urlEncode(code) + "/AR/" + urlEncode(name) +
                          ".glb?polyModel=low&version=" + std::to_string(version) +
                          "&materiallevelofdetail=" + std::to_string(materialLevelOfDetail);
    // A dot precedes the first option and underscores the rest: model "m" with a=1 and b=2 ends as
    // "m.a_1_b_2.glb", and without features as "m.glb". The map iterates in key order, so equal
    // choices give equal names.
    bool first = true;
    for (const auto& [key, value] : features) {
        file += first ? "." : "_";
        file += urlEncode(key) + "_" + urlEncode(value);
        service += "&feature=" + urlEncode(key) + ":" + urlEncode(value);
        first = false;
    }
    file += ".glb";
    service += "&.glb";
    return {std::move(file), std::move(service)};
}

std::vector<std::string> IntiaroProduct::urls(
    const Asset&, const std::map<std::string, std::string>& features) const {
    const auto feature = features.find("intiaro_id");
    if (feature == features.end()) return {};
    const std::optional<std::string> id = encodeProjectValue(feature->second);
    return {id ? intiaroModelUrl + "/" + *id + "/lq?.glb" : std::string()};
}

}  // namespace kv::engine
