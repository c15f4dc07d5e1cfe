/*
 * Turns glTF JSON into a document of linked objects. parse checks the estimated size, has
 * everything read, then checks the node hierarchy and sets the mesh bounds. Reading goes kind by
 * kind into the id maps of `document`, and a reader turns a reference into a pointer by looking it
 * up in the map of a kind already filled. The version in the asset block is settled first, because
 * it decides whether a kind is a dictionary or an array.
 */
#include "models/gltf/GlTFParser.h"

#include "foundation/LogMessage.h"
#include "models/gltf/JsonRead.h"

namespace kv::gltf {
namespace {

using util::JsonValue;

/// Reads every object of one kind: the members of a glTF 1.0 dictionary under their names, or the
/// elements of a glTF 2.0 array under their positions.
template <class T, class Read>
void readAll(const JsonValue& root, const char* kind, int majorVersion, IdMap<T>& map, Read read) {
    // Elements of a glTF 2.0 array get the ids "0", "1" and so on, so references of both versions
    // look up strings. A kind stored in the other version's form counts as absent. A name that
    // occurs twice in a dictionary keeps its last object, since the assignment replaces the
    // pointer.
    if (majorVersion == 1) {
        const JsonValue* dictionary = util::findObject(root, kind);
        if (!dictionary) return;
        for (const auto& member : dictionary->GetObject()) {
            std::string id(member.name.GetString(), member.name.GetStringLength());
            map[id] = read(member.value, id);
        }
    } else {
        const JsonValue* array = util::findArray(root, kind);
        if (!array) return;
        for (unsigned i = 0; i < array->Size(); ++i) map[std::to_string(i)] = read((*array)[i], "");
    }
}

void readAsset(const JsonValue& root, GlTF& document) {
    if (const JsonValue* asset = util::findObject(root, "asset")) {
        json::set(*asset, "copyright", document.copyright);
        json::set(*asset, "generator", document.generator);
        if (const JsonValue* premultiplied = util::findMember(*asset, "premultipliedAlpha")) {
            document.premultipliedAlpha = premultiplied->IsTrue();
        }
        json::set(*asset, "version", document.version);
    }
    if (const JsonValue* used = util::findArray(root, "extensionsUsed")) {
        for (const JsonValue& name : used->GetArray()) {
            if (const auto text = util::asString(name)) document.extensionsUsed.emplace_back(*text);
        }
    }
}

}  // namespace

std::shared_ptr<GlTF> GlTFParser::parse(const std::string& json) {
    const util::JsonDocument root = util::parseJson(json);
    // Judged on the JSON alone, before any object of the new document exists. A failure here also
    // drops the document of an earlier call.
    if (!sizeFits(root)) {
        document.reset();
        return nullptr;
    }
    // A new object for each call: a document returned earlier stays as it was for its holders.
    document = std::make_shared<GlTF>();
    readDocument(root);
    // Takes no JSON and judges what readDocument has left in the members, so it has to come after
    // it.
    if (!hierarchyFits()) {
        document.reset();
        return nullptr;
    }
    setMeshBounds();
    return document;
}

// `document` must already point to an object, as it is dereferenced without a test; parse makes
// one first.
void GlTFParser::readDocument(const JsonValue& root) {
    // What an earlier reading left here would count against this one: an id still in the set would
    // look like a cycle.
    nodesInProgress_.clear();
    nodesTooDeep_ = false;
    GlTF& doc = *document;
    readAsset(root, doc);
    // "1.0" and "1.1" give 1; "2.0", "10.0" and a bare "1" give 2, and so does an absent version,
    // whose string stays too short for the test.
    majorVersion = doc.version.size() >= 2 && doc.version.compare(0, 2, "1.") == 0 ? 1 : 2;

    // Each kind before the kinds that refer to it.
    const int version = majorVersion;
    using Id = const std::string&;
    // resolve copies the pointer that the map holds at that moment. A view read before its buffer
    // would get an empty pointer and keep it, even after the buffer had taken its place in the
    // map.
    readAll(root, "buffers", version, doc.buffers, [this](auto& v, Id) { return readBuffer(v); });
    readAll(root, "bufferViews", version, doc.bufferViews,
            [this](auto& v, Id) { return readBufferView(v); });
    readAll(root, "accessors", version, doc.accessors,
            [this](auto& v, Id) { return readAccessor(v); });
    readAll(root, "images", version, doc.images, [this](auto& v, Id) { return readImage(v); });
    readAll(root, "samplers", version, doc.samplers, [](auto& v, Id) { return readSampler(v); });
    readAll(root, "textures", version, doc.textures,
            [this](auto& v, Id) { return readTexture(v); });
    readAll(root, "materials", version, doc.materials,
            [this](auto& v, Id id) { return readMaterial(v, id); });
    readAll(root, "meshes", version, doc.meshes, [this](auto& v, Id) { return readMesh(v); });
    if (version >= 2) readLights(root);
    // Fetched without asking for a type, as glTF 1.0 has a dictionary of nodes and glTF 2.0 an
    // array.
    if (const JsonValue* nodes = util::findMember(root, "nodes")) readNodes(*nodes);
    readScenes(root);

    util::LogMessage(util::LogLevel::Debug) << "Finished parsing glTF JSON";
}

void GlTFParser::readLights(const JsonValue& root) {
    const JsonValue* extensions = util::findObject(root, "extensions");
    const JsonValue* punctual =
        extensions ? util::findObject(*extensions, "KHR_lights_punctual") : nullptr;
    const JsonValue* lights = punctual ? util::findArray(*punctual, "lights") : nullptr;
    if (!lights) return;
    // Each element adds one entry, which keeps the light indices of the file equal to positions in
    // this vector.
    for (const JsonValue& light : lights->GetArray()) document->lights.push_back(readLight(light));
}

void GlTFParser::readScenes(const JsonValue& root) {
    GlTF& doc = *document;
    std::shared_ptr<Scene> firstScene;
    readAll(root, "scenes", majorVersion, doc.scenes,
            [this, &firstScene](const JsonValue& value, const std::string&) {
                auto scene = readScene(value);
                // First in the order of the file, which the sorted map does not keep: with glTF
                // 1.0 scenes "b" and then "a", this is "b".
                if (!firstScene) firstScene = scene;
                return scene;
            });
    if (const JsonValue* scene = util::findMember(root, "scene")) {
        // glTF 1.0 names its scenes; glTF 2.0 counts them.
        const auto sceneId =
            majorVersion == 1 && !scene->IsString() ? std::nullopt : json::id(*scene);
        // An id without a scene yields an empty pointer, and the first scene steps in below. With
        // two scenes, a "scene" of 7 adds an empty entry "7" to the map and selects scene 0. In
        // glTF 1.0 a number is passed over, with the same result.
        if (sceneId) doc.scene = json::resolve(doc.scenes, *sceneId);
    }
    if (!doc.scene) doc.scene = firstScene;
}

std::shared_ptr<Buffer> GlTFParser::readBuffer(const JsonValue& object) {
    auto buffer = std::make_shared<Buffer>();
    json::set(object, "uri", buffer->uri);
    if (const auto type = json::text(object, "type")) buffer->type = bufferTypeFromString(*type);
    json::set(object, "byteLength", buffer->byteLength);
    json::set(object, "name", buffer->name);
    return buffer;
}

std::shared_ptr<BufferView> GlTFParser::readBufferView(const JsonValue& object) {
    auto view = std::make_shared<BufferView>();
    // A view that names no buffer gets the one with id "0", the first buffer of a glTF 2.0 file.
    view->buffer = json::resolve(document->buffers, json::id(object, "buffer").value_or("0"));
    json::set(object, "byteOffset", view->byteOffset);
    json::set(object, "byteLength", view->byteLength);
    json::set(object, "target", view->target);
    json::set(object, "name", view->name);
    json::set(object, "byteStride", view->byteStride);
    return view;
}

std::shared_ptr<Accessor> GlTFParser::readAccessor(const JsonValue& object) {
    auto accessor = std::make_shared<Accessor>();
    accessor->bufferView =
        json::resolve(document->bufferViews, json::id(object, "bufferView").value_or("0"));
    json::set(object, "byteOffset", accessor->byteOffset);
    // The pointer is empty when the reference names no view. A stride on the view wins: if the
    // view says 24 and a glTF 1.0 accessor says 12, 24 stays.
    if (accessor->bufferView) accessor->byteStride = accessor->bufferView->byteStride;
    // glTF 1.0 keeps the stride of interleaved data on the accessor.
    if (majorVersion == 1 && accessor->byteStride == 0) {
        json::set(object, "byteStride", accessor->byteStride);
    }
    json::set(object, "componentType", accessor->componentType);
    json::set(object, "count", accessor->count);
    json::set(object, "normalized", accessor->normalized);
    accessor->type =
        static_cast<AccessorType>(accessorTypeFromString(json::text(object, "type").value_or("")));
    for (auto [name, target] : {std::pair{"max", &accessor->max}, {"min", &accessor->min}}) {
        const JsonValue* array = util::findArray(object, name);
        if (!array) continue;
        // Collected aside, so that a bad array leaves the bound empty instead of half filled: [0,
        // "x", 2] stops after one value, and 1 is not 3.
        std::vector<float> values;
        values.reserve(array->Size());
        for (const JsonValue& element : array->GetArray()) {
            const auto value = util::asFloat(element);
            if (!value) break;
            values.push_back(*value);
        }
        // An array with anything but numbers in it is no bound at all.
        if (values.size() == array->Size()) *target = std::move(values);
    }
    json::set(object, "name", accessor->name);
    return accessor;
}

std::shared_ptr<Image> GlTFParser::readImage(const JsonValue& object) {
    auto image = std::make_shared<Image>();
    json::set(object, "uri", image->uri);
    json::set(object, "name", image->name);
    json::set(object, "mimeType", image->mimeType);
    // No default id here, unlike for accessors: an image that has only a `uri` must keep an empty
    // view.
    if (const auto view = json::id(object, "bufferView")) {
        image->bufferView = json::resolve(document->bufferViews, *view);
    }
    const JsonValue* extensions = util::findObject(object, "extensions");
    // Read after the plain members, so the extension's MIME type and view replace theirs. Its view
    // has to be a string id; a number leaves the earlier view in place.
    if (const JsonValue* binary =
            extensions ? util::findObject(*extensions, "KHR_binary_glTF") : nullptr) {
        json::set(*binary, "mimeType", image->mimeType);
        if (const auto view = json::text(*binary, "bufferView")) {
            image->bufferView = json::resolve(document->bufferViews, *view);
        }
    }
    return image;
}

std::shared_ptr<Sampler> GlTFParser::readSampler(const JsonValue& object) {
    // Members that the file lacks keep the defaults of Sampler, the same ones that a texture
    // without a sampler has.
    auto sampler = std::make_shared<Sampler>();
    json::set(object, "magFilter", sampler->magFilter);
    json::set(object, "minFilter", sampler->minFilter);
    json::set(object, "wrapS", sampler->wrapS);
    json::set(object, "wrapT", sampler->wrapT);
    json::set(object, "name", sampler->name);
    return sampler;
}

std::shared_ptr<Texture> GlTFParser::readTexture(const JsonValue& object) {
    auto texture = std::make_shared<Texture>();
    json::set(object, "format", texture->format);
    json::set(object, "internalFormat", texture->internalFormat);
    // Looked up only when named: the look-up inserts, so a default id could add an empty entry to
    // the samplers. An empty pointer already means the defaults.
    if (const auto sampler = json::id(object, "sampler")) {
        texture->sampler = json::resolve(document->samplers, *sampler);
    }
    if (const auto source = json::id(object, "source")) {
        texture->source = json::resolve(document->images, *source);
    }
    json::set(object, "target", texture->target);
    json::set(object, "type", texture->type);
    json::set(object, "name", texture->name);
    return texture;
}

}  // namespace kv::gltf
