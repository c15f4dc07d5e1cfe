/*
 * Turns the reply bytes of the query services into asset and material records, and a list of ids
 * into a request body. The parse functions cut the reply at its first zero byte, parse the rest as
 * JSON or XML, find the list of records and build one record per entry, in order. A reply without
 * that list gives an empty result. A missing optional member falls back to a default, while a
 * product hit that lacks a required one keeps only its id. Nothing is remembered between calls
 * except one constant empty object.
 */
#include "assets/Replies.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <tinyxml2.h>

#include <cstring>
#include <optional>
#include <string_view>

#include "assets/MetaProduct.h"
#include "assets/UrlRules.h"
#include "foundation/Color.h"
#include "foundation/Json.h"
#include "foundation/JsonText.h"

namespace kv::engine {
namespace {

using util::JsonValue;

/// The services' replies are text that ends at the first zero byte, if any.
std::string_view replyText(const std::vector<unsigned char>& reply) {
    // An empty vector may have a null data pointer, which must not reach strnlen. The returned
    // view points into the reply, so the reply has to outlive it. The bytes "{}", zero, "x" give a
    // view of two characters, and a reply without a zero byte is taken whole.
    if (reply.empty()) return {};
    const auto* data = reinterpret_cast<const char*>(reply.data());
    return {data, strnlen(data, reply.size())};
}

// Accepts only a JSON number that fits an int: 3 is found, while 3.5, "3" and a number beyond 32
// bits count as absent.
std::optional<int> findInteger(const JsonValue& object, std::string_view name) {
    const JsonValue* value = util::findMember(object, name);
    if (!value || !value->IsInt()) return {};
    return value->GetInt();
}

/// A corner of a box: an array that starts with three numbers.
std::optional<util::Vec3> findCorner(const JsonValue& object, std::string_view name) {
    // Elements after the third are ignored. A single element that is no number drops the whole
    // corner, so a half-filled one is never returned.
    const JsonValue* array = util::findArray(object, name);
    if (!array || array->Size() < 3) return {};
    util::Vec3 corner;
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        const std::optional<float> number = util::asFloat((*array)[i]);
        if (!number) return {};
        corner[static_cast<int>(i)] = *number;
    }
    return corner;
}

/// The records of a search reply: {"hits": {"hits": [...]}}.
const JsonValue* findHits(const JsonValue& root) {
    // The result points into the parsed document, which has to stay alive while the hits are read.
    const JsonValue* outer = util::findObject(root, "hits");
    return outer ? util::findArray(*outer, "hits") : nullptr;
}

// Made once, on first use, and kept until the program ends, so references to it stay valid. It
// lets the readers look up members without a null check: every lookup finds nothing and the
// defaults apply.
const JsonValue& emptyObject() {
    static const JsonValue empty(rapidjson::kObjectType);
    return empty;
}

const JsonValue& sourceOf(const JsonValue& hit) {
    const JsonValue* source = util::findObject(hit, "_source");
    return source ? *source : emptyObject();
}

std::string idOf(const JsonValue& hit) {
    return std::string(util::findString(hit, "_id").value_or(""));
}

// A member that is there but holds JSON null counts as absent.
bool isPresent(const JsonValue* value) {
    return value && !value->IsNull();
}

// Chooses the product class by `asset.metaType`, which the caller must have filled in before. An
// unknown type gives null even when "meta" is there, and a known type without "meta" gives null
// too.
std::shared_ptr<const IMetaProduct> readProduct(const Asset& asset, const JsonValue& source,
                                                int cdnMode) {
    const JsonValue* meta = util::findMember(source, "meta");
    if (!isPresent(meta)) return {};
    std::shared_ptr<IMetaProduct> product;
    if (asset.metaType == "cylindo") {
        product = std::make_shared<CylindoProduct>(*meta);
    } else if (asset.metaType == "intiaro") {
        product = std::make_shared<IntiaroProduct>();
    } else {
        return {};
    }
    product->mode = cdnMode;
    return product;
}

// Materials of the same name add to one list, and those without a name share the empty one. An
// empty "variations" array makes no entry, because the map is touched only per variant. A variant
// without an integer id is kept as 0, so ids {7, none, 9} become 7, 0, 9 and positions still match
// the reply.
void readVariations(const JsonValue& materials, Asset& asset) {
    for (const JsonValue& material : materials.GetArray()) {
        const JsonValue* variations = util::findArray(material, "variations");
        if (!variations) continue;
        const std::string name(util::findString(material, "name").value_or(""));
        for (const JsonValue& variant : variations->GetArray()) {
            asset.variations[name].push_back(findInteger(variant, "id").value_or(0));
        }
    }
}

// Wattage and colour keep the defaults of `Light` when the reply lacks them or the colour text
// does not parse. The alpha is set to 1 whatever the text says.
std::shared_ptr<const Light> readLight(const JsonValue& light) {
    auto result = std::make_shared<Light>();
    if (auto wattage = util::findFloat(light, "wattage")) result->wattage = *wattage;
    if (auto text = util::findString(light, "color")) {
        if (const auto color = util::Color::parse(std::string(*text))) {
            result->color = {color->r, color->g, color->b, 1};
        }
    }
    result->colorFixed = util::findBool(light, "color_fixed").value_or(false);
    result->wattageFixed = util::findBool(light, "wattage_fixed").value_or(false);
    return result;
}

// Entries that are not integers are left out and the rest close up: [3, "x", 5] gives 3, 5.
std::vector<int> readTags(const JsonValue& source) {
    std::vector<int> tags;
    if (const JsonValue* array = util::findArray(source, "tags")) {
        for (const JsonValue& tag : array->GetArray()) {
            if (tag.IsInt()) tags.push_back(tag.GetInt());
        }
    }
    return tags;
}

Asset readSearchHit(const JsonValue& hit, int cdnMode) {
    Asset asset;
    asset.id = idOf(hit);
    const JsonValue& source = sourceOf(hit);
    const auto model = util::findString(source, "model");
    const auto name = util::findString(source, "name");
    const auto bboxMin = findCorner(source, "bbox_min");
    const auto bboxMax = findCorner(source, "bbox_max");
    // An incomplete hit still yields a record, with its id alone and without the `valid` mark set
    // below, so the result keeps one record per hit.
    if (!model || !name || !bboxMin || !bboxMax) return asset;

    asset.valid = true;
    // Has to come before `readProduct`, which picks the product class by it.
    if (auto metaType = util::findString(source, "meta_type")) asset.metaType = *metaType;
    asset.product = readProduct(asset, source, cdnMode);
    const JsonValue* materials = util::findArray(source, "materials");
    if (materials) readVariations(*materials, asset);
    if (const JsonValue* light = util::findObject(source, "light")) asset.light = readLight(*light);
    asset.tags = readTags(source);
    asset.model = *model;
    asset.name = *name;
    asset.level = findInteger(source, "level").value_or(0);
    asset.surfaceHeight = util::findFloat(source, "surface_height").value_or(0);
    asset.isGlb = util::findBool(source, "is_glb").value_or(false);
    // An empty "materials" array counts as having none. Under the default CDN mode this decides
    // which server the model comes from.
    const bool hasMaterials = materials && !materials->Empty();
    // A mode that `searchModelUrl` does not know gives no model URL; the record then carries the
    // fallback URL only.
    if (auto url = searchModelUrl(cdnMode, asset.model, hasMaterials)) {
        asset.urls[kModelUrlKey] = std::move(*url);
    }
    asset.urls[kFallbackUrlKey] = searchFallbackUrl(asset.id);
    asset.bboxMin = *bboxMin;
    asset.bboxMax = *bboxMax;
    return asset;
}

Material readMaterialHit(const JsonValue& hit, int materialQuality, bool keepJson) {
    Material material;
    material.id = idOf(hit);
    // Looked up as a member of any type, because the kept JSON text shows whatever the service
    // sent, while the fields are read only from an object. With a "_source" of 5, the fields take
    // their defaults and the text is "5".
    const JsonValue* source = util::findMember(hit, "_source");
    const JsonValue& fields = source && source->IsObject() ? *source : emptyObject();
    const std::string_view texture = util::findString(fields, "texture").value_or("");
    // Without this test, a material that has no texture would get the address of the bare texture
    // folder.
    if (!texture.empty()) material.texture = materialTextureUrl(texture, materialQuality);
    material.width = util::findFloat(fields, "width").value_or(100);
    material.height = util::findFloat(fields, "height").value_or(100);
    if (auto text = util::findString(fields, "color")) {
        if (const auto color = util::Color::parse(std::string(*text)))
            material.color = color->toVec4();
    }
    material.name = util::findString(fields, "name").value_or("");
    material.className = util::findString(fields, "class_name").value_or("");
    if (keepJson) {
        material.json = source ? util::toCompactJson(*source, util::InvalidUtf8::Keep) : "null";
    }
    return material;
}

// Gives an empty text both for a missing child and for a child without text. The view points into
// the XML document and ends with it.
std::string_view textOfChild(const tinyxml2::XMLElement& parent, const char* name) {
    const tinyxml2::XMLElement* child = parent.FirstChildElement(name);
    const char* text = child ? child->GetText() : nullptr;
    return text ? text : "";
}

}  // namespace

std::string writeIdsJson(const std::vector<std::string>& ids) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("ids");
    writer.StartArray();
    for (const std::string& id : ids) {
        // The explicit length writes the whole id even if it holds a zero byte; the writer escapes
        // quotes and control characters. No ids at all give {"ids":[]}.
        writer.String(id.data(), static_cast<rapidjson::SizeType>(id.size()));
    }
    writer.EndArray();
    writer.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

std::vector<Asset> parseAssetSearchResponse(const std::vector<unsigned char>& reply, int cdnMode) {
    // Held in a local until the end, since the hits and the strings read from them point into it.
    const util::JsonDocument document = util::parseJson(replyText(reply));
    const JsonValue* hits = findHits(document);
    std::vector<Asset> assets;
    if (!hits) return assets;
    assets.reserve(hits->Size());
    for (const JsonValue& hit : hits->GetArray()) assets.push_back(readSearchHit(hit, cdnMode));
    return assets;
}

std::vector<Asset> parseLegacyAssetList(const std::vector<unsigned char>& reply) {
    const std::string_view text = replyText(reply);
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    std::vector<Asset> assets;
    // An empty reply is a parse error as well, and so ends here with no records.
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return assets;
    const tinyxml2::XMLElement* list = document.FirstChildElement("assets");
    if (!list) return assets;
    for (const auto* element = list->FirstChildElement("asset"); element;
         element = element->NextSiblingElement("asset")) {
        // Filled in place, so an element without an id or a name still gives a record, with those
        // texts empty. These records carry no model URL and are not marked valid here.
        Asset& asset = assets.emplace_back();
        const char* id = element->Attribute("id");
        asset.id = id ? id : "";
        asset.name = textOfChild(*element, "name");
        asset.urls[kFallbackUrlKey] = legacyModelUrl(textOfChild(*element, "url3"));
    }
    return assets;
}

std::vector<Material> parseMaterialSearchResponse(const std::vector<unsigned char>& reply,
                                                  int materialQuality, bool keepJson) {
    const util::JsonDocument document = util::parseJson(replyText(reply));
    const JsonValue* hits = findHits(document);
    std::vector<Material> materials;
    if (!hits) return materials;
    materials.reserve(hits->Size());
    for (const JsonValue& hit : hits->GetArray()) {
        materials.push_back(readMaterialHit(hit, materialQuality, keepJson));
    }
    return materials;
}

}  // namespace kv::engine
