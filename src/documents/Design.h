#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Assert.h"
#include "foundation/Color.h"
#include "foundation/Vec.h"

/// The design model: one drawing of a floor, as the project readers fill it.
///
/// Lengths are metres and angles degrees, in document axes: x and y lie in the floor plan and z
/// points up. Colours are the document's colour text (for example "#FFFFFF"), parsed by their
/// users; catalogue references are asset ids. The records are plain data without behaviour. A
/// reader fills them on its own thread before it hands them out; afterwards any number of threads
/// may read them, except while the design geometry is being built, which writes wall end points,
/// wall heights and opening placements.
namespace kv::engine::model {

using kv::util::Vec3;

/// The colour text that both readers give the doors, frames and lights (and the markup also the
/// areas) of a document that names none.
inline constexpr std::string_view kWhite = "#FFFFFF";

/// One side of a wall: its material and, optionally, a picture laid onto it.
struct WallDecor {
    std::string assetId;  ///< Catalogue material of the side.
    std::string color;
    bool hasTexture = false;  ///< The side carries wall art.
    // The picture's rectangle on the side, m.
    float tlx = 0;
    float tly = 0;
    float brx = 0;
    float bry = 0;
    std::string src;  ///< URL of the picture.
    /// "free", "tile-horizontally", "tile-vertically" or "tile-both"; empty without a picture.
    std::string fit;
};

/// The lamp of an item.
struct Light {
    bool on = false;
    float watt = 55;  ///< W.
    /// Null when the document's colour does not parse.
    std::shared_ptr<kv::util::Color> color;
};

/// A placed catalogue item, and the base of `Opening`.
///
/// An opening can be told apart by `std::dynamic_pointer_cast<Opening>` or by its `type`.
struct Object {
    Object() = default;
    Object(const Object&) = default;
    Object(Object&&) = default;
    Object& operator=(const Object&) = default;
    Object& operator=(Object&&) = default;
    virtual ~Object() = default;

    /// "furniture" or "structural" for items; "door", "window" or "opening" for openings.
    std::string type;
    /// Placement point, m. For an opening x and y stay 0 until the wall geometry places it; z is
    /// its elevation.
    Vec3 position;
    Vec3 size;               ///< Width, depth and height, m.
    Vec3 rotation;           ///< About the x, y and z axes, degrees.
    Vec3 mirror;             ///< The document's mirror values.
    std::string frameColor;  ///< For the frame parts of a door or window model.
    std::string doorColor;   ///< For the door leaf parts.
    /// From a material name of the item's model to its replacement.
    std::map<std::string, std::string> materials;
    /// Configuration features; "intiaro_id" names a product of the configurator.
    std::map<std::string, std::string> features;
    std::string assetId;           ///< Catalogue id; for an opening its catalogue code.
    int32_t index = -1;            ///< The object's number within its design; -1 when not numbered.
    std::shared_ptr<Light> light;  ///< Null for an item without a lamp.
};

/// A door, window or opening of a wall. It is held both by its wall and by the design's objects.
struct Opening : Object {
    float t =
        0.5f;  ///< Where the centre lies along the wall, as a fraction of the way from a to b.
    std::string thresholdAssetId;
    std::string thresholdColor;
};

/// A straight wall from a to b, or a quadratic Bezier curve through the control point c.
struct Wall {
    Vec3 a;  ///< First end; z is the base elevation there.
    Vec3 b;  ///< Second end, likewise.
    bool curved = false;
    Vec3 c;                ///< Control point of a curved wall.
    float heightA = 2.8f;  ///< Height at a, above a.z, m.
    float heightB = 2.8f;  ///< Height at b, above b.z, m.
    /// One face lies balance × thickness from the line a–b, the other (1 − balance) × thickness.
    float balance = 0.5f;
    float thickness = 0.15f;  ///< m.
    WallDecor left;
    WallDecor right;
    std::string color;  ///< The whole wall's colour as markup gives it; sides use their own.
    std::vector<std::shared_ptr<Opening>> openings;  ///< In document order.
};

/// A point of an area's outline and the edge that starts there.
struct PolyPoint {
    Vec3 point;
    Vec3 next;            ///< Far end of the edge.
    bool curved = false;  ///< The edge is a quadratic Bezier curve through `control`.
    Vec3 control;
};

/// A floor area ("generated_area") or a surface ("custom_area", raised when it has a thickness).
struct Area {
    std::string name;  ///< Room name, shown by a generated label.
    std::string type;
    std::vector<PolyPoint> points;  ///< The outline; the last point joins the first.
    std::string color;
    std::string assetId;
    std::string ceilingColor;
    std::string ceilingAssetId;
    bool ceilingEnabled = true;
    float rotation = 0;  ///< Of the floor texture, degrees.
    int32_t layer = 0;   ///< Drawing layer in the plan.
    bool isCutout = false;
    bool hideIn3D = false;
    float thickness = 0;  ///< Height of a raised surface, m.
    // Offset of the name label from the outline's centroid, m.
    float nameX = 0;
    float nameY = 0;
    // Texture scale and offset; the offset is as the document gives it, not scaled.
    float sx = 1;
    float sy = 1;
    float tx = 0;
    float ty = 0;
};

/// A text in the plan.
struct Label {
    Vec3 position;  ///< Anchor of the text, m.
    std::string text;
    std::string fontFamily = "arial";
    float fontSize = 10;
    std::string fontColor = "#000000";
    std::string align = "left";
    float rotation = 0;  ///< Degrees.
    bool bold = false;
    bool italic = false;
    bool fromArea = false;  ///< Generated for an area's name rather than read.
};

/// A background picture.
struct Backplate {
    std::string url;
    int32_t type = 0;  ///< 0 a flat picture, 2 a picture wrapped on a sphere.
};

struct Sun {
    int32_t night = 0;  ///< 0 for day light, 1 for night light.
    float intensity = 30;
    Vec3 direction;  ///< Unit vector towards the sun, document axes.
};

/// The background and sun of a view.
struct Environment {
    std::shared_ptr<Backplate> backplate;  ///< Null without a background picture.
    std::shared_ptr<Sun> sun;              ///< Null without light settings.
};

/// A saved camera.
struct Camera {
    std::string name;
    int32_t id = 0;
    int32_t listOrder = 0;  ///< Position in the application's list.
    float fov = 0;          ///< Field of view, degrees.
    bool ortho = false;
    float orthoHeight = 0;  ///< Height of the orthographic view.
    Vec3 position;          ///< Eye, m.
    Vec3 direction;         ///< Unit length, or zero when the document gives none.
    Vec3 up;                ///< Unit length, or zero when the document gives none.
    std::string typeName;   ///< Kind of camera controller.
    std::shared_ptr<Environment> environment;  ///< Null without background and sun.
};

/// The saved cameras of a design, in order: those that its floor gives each of its designs, ahead
/// of the design's own or after them, as the document's format has it. The floor's cameras are held
/// once and shared by its designs, so a floor of many designs and many cameras costs their sum, not
/// their product. Read like a vector.
class CameraList {
public:
    using Cameras = std::vector<std::shared_ptr<Camera>>;

    // Named as the standard containers name theirs, which generic code and matchers look for.
    class const_iterator {  // NOLINT(readability-identifier-naming)
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::shared_ptr<Camera>;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator(const CameraList* list, size_t index) : list_(list), index_(index) {}
        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

    private:
        const CameraList* list_;
        size_t index_;
    };
    using iterator = const_iterator;

    size_t size() const { return floorCount() + own_.size(); }
    bool empty() const { return size() == 0; }
    const std::shared_ptr<Camera>& operator[](size_t index) const {
        KV_ASSERT(index < size(), "a camera of the list");
        const size_t shared = floorCount();
        if (floorFirst_) return index < shared ? (*floor_)[index] : own_[index - shared];
        return index < own_.size() ? own_[index] : (*floor_)[index - own_.size()];
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    /// Appends one of the design's own cameras.
    void append(std::shared_ptr<Camera> camera) { own_.push_back(std::move(camera)); }
    /// Gives the design its floor's cameras, replacing any it was given before.
    void shareFloorCameras(std::shared_ptr<const Cameras> cameras, bool aheadOfOwn) {
        floor_ = std::move(cameras);
        floorFirst_ = aheadOfOwn;
    }

    /// The same camera objects in the same order.
    friend bool operator==(const CameraList& a, const CameraList& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }
    friend bool operator!=(const CameraList& a, const CameraList& b) { return !(a == b); }

private:
    size_t floorCount() const { return floor_ ? floor_->size() : 0; }

    Cameras own_;
    std::shared_ptr<const Cameras> floor_;
    bool floorFirst_ = true;
};

/// One drawing of a floor.
struct Design {
    Design() = default;
    Design(int32_t designId, std::string designName, bool ceilings)
        : id(designId), name(std::move(designName)), showCeilings3D(ceilings) {}

    int32_t id = 0;
    std::string name;
    bool showCeilings3D = true;                ///< Whether the viewer shows this design's ceilings.
    std::vector<std::shared_ptr<Wall>> walls;  ///< In document order.
    std::vector<std::shared_ptr<Area>> areas;  ///< Floor areas, then surfaces.
    /// Openings of all walls, then items. An opening is the object its wall holds.
    std::vector<std::shared_ptr<Object>> objects;
    CameraList cameras;
    /// One generated label per named area, in the order of `areas`, then the document's labels.
    std::vector<std::shared_ptr<Label>> labels;
};

}  // namespace kv::engine::model
