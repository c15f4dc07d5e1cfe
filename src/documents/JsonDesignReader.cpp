/*
 * Turns one design's JSON object into a model::Design, converting centimetres to metres and
 * percentages to fractions. readDesign reads walls with their openings, floor areas, surfaces,
 * labels and then items, and appends what it reads as it goes, so this order is also the order of
 * the design's lists. One DesignBudget accompanies the whole read, and a wall, opening, area or
 * item it refuses leaves nothing in the design. Openings get their numbers last, once the item
 * entries are counted.
 */
#include "documents/JsonDesignReader.h"

#include <cmath>
#include <string_view>

#include "documents/DesignBudget.h"
#include "documents/JsonMembers.h"
#include "foundation/Geometry.h"
#include "foundation/Units.h"

namespace kv::engine {

using kv::util::findMember;
using kv::util::findObject;
using kv::util::JsonValue;
using kv::util::kCentimetresPerMetre;
using kv::util::kPerCent;
using kv::util::Vec2;
using kv::util::Vec3;

namespace {

using model::kWhite;

/// The turn of a wall's openings about z, in degrees: 0 along +x, 90 along +y. A wall without
/// length in the plan has no direction and gives 0.
float openingAngle(const model::Wall& wall) {
    const float dx = wall.b.x - wall.a.x;
    const float dy = wall.b.y - wall.a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The negated test also catches a NaN length. An infinite length is refused because its
    // reciprocal would be 0 and the direction lost.
    if (!(length > 0) || !std::isfinite(length)) return 0;
    const float k = 1 / length;
    // The angle is measured from -y here, and taking off 90 below brings +x to 0. Along +y,
    // atan2(0, -1) is 180 degrees and the result 90; along -y it is 0 and the result -90. Nothing
    // wraps the result, so it can reach down towards -270.
    const float theta = std::atan2(dx * k, -(dy * k));
    return static_cast<float>(static_cast<double>(theta * 180.0f) / kv::util::kPi - 90.0);
}

/// "mirrored": its first two elements as numbers or numeric texts, 0 for anything else.
Vec3 readMirror(const JsonValue& mirrored) {
    Vec3 mirror;
    if (mirrored.IsArray()) {
        const auto array = mirrored.GetArray();
        if (array.Size() > 0) mirror.x = valueToFloat(array[0], 0);
        if (array.Size() > 1) mirror.y = valueToFloat(array[1], 0);
    }
    return mirror;
}

/// The end point of a wall from its plan object ("a", "b") and its height object ("az", "bz");
/// `height` becomes the height of the top above that end's base.
Vec3 readWallEnd(const JsonValue& wall, const char* planName, const char* heightName,
                 float& height) {
    // Stands in for a missing plan or height object, so that the reads below need no null checks.
    static const JsonValue kNone;
    const JsonValue* plan = findObject(wall, planName);
    const JsonValue* elevation = findObject(wall, heightName);
    if (!plan) plan = &kNone;
    if (!elevation) elevation = &kNone;
    const Vec3 end =
        Vec3(readFloat(*plan, "x", 0), readFloat(*plan, "y", 0), readFloat(*elevation, "z", 0)) /
        kCentimetresPerMetre;
    // "h" is the level of the top, not the wall's own height, so the base is subtracted: z 20 and
    // h 300 give a base of 0.2 and a height of 2.8. Without a height object the result is 0, which
    // replaces the wall's initial 2.8.
    height = readFloat(*elevation, "h", 0) / kCentimetresPerMetre - end.z;
    return end;
}

// The wall's thickness must be read already, as it becomes the opening's depth. x and y stay 0; t
// alone says where along the wall the opening sits, 0 (at a) when the document omits it.
std::shared_ptr<model::Opening> readOpening(const JsonValue& object, const model::Wall& wall,
                                            float angle) {
    auto opening = std::make_shared<model::Opening>();
    opening->t = readFloat(object, "t", 0);
    opening->type = readString(object, "type", "");
    opening->position = {0, 0, readFloat(object, "z", 0) / kCentimetresPerMetre};
    opening->size = {readFloat(object, "width", 0) / kCentimetresPerMetre, wall.thickness,
                     readFloat(object, "z_height", 0) / kCentimetresPerMetre};
    opening->rotation = {0, 0, angle};
    if (const JsonValue* mirrored = findMember(object, "mirrored")) {
        opening->mirror = readMirror(*mirrored);
    }
    opening->doorColor = readString(object, "doorColor", kWhite);
    opening->frameColor = readString(object, "frameColor", kWhite);
    opening->assetId = readAssetId(object);
    if (const JsonValue* threshold = findObject(object, "threshold")) {
        opening->thresholdColor = readString(*threshold, "color", "");
        opening->thresholdAssetId = readAssetId(*threshold);
    }
    return opening;
}

// Ends and thickness are filled in before the openings, which take their angle and depth from
// them. A wall over the budget is dropped before its openings are looked at, so those count
// neither as taken in nor as passed over.
void readWall(const JsonValue& object, model::Design& design, DesignBudget& budget) {
    if (!budget.takeWall()) return;
    auto wall = std::make_shared<model::Wall>();
    wall->a = readWallEnd(object, "a", "az", wall->heightA);
    wall->b = readWallEnd(object, "b", "bz", wall->heightB);
    wall->thickness = readFloat(object, "thickness", 0) / kCentimetresPerMetre;
    wall->balance = readFloat(object, "balance", 0);
    if (const JsonValue* decor = findObject(object, "decor")) {
        if (const JsonValue* left = findObject(*decor, "left")) readWallDecor(*left, wall->left);
        if (const JsonValue* right = findObject(*decor, "right"))
            readWallDecor(*right, wall->right);
    }
    if (const JsonValue* control = findObject(object, "c")) {
        wall->curved = true;
        // Only x and y are read. z is set midway between the two bases, 0.2 for ends at 0 and 0.4,
        // so the curve's base rises evenly from a to b.
        wall->c = {readFloat(*control, "x", 0) / kCentimetresPerMetre,
                   readFloat(*control, "y", 0) / kCentimetresPerMetre,
                   kv::util::lerp(wall->a.z, wall->b.z, 0.5f)};
    }
    if (kv::util::findArray(object, "openings")) {
        // Taken from the straight line between a and b, even when the wall is curved, so its
        // openings all get the same turn.
        const float angle = openingAngle(*wall);
        forEachInArray(object, "openings", [&](const JsonValue& element) {
            // The list holds just the openings taken in so far, so its size is what the per-wall
            // limit needs.
            if (!budget.takeOpening(wall->openings.size())) return;
            auto opening = readOpening(element, *wall, angle);
            // Wall and design share this one object, so a placement written later through either
            // list shows in the other.
            wall->openings.push_back(opening);
            design.objects.push_back(std::move(opening));
        });
    }
    design.walls.push_back(std::move(wall));
}

/// The label that shows an area's name, at its outline's centroid moved by the name offset.
std::shared_ptr<model::Label> areaLabel(const model::Area& area) {
    std::vector<Vec2> plan;
    plan.reserve(area.points.size());
    // Only the points of the outline count towards the centroid; the control points of curved
    // edges do not shift the label.
    for (const model::PolyPoint& point : area.points) plan.push_back(point.point.xy());
    const Vec2 centre = kv::util::centroid(plan);
    auto label = std::make_shared<model::Label>();
    label->text = area.name;
    label->position = {centre.x + area.nameX, centre.y + area.nameY, 0};
    label->fromArea = true;
    return label;
}

enum class AreaKind { Floor, Surface };

// Floors and surfaces draw on the same budget of 1000. Cutout, hiding in 3D and thickness are read
// for surfaces only and the ceiling for floors only; the other kind keeps the struct's defaults.
void readArea(const JsonValue& object, AreaKind kind, model::Design& design, DesignBudget& budget) {
    if (!budget.takeArea()) return;
    const bool surface = kind == AreaKind::Surface;
    auto area = std::make_shared<model::Area>();
    area->type = surface ? "custom_area" : "generated_area";
    area->name = readString(object, "name", "");
    area->color = readString(object, "color", "");
    area->assetId = readAssetId(object);
    area->layer = readInt(object, "layer", surface ? 1 : 0);
    area->rotation = readFloat(object, "rotation", 0);
    if (surface) {
        area->isCutout = readBool(object, "isCutout", false);
        area->hideIn3D = readBool(object, "hideIn3D", false);
    }
    area->nameX = readFloat(object, "name_x", 0) / kCentimetresPerMetre;
    area->nameY = readFloat(object, "name_y", 0) / kCentimetresPerMetre;
    area->sx = readFloat(object, "sx", 100) / kPerCent;
    area->sy = readFloat(object, "sy", 100) / kPerCent;
    area->tx = readFloat(object, "tx", 0);
    area->ty = readFloat(object, "ty", 0);
    if (surface) area->thickness = readFloat(object, "thickness", 0) / kCentimetresPerMetre;
    readPoly(object, area->points);

    // The label needs the outline and the name offset read above. As areas are read before the
    // document's own labels, the generated ones come first in the design's list, in the order of
    // the areas.
    if (!area->name.empty()) design.labels.push_back(areaLabel(*area));
    if (const JsonValue* ceiling = surface ? nullptr : findObject(object, "ceiling")) {
        area->ceilingColor = readString(*ceiling, "color", "");
        area->ceilingAssetId = readAssetId(*ceiling);
        area->ceilingEnabled = readBool(*ceiling, "enabled", true);
    }
    design.areas.push_back(std::move(area));
}

// A label without a font size gets 12, half of the format's 24, and not the 10 that the struct
// starts with.
std::shared_ptr<model::Label> readLabel(const JsonValue& object) {
    auto label = std::make_shared<model::Label>();
    label->text = readString(object, "text", "");
    label->position = {readFloat(object, "x", 0) / kCentimetresPerMetre,
                       readFloat(object, "y", 0) / kCentimetresPerMetre, 0};
    label->fontFamily = readString(object, "fontFamily", "Arial");
    // The format's font sizes are twice those that are drawn.
    label->fontSize = readFloat(object, "fontSize", 24) * 0.5f;
    label->fontColor = readString(object, "fontColor", "#000000");
    label->align = readString(object, "align", "left");
    label->rotation = readFloat(object, "rotation", 0);
    label->bold = readBool(object, "bold", false);
    label->italic = readBool(object, "italic", false);
    return label;
}

/// Every member of `object`, its value as text.
void readTextMap(const JsonValue& object, std::map<std::string, std::string>& map) {
    for (const auto& member : object.GetObject()) {
        map[std::string(member.name.GetString(), member.name.GetStringLength())] =
            valueToString(member.value, "");
    }
}

/// A product of the configurator, named by a "configuration" of type "intiaro".
void readConfiguration(const JsonValue& configuration, model::Object& item) {
    const auto type = kv::util::findString(configuration, "type");
    const JsonValue* id = findMember(configuration, "id");
    // A missing type is an empty optional and does not match. An id given as a number is passed
    // over too.
    if (type == std::optional<std::string_view>("intiaro") && id && id->IsString()) {
        item.features["intiaro_id"] = id->GetString();
    }
}

std::shared_ptr<model::Light> readLight(const JsonValue& object) {
    auto light = std::make_shared<model::Light>();
    light->on = readBool(object, "on", false);
    light->color = kv::util::Color::parse(readString(object, "color", kWhite));
    light->watt = readFloat(object, "watt", 60);
    return light;
}

std::shared_ptr<model::Object> readItem(const JsonValue& object, int32_t index) {
    auto item = std::make_shared<model::Object>();
    item->index = index;
    item->type = readString(object, "type", "furniture");
    item->position = readPoint(object) / kCentimetresPerMetre;
    // "height" is the extent in the plan and becomes the depth; "z_height" is the vertical one.
    // Values of 80, 60 and 75 give 0.8, 0.6 and 0.75 m.
    item->size = Vec3(readFloat(object, "width", 0), readFloat(object, "height", 0),
                      readFloat(object, "z_height", 0)) /
                 kCentimetresPerMetre;
    item->rotation = {readFloat(object, "rotation_x", 0), readFloat(object, "rotation_y", 0),
                      readFloat(object, "rotation", 0)};
    if (const JsonValue* mirrored = findMember(object, "mirrored")) {
        item->mirror = readMirror(*mirrored);
    }
    if (const JsonValue* features = findObject(object, "features")) {
        readTextMap(*features, item->features);
    }
    if (const JsonValue* configuration = findObject(object, "configuration")) {
        // Runs after the features are read, so the id found here replaces an "intiaro_id" listed
        // among them.
        readConfiguration(*configuration, *item);
    }
    if (const JsonValue* materials = findObject(object, "materials")) {
        readTextMap(*materials, item->materials);
    }
    if (const JsonValue* light = findObject(object, "light")) item->light = readLight(*light);
    item->assetId = readAssetId(object);
    return item;
}

/// Openings follow the items in numbering, in the order of `objects`.
void numberOpenings(model::Design& design, int32_t itemCount) {
    int32_t next = itemCount;
    for (const auto& object : design.objects) {
        // Items already carry 0 or more, so -1 picks out the openings. After 3 item entries the
        // first two openings get 3 and 4.
        if (object->index == -1) object->index = next++;
    }
}

}  // namespace

std::unique_ptr<model::Design> readDesign(const JsonValue& object) {
    const JsonValue* settings = findObject(object, "settings");
    auto design = std::make_unique<model::Design>(
        readInt(object, "id", 0), readString(object, "name", ""),
        settings ? readBool(*settings, "showCeilings3D", true) : true);

    DesignBudget budget;
    forEachInArray(object, "walls",
                   [&](const JsonValue& wall) { readWall(wall, *design, budget); });
    forEachInArray(object, "areas", [&](const JsonValue& area) {
        readArea(area, AreaKind::Floor, *design, budget);
    });
    forEachInArray(object, "surfaces", [&](const JsonValue& area) {
        readArea(area, AreaKind::Surface, *design, budget);
    });
    forEachInArray(object, "labels",
                   [&](const JsonValue& label) { design->labels.push_back(readLabel(label)); });
    int32_t itemCount = 0;
    forEachInArray(object, "items", [&](const JsonValue& item) {
        // An item keeps the number of its entry, whether or not those before it were taken in.
        if (budget.takeItem()) design->objects.push_back(readItem(item, itemCount));
        ++itemCount;
    });
    // The count includes refused entries, which keeps the numbers unique: with 5002 entries and
    // 5000 taken in, the first opening gets 5002, above the number of any item.
    numberOpenings(*design, itemCount);
    budget.report(*design);
    return design;
}

}  // namespace kv::engine
