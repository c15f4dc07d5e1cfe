/*
 * Builds projects, designs and cameras from JSON text or from a file. Each entry point parses
 * first and hands the root to a reader, which copies what it needs into model objects. A project
 * is read from the top down: floors, then the cameras of each floor, then its designs, whose
 * contents are left to readDesign. Failed parsing is not a separate path: the readers run on the
 * resulting document all the same, and only the optional error tells the difference.
 */
#include "documents/JsonProjectReader.h"

#include <cmath>

#include "documents/JsonDesignReader.h"
#include "documents/JsonMembers.h"
#include "foundation/File.h"
#include "foundation/Units.h"

namespace kv::engine {

using kv::util::JsonValue;
using kv::util::kCentimetresPerMetre;
using kv::util::kDegreesToRadians;
using kv::util::Vec3;

namespace {

/// Unit length, or zero for a zero vector: the format defines no direction for it.
Vec3 unitOrZero(const Vec3& v) {
    const float length = kv::util::length(v);
    // The test for a finite length covers components so large that their length overflows; NaN
    // already fails the comparison with zero.
    return length > 0 && std::isfinite(length) ? v / length : Vec3();
}

// Null when the image object is missing or its url is empty, so a backplate that exists has a url.
std::shared_ptr<model::Backplate> readBackplate(const JsonValue& camera) {
    const JsonValue* image = kv::util::findObject(camera, "background_image");
    if (!image) return nullptr;
    std::string url = readString(*image, "url", "");
    if (url.empty()) return nullptr;
    auto backplate = std::make_shared<model::Backplate>();
    backplate->url = std::move(url);
    // A missing or unknown type name gives 0, like every name but "sphere".
    backplate->type = readString(*image, "type_name", "") == "sphere" ? 2 : 0;
    return backplate;
}

std::shared_ptr<model::Sun> readSun(const JsonValue& camera) {
    const JsonValue* light = kv::util::findObject(camera, "lightSettings");
    if (!light) return nullptr;
    auto sun = std::make_shared<model::Sun>();
    // The flag is inverted: "day" true, or missing, gives night 0.
    sun->night = readBool(*light, "day", true) ? 0 : 1;
    sun->intensity = readFloat(*light, "intensity", 50);
    const float azimuth = readFloat(*light, "azimuth", 0) * kDegreesToRadians;
    const float altitude = readFloat(*light, "altitude", 45) * kDegreesToRadians;
    // Azimuth turns from +y towards +x and altitude lifts towards +z. The defaults 0 and 45 give
    // about (0, 0.71, 0.71); azimuth 90 with altitude 0 gives (1, 0, 0).
    sun->direction = unitOrZero({std::sin(azimuth) * std::cos(altitude),
                                 std::cos(azimuth) * std::cos(altitude), std::sin(altitude)});
    return sun;
}

std::shared_ptr<model::Camera> readCamera(const JsonValue& object) {
    auto camera = std::make_shared<model::Camera>();
    camera->name = readString(object, "name", "");
    camera->id = readInt(object, "id", 0);
    camera->fov = readFloat(object, "fov", 0);
    camera->position =
        Vec3(readFloat(object, "x", 0), readFloat(object, "y", 0), readFloat(object, "z", 0)) /
        kCentimetresPerMetre;
    // Not divided by 100 like the position, since a common scale drops out when the vector is
    // brought to unit length.
    camera->direction = unitOrZero(
        {readFloat(object, "dx", 0), readFloat(object, "dy", 0), readFloat(object, "dz", 0)});
    camera->up = unitOrZero(
        {readFloat(object, "ux", 0), readFloat(object, "uy", 0), readFloat(object, "uz", 0)});
    camera->typeName = readString(object, "type_name", "orbital");
    camera->ortho = readBool(object, "ortho", false);
    // The default is in centimetres as well: 1000 gives 10 m.
    camera->orthoHeight = readFloat(object, "ortho_height", 1000) / kCentimetresPerMetre;

    auto backplate = readBackplate(object);
    auto sun = readSun(object);
    // An environment is made only when it has something to hold, so users must expect a null
    // environment, and a null backplate or sun inside one that exists.
    if (backplate || sun) {
        camera->environment = std::make_shared<model::Environment>();
        camera->environment->backplate = std::move(backplate);
        camera->environment->sun = std::move(sun);
    }
    return camera;
}

void readFloor(const JsonValue& object, Kvml& project) {
    // This reference stays valid because no other floor is added before the function returns;
    // growing the vector could move the floor.
    Floor& floor = project.floors.emplace_back();
    floor.id = readInt(object, "id", 0);
    floor.name = readString(object, "name", "");
    floor.height = readFloat(object, "height", 280) / kCentimetresPerMetre;

    // Cameras come first, wherever they stand in the text, and are shared by all designs.
    auto cameras = std::make_shared<model::CameraList::Cameras>();
    forEachInArray(object, "cameras",
                   [&](const JsonValue& camera) { cameras->push_back(readCamera(camera)); });
    forEachInArray(object, "designs", [&](const JsonValue& element) {
        std::shared_ptr<model::Design> design = readDesign(element);
        // Every design receives the same list, so a camera changed through one is changed for all.
        // A floor without cameras passes an empty list, not null.
        design->cameras.shareFloorCameras(cameras, false);
        floor.designs.push_back(std::move(design));
    });
}

std::unique_ptr<Kvml> readProject(const JsonValue& root) {
    auto project = std::make_unique<Kvml>();
    project->name = readString(root, "name", "");
    // Without a "floors" array the project is still returned, with no floors.
    forEachInArray(root, "floors", [&](const JsonValue& floor) { readFloor(floor, *project); });
    return project;
}

kv::util::JsonDocument parse(const std::string& text, JsonError* error) {
    // Clears what an earlier call may have left in the caller's variable, so that it is not taken
    // for a failure of this text.
    if (error) error->reset();
    return kv::util::parseJson(text, error);
}

kv::util::JsonDocument parseFile(const std::string& path, JsonError* error) {
    if (error) error->reset();
    std::optional<std::string> text = kv::util::readFile(path);
    if (!text) {
        // A file that cannot be read is reported like a parse error at position 0, and the empty
        // document then yields defaults. An empty file that can be read goes to the parser
        // instead.
        if (error) *error = kv::util::ParseError{"The file cannot be read", 0};
        return kv::util::JsonDocument();
    }
    return kv::util::parseJson(*text, error);
}

}  // namespace

std::unique_ptr<Kvml> projectFromJson(const std::string& text, JsonError* error) {
    // The parsed document is a temporary that lives until the reader returns, so the result must
    // not keep references into it.
    return readProject(parse(text, error));
}

std::unique_ptr<Kvml> projectFromJsonFile(const std::string& path, JsonError* error) {
    return readProject(parseFile(path, error));
}

std::unique_ptr<model::Design> designFromJson(const std::string& text, JsonError* error) {
    return readDesign(parse(text, error));
}

std::unique_ptr<model::Design> designFromJsonFile(const std::string& path, JsonError* error) {
    return readDesign(parseFile(path, error));
}

std::shared_ptr<model::Camera> cameraFromJson(const std::string& text, JsonError* error) {
    return readCamera(parse(text, error));
}

}  // namespace kv::engine
