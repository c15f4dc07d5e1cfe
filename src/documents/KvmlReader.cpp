#include "documents/KvmlReader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "documents/DesignBudget.h"
#include "foundation/BoundingBox.h"
#include "foundation/Geometry.h"
#include "foundation/Units.h"

namespace kv::engine {

using kv::util::kCentimetresPerMetre;
using kv::util::kDegreesToRadians;
using kv::util::kFullTurn;
using kv::util::kPerCent;
using kv::util::Vec2;
using kv::util::Vec3;
using tinyxml2::XMLElement;

namespace {

/// How close to a wall's centre line an opening has to stand to belong to it, m.
constexpr float kOpeningOnWall = 0.001f;
using model::kWhite;

/// From an asset id to the catalogue segment of its picture path, for one design.
using AssetMap = std::map<std::string, std::string, std::less<>>;

// Element look-ups. A null parent has no children, so paths can be followed without tests.

const XMLElement* child(const XMLElement* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

template <class Visit>
void forEachChild(const XMLElement* parent, const char* name, Visit&& visit) {
    for (const XMLElement* element = child(parent, name); element;
         element = element->NextSiblingElement(name)) {
        visit(*element);
    }
}

const char* textOf(const XMLElement* parent, const char* name) {
    const XMLElement* element = child(parent, name);
    return element ? element->GetText() : nullptr;
}

std::string text(const XMLElement* parent, const char* name, std::string_view fallback) {
    const char* value = textOf(parent, name);
    return value ? std::string(value) : std::string(fallback);
}

int integer(const XMLElement* parent, const char* name, int fallback) {
    const XMLElement* element = child(parent, name);
    return element ? element->IntText(fallback) : fallback;
}

/// A finite number, or the default.
float number(const XMLElement* parent, const char* name, float fallback) {
    const XMLElement* element = child(parent, name);
    float value = fallback;
    if (!element || element->QueryFloatText(&value) != tinyxml2::XML_SUCCESS ||
        !std::isfinite(value)) {
        return fallback;
    }
    return value;
}

bool boolean(const XMLElement* parent, const char* name, bool fallback) {
    const XMLElement* element = child(parent, name);
    return element ? element->BoolText(fallback) : fallback;
}

float numberAttribute(const XMLElement& element, const char* name, float fallback) {
    float value = fallback;
    if (element.QueryFloatAttribute(name, &value) != tinyxml2::XML_SUCCESS ||
        !std::isfinite(value)) {
        return fallback;
    }
    return value;
}

/// Sets `field` when the attribute is there.
void readAttribute(const XMLElement* element, const char* name, std::string& field) {
    const char* value = element ? element->Attribute(name) : nullptr;
    if (value) field = value;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Numbers of point texts

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* skipDigits(const char* p) {
    while (isDigit(*p)) ++p;
    return p;
}

/// Reads one decimal number (sign, digits, fraction, exponent) after white space. Returns the end
/// of the number, or null when none starts there.
const char* readNumber(const char* p, float& value) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    const char* digits = p;
    p = skipDigits(p);
    bool any = p != digits;
    if (*p == '.') {
        const char* fraction = p + 1;
        const char* end = skipDigits(fraction);
        if (any || end != fraction) {
            any = true;
            p = end;
        }
    }
    if (!any) return nullptr;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (isDigit(*exponent)) p = skipDigits(exponent);
    }
    // What was scanned is what the C library reads, except that it would take "0x" as the start
    // of a hexadecimal number, where decimal reading ends after the "0".
    const bool hexadecimal = (*p == 'x' || *p == 'X') && p == digits + 1 && *digits == '0';
    const double number = hexadecimal ? 0.0 : std::strtod(start, nullptr);
    value = std::fabs(number) <= 3.4e38 ? static_cast<float>(number) : 0.0f;
    if (*start == '-') value = std::copysign(value, -1.0f);
    return p;
}

/// Up to three numbers apart by white space; components without one keep `fallback`'s.
Vec3 readTriple(const char* text, Vec3 fallback) {
    Vec3 result = fallback;
    for (int i = 0; text && i < 3; ++i) {
        float value = 0;
        text = readNumber(text, value);
        if (text) result[i] = value;
    }
    return result;
}

/// The number-triple rule on the text of a child.
Vec3 readNumberListXml(const XMLElement* parent, const char* name, Vec3 fallback) {
    return readTriple(textOf(parent, name), fallback);
}

Vec3 unitOrZero(const Vec3& v) {
    const float length = kv::util::length(v);
    return length > 0 && std::isfinite(length) ? v / length : Vec3();
}

Vec3 take(const std::vector<float>& list, size_t first) {
    return {list[first], list[first + 1], list[first + 2]};
}

// Design parts

/// Maps an asset id to the segment after "img_2ds/" of its two-dimensional picture, up to the
/// next "/".
AssetMap readAssetMap(const XMLElement* assets) {
    constexpr std::string_view kPrefix = "img_2ds/";  // the folder of two-dimensional pictures
    AssetMap map;
    forEachChild(assets, "asset", [&](const XMLElement& asset) {
        const char* id = asset.Attribute("id");
        const std::string url = text(&asset, "url2d", "");
        if (!id || url.compare(0, kPrefix.size(), kPrefix) != 0) return;
        const size_t slash = url.find('/', kPrefix.size());
        if (slash == kPrefix.size()) return;
        map[id] = url.substr(kPrefix.size(), slash == std::string::npos ? std::string::npos
                                                                        : slash - kPrefix.size());
    });
    return map;
}

void readWallDecorXml(model::WallDecor& decor, const XMLElement& line, const char* side) {
    const XMLElement* element = child(&line, side);
    if (!element) return;
    readAttribute(element, "refid", decor.assetId);
    readAttribute(element, "color", decor.color);
    const XMLElement* texture = child(element, "texture");
    if (!texture) return;
    decor.hasTexture = true;
    decor.tlx = numberAttribute(*texture, "tlx", 0) / kCentimetresPerMetre;
    decor.tly = numberAttribute(*texture, "tly", 0) / kCentimetresPerMetre;
    decor.brx = numberAttribute(*texture, "brx", 0) / kCentimetresPerMetre;
    decor.bry = numberAttribute(*texture, "bry", 0) / kCentimetresPerMetre;
    decor.src = "";
    readAttribute(texture, "src", decor.src);
    decor.fit = "free";
    readAttribute(texture, "fit", decor.fit);
}

/// A wall from a `line` of a wall type. The first point list holds both ends and, for a curve, its
/// control point; a second list holds the tops of both ends. A line with too few numbers for
/// these is no wall.
std::shared_ptr<model::Wall> readWall(const XMLElement& line) {
    // Numbers in a wall's list: both ends, then the control point of a curved wall.
    constexpr size_t kEnds = 6;
    constexpr size_t kCurve = 9;
    if (!endsWith(text(&line, "type", ""), "wall")) return nullptr;
    const auto lists = readPointListXml(text(&line, "points", ""));
    const std::vector<float>& base = lists.front();
    const bool hasTops = lists.size() > 1 && !lists[1].empty();
    if (base.size() < kEnds || (hasTops && lists[1].size() < kEnds)) return nullptr;

    auto wall = std::make_shared<model::Wall>();
    wall->a = take(base, 0);
    wall->b = take(base, 3);
    if (base.size() >= kCurve) {
        wall->curved = true;
        wall->c = take(base, 6);
    }
    if (hasTops) {
        wall->heightA = lists[1][2] - wall->a.z;
        wall->heightB = lists[1][5] - wall->b.z;
    }
    wall->thickness = number(&line, "thickness", wall->thickness);
    wall->balance = number(&line, "balance", wall->balance);
    readWallDecorXml(wall->left, line, "left");
    readWallDecorXml(wall->right, line, "right");
    wall->color = text(&line, "color", "");
    return wall;
}

/// An area and its name label. One whose outline has fewer than three readable points is dropped.
void readArea(const XMLElement& element, model::Design& design, DesignBudget& budget) {
    // Numbers in an outline point's list: the point and the next, then a curve's control point.
    constexpr size_t kPointAndNext = 6;
    constexpr size_t kCurve = 9;
    auto area = std::make_shared<model::Area>();
    area->type = text(&element, "type", "");
    std::vector<Vec2> plan;
    for (const std::vector<float>& list : readPointListXml(text(&element, "points", ""))) {
        if (list.size() < kPointAndNext) continue;
        model::PolyPoint& point = area->points.emplace_back();
        point.point = take(list, 0);
        point.next = take(list, 3);
        if (list.size() >= kCurve) {
            point.curved = true;
            point.control = take(list, 6);
        }
        plan.push_back(point.point.xy());
    }
    if (area->points.size() < 3 || !budget.takeArea()) return;

    area->name = text(&element, "name", "");
    area->color = text(&element, "color", kWhite);
    area->layer = integer(&element, "layer", 0);
    area->isCutout = boolean(&element, "isCutout", false);
    area->hideIn3D = boolean(&element, "hideIn3D", false);
    area->rotation = readNumberListXml(&element, "rotation", {}).z;
    area->thickness = number(&element, "thickness", 0);
    const XMLElement* ceiling = child(&element, "ceiling");
    area->ceilingColor = text(ceiling, "color", "");
    area->ceilingEnabled = boolean(ceiling, "enabled", true);
    readAttribute(child(ceiling, "asset"), "refid", area->ceilingAssetId);
    area->nameX = number(&element, "name-x", 0) / kCentimetresPerMetre;
    area->nameY = number(&element, "name-y", 0) / kCentimetresPerMetre;
    area->sx = number(&element, "sx", 100) / kPerCent;
    area->sy = number(&element, "sy", 100) / kPerCent;
    area->tx = number(&element, "tx", 0);
    area->ty = number(&element, "ty", 0);

    if (!area->name.empty()) {
        const Vec2 centre = kv::util::centroid(plan);
        auto label = std::make_shared<model::Label>();
        label->text = area->name;
        label->position = {centre.x + area->nameX, centre.y + area->nameY, 0};
        label->fromArea = true;
        design.labels.push_back(std::move(label));
    }
    readAttribute(child(&element, "asset"), "refid", area->assetId);
    design.areas.push_back(std::move(area));
}

/// Name and value attributes of the children `entry` of `list`; an entry without both is left out.
void readPairs(const XMLElement* list, const char* entry,
               std::map<std::string, std::string>& pairs) {
    forEachChild(list, entry, [&](const XMLElement& element) {
        const char* name = element.Attribute("name");
        const char* value = element.Attribute("value");
        if (name && value) pairs[name] = value;
    });
}

std::shared_ptr<model::Light> readLight(const XMLElement& element) {
    auto light = std::make_shared<model::Light>();
    light->on = boolean(&element, "on", false);
    light->color = kv::util::Color::parse(text(&element, "color", kWhite));
    if (light->color) light->color->a = 1;
    light->watt = number(&element, "watt", 60);
    return light;
}

/// What items and openings have in common.
void readObjectXml(const XMLElement& element, model::Object& object, const AssetMap& assets) {
    object.type = text(&element, "type", "");
    object.position = readNumberListXml(&element, "points", {});
    object.size = readNumberListXml(&element, "size", {});
    object.rotation = readNumberListXml(&element, "rotation", {});
    object.mirror = readNumberListXml(&element, "mirrored", {});
    const XMLElement* asset = child(&element, "asset");
    if (const char* reference = asset ? asset->Attribute("refid") : nullptr) {
        const auto found = assets.find(std::string_view(reference));
        object.assetId = found != assets.end() ? found->second : reference;
    }
    if (const XMLElement* light = child(&element, "light")) object.light = readLight(*light);
    readPairs(child(&element, "materials"), "material", object.materials);
    readPairs(child(&element, "features"), "feature", object.features);
    const XMLElement* configuration = child(&element, "configuration");
    const std::string id = text(configuration, "id", "");
    if (text(configuration, "type", "") == "intiaro" && !id.empty()) {
        object.features["intiaro_id"] = id;
    }
}

std::shared_ptr<model::Label> readTextLabel(const XMLElement& element) {
    auto label = std::make_shared<model::Label>();
    label->text = text(&element, "text", "");
    label->position = readNumberListXml(&element, "points", {});
    label->fontFamily = text(&element, "font-family", "Arial");
    label->fontSize = number(&element, "font-size", 12);
    label->fontColor = text(&element, "font-color", "#000000");
    label->align = text(&element, "align", "left");
    label->rotation = number(&element, "rotation", 0);
    label->bold = boolean(&element, "font-bold", false);
    label->italic = boolean(&element, "font-italic", false);
    return label;
}

/// The parameter of the point on the wall whose plan point lies within reach of `p`, or a value
/// outside 0..1 when there is none.
float placeOnWall(const model::Wall& wall, const Vec3& p) {
    const float s = wall.curved
                        ? kv::util::closestPointOnQuadraticBezier(wall.a, wall.b, wall.c, p.xy())
                        : kv::util::projectionParameter(wall.a, wall.b, p);
    if (!(s >= 0 && s <= 1)) return -1;
    const Vec3 q = wall.curved ? kv::util::quadraticBezier(wall.a, wall.b, wall.c, s)
                               : kv::util::lerp(wall.a, wall.b, s);
    return kv::util::length(q.xy() - p.xy()) < kOpeningOnWall ? s : -1;
}

/// The walls of a design by the cells of a plan grid that their reach covers, so that an opening
/// is tested against the walls near it only, and still in design order. A wall whose reach covers
/// too many cells, or lies too far out for the grid, is tested for every opening.
class WallIndex {
public:
    explicit WallIndex(const std::vector<std::shared_ptr<model::Wall>>& walls) {
        cell_ = cellSize(walls);
        for (size_t i = 0; i < walls.size(); ++i) insert(*walls[i], i);
    }

    /// The walls whose reach may hold `p`, in design order.
    std::vector<size_t> near(const Vec3& p) const {
        std::vector<size_t> found;
        const auto x = cellOf(p.x);
        const auto y = cellOf(p.y);
        const std::vector<size_t>* cell = nullptr;
        if (x && y) {
            const auto entry = cells_.find(key(*x, *y));
            if (entry != cells_.end()) cell = &entry->second;
        }
        if (!cell) return wide_;
        found.resize(cell->size() + wide_.size());
        std::merge(cell->begin(), cell->end(), wide_.begin(), wide_.end(), found.begin());
        return found;
    }

private:
    /// Cells beyond this index from the origin are not made.
    static constexpr double kFarthestCell = 1e9;
    /// A wall that would be listed in more cells is tested for every opening instead.
    static constexpr double kMostCellsOfAWall = 64;
    /// The smallest cell, in metres, so that a design of tiny walls still gets cells of use.
    static constexpr float kLeastCell = 0.05f;

    /// About the size of a typical wall's box, so that most walls cover a few cells.
    static float cellSize(const std::vector<std::shared_ptr<model::Wall>>& walls) {
        std::vector<float> sizes;
        sizes.reserve(walls.size());
        for (const auto& wall : walls) {
            const Vec3 size = reach(*wall).size();
            sizes.push_back(std::max(size.x, size.y));
        }
        if (sizes.empty()) return kLeastCell;
        std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
        const float median = sizes[sizes.size() / 2];
        return std::isfinite(median) ? std::max(median, kLeastCell) : kLeastCell;
    }

    /// The plan box within which a point can stand on the wall: a curve stays inside the box of
    /// its control points, grown by twice the distance allowed and the rounding of the test.
    static kv::util::BoundingBox reach(const model::Wall& wall) {
        kv::util::BoundingBox box;
        box.extend(wall.a);
        box.extend(wall.b);
        if (wall.curved) box.extend(wall.c);
        const float largest = std::max(
            {std::abs(box.min.x), std::abs(box.min.y), std::abs(box.max.x), std::abs(box.max.y)});
        const float margin = 2 * kOpeningOnWall + largest * 1e-5f;
        box.min = box.min - Vec3{margin, margin, 0};
        box.max = box.max + Vec3{margin, margin, 0};
        return box;
    }

    std::optional<int64_t> cellOf(float coordinate) const {
        const double cell = std::floor(static_cast<double>(coordinate) / cell_);
        if (!(std::abs(cell) <= kFarthestCell)) return {};
        return static_cast<int64_t>(cell);
    }

    static uint64_t key(int64_t x, int64_t y) {
        return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y);
    }

    void insert(const model::Wall& wall, size_t index) {
        const kv::util::BoundingBox box = reach(wall);
        const auto x0 = cellOf(box.min.x), x1 = cellOf(box.max.x);
        const auto y0 = cellOf(box.min.y), y1 = cellOf(box.max.y);
        if (!x0 || !x1 || !y0 || !y1 ||
            static_cast<double>(*x1 - *x0 + 1) * static_cast<double>(*y1 - *y0 + 1) >
                kMostCellsOfAWall) {
            wide_.push_back(index);
            return;
        }
        for (int64_t x = *x0; x <= *x1; ++x) {
            for (int64_t y = *y0; y <= *y1; ++y) cells_[key(x, y)].push_back(index);
        }
    }

    double cell_ = kLeastCell;
    std::unordered_map<uint64_t, std::vector<size_t>> cells_;
    std::vector<size_t> wide_;
};

/// Gives the opening to the first wall that it stands on; one on no wall is dropped.
void placeOpening(std::shared_ptr<model::Opening> opening, const WallIndex& index,
                  model::Design& design, DesignBudget& budget) {
    for (const size_t i : index.near(opening->position)) {
        const auto& wall = design.walls[i];
        const float s = placeOnWall(*wall, opening->position);
        if (s < 0) continue;
        if (!budget.takeOpening(wall->openings.size())) return;
        opening->t = s;
        wall->openings.push_back(opening);
        design.objects.push_back(std::move(opening));
        return;
    }
}

void readObject(const XMLElement& element, const AssetMap& assets, const WallIndex& walls,
                model::Design& design, DesignBudget& budget) {
    const std::string type = text(&element, "type", "");
    if (type == "opening" || type == "door" || type == "window") {
        auto opening = std::make_shared<model::Opening>();
        readObjectXml(element, *opening, assets);
        opening->frameColor = text(&element, "frameColor", kWhite);
        opening->doorColor = text(&element, "doorColor", kWhite);
        const XMLElement* threshold = child(&element, "threshold");
        opening->thresholdColor = text(threshold, "color", "");
        readAttribute(child(threshold, "asset"), "refid", opening->thresholdAssetId);
        placeOpening(std::move(opening), walls, design, budget);
    } else if (type == "text") {
        design.labels.push_back(readTextLabel(element));
    } else if (budget.takeItem()) {
        auto object = std::make_shared<model::Object>();
        readObjectXml(element, *object, assets);
        design.objects.push_back(std::move(object));
    }
}

std::shared_ptr<model::Sun> readSun(const XMLElement* settings) {
    if (!child(settings, "altitude") || !child(settings, "azimuth")) return nullptr;
    auto sun = std::make_shared<model::Sun>();
    sun->night = boolean(settings, "day", true) ? 0 : 1;
    sun->intensity = number(settings, "intensity", 50);
    const float altitude = number(settings, "altitude", 0) * kDegreesToRadians;
    float azimuth = number(settings, "azimuth", 0) * kDegreesToRadians;
    if (azimuth < 0) azimuth += kFullTurn;
    sun->direction = unitOrZero({std::sin(azimuth) * std::cos(altitude),
                                 std::cos(altitude) * std::cos(azimuth), std::sin(altitude)});
    return sun;
}

std::shared_ptr<model::Camera> readCamera(const XMLElement& element) {
    auto camera = std::make_shared<model::Camera>();
    camera->name = text(&element, "name", "unnamed");
    camera->id = integer(&element, "id", -1);
    camera->listOrder = integer(&element, "list-order", -1);
    camera->fov = number(&element, "fov", 50);
    camera->position = readNumberListXml(&element, "points", {});
    camera->direction = unitOrZero(readNumberListXml(&element, "direction", {}));
    camera->up = unitOrZero(readNumberListXml(&element, "u-vector", {0, 0, 1}));
    camera->typeName = text(&element, "type-name", "orbit");
    camera->ortho = boolean(&element, "ortho", false);
    camera->orthoHeight = number(&element, "ortho-height", 1000);

    const XMLElement* image = child(&element, "background-image");
    const std::string url = text(image, "url", "");
    auto sun = readSun(child(&element, "light-settings"));
    if (url.empty() && !sun) return camera;
    camera->environment = std::make_shared<model::Environment>();
    camera->environment->sun = std::move(sun);
    if (!url.empty()) {
        auto backplate = std::make_shared<model::Backplate>();
        backplate->url = url;
        backplate->type = text(image, "type-name", "plane") == "plane" ? 0 : 2;
        camera->environment->backplate = std::move(backplate);
    }
    return camera;
}

void readCamerasXml(const XMLElement* cameras, model::Design& design) {
    forEachChild(cameras, "camera",
                 [&](const XMLElement& camera) { design.cameras.append(readCamera(camera)); });
}

/// The cameras of a floor's `cameras` element (which may be absent), read once for all its designs.
std::shared_ptr<const model::CameraList::Cameras> readFloorCamerasXml(const XMLElement* cameras) {
    auto list = std::make_shared<model::CameraList::Cameras>();
    forEachChild(cameras, "camera",
                 [&](const XMLElement& camera) { list->push_back(readCamera(camera)); });
    return list;
}

/// A design, with the cameras of its floor ahead of its own.
std::shared_ptr<model::Design> readDesignXml(
    const XMLElement& element, std::shared_ptr<const model::CameraList::Cameras> floorCameras) {
    auto design = std::make_shared<model::Design>(
        integer(&element, "id", 0), text(&element, "name", ""),
        boolean(child(&element, "settings"), "showCeilings3D", true));
    const AssetMap assets = readAssetMap(child(&element, "assets"));
    DesignBudget budget;
    forEachChild(child(&element, "lines"), "line", [&](const XMLElement& line) {
        auto wall = readWall(line);
        if (wall && budget.takeWall()) design->walls.push_back(std::move(wall));
    });
    forEachChild(child(&element, "areas"), "area",
                 [&](const XMLElement& area) { readArea(area, *design, budget); });
    const WallIndex walls(design->walls);
    forEachChild(child(&element, "objects"), "object", [&](const XMLElement& object) {
        readObject(object, assets, walls, *design, budget);
    });
    budget.report(*design);
    if (floorCameras) design->cameras.shareFloorCameras(std::move(floorCameras), true);
    readCamerasXml(child(&element, "cameras"), *design);
    return design;
}

std::unique_ptr<Kvml> readKvmlDocument(const tinyxml2::XMLDocument& document) {
    // A design without its project has no floor height of its own: a common storey, m.
    constexpr float kStorey = 2.8f;
    if (const XMLElement* design = document.FirstChildElement("design")) {
        auto project = std::make_unique<Kvml>();
        Floor& floor = project->floors.emplace_back();
        floor.designs.push_back(readDesignXml(*design, nullptr));
        floor.name = floor.designs.front()->name;
        floor.height = kStorey;
        return project;
    }
    const XMLElement* root = document.FirstChildElement("project");
    const XMLElement* floors = child(root, "floors");
    if (!floors) return nullptr;

    auto project = std::make_unique<Kvml>();
    project->name = text(root, "name", "");
    forEachChild(floors, "floor", [&](const XMLElement& element) {
        Floor& floor = project->floors.emplace_back();
        floor.id = integer(&element, "id", 0);
        floor.name = text(&element, "name", "");
        floor.height = number(&element, "height", kStorey);
        const auto cameras = readFloorCamerasXml(child(&element, "cameras"));
        forEachChild(child(&element, "designs"), "design", [&](const XMLElement& design) {
            floor.designs.push_back(readDesignXml(design, cameras));
        });
    });
    return project;
}

}  // namespace

std::vector<std::vector<float>> readPointListXml(const std::string& text) {
    std::vector<std::vector<float>> lists(1);
    const char* p = text.c_str();
    float value = 0;
    while ((p = readNumber(p, value))) {
        lists.back().push_back(value);
        if (*p == ',') {
            lists.emplace_back();
            ++p;
        }
    }
    return lists;
}

std::unique_ptr<Kvml> projectFromXml(const std::string& text) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.c_str()) != tinyxml2::XML_SUCCESS) return nullptr;
    return readKvmlDocument(document);
}

std::unique_ptr<Kvml> projectFromXmlFile(const std::string& path) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return nullptr;
    return readKvmlDocument(document);
}

}  // namespace kv::engine
