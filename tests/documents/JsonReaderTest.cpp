/*
 * Pins down what JSON text becomes in the model when it is read as a whole project, as one camera
 * or as one design. Project tests cover parse errors, floors and the cameras that a floor's
 * designs share; the others hand small fragments straight to cameraFromJson and designFromJson, so
 * that each default shows by itself. Lengths in the text are centimetres and arrive as metres.
 * Several lists mix entries of the wrong kind with good ones, to show that such an entry keeps its
 * place and takes the defaults.
 */
#include <cmath>

#include "documents/JsonProjectReader.h"
#include "support/Matchers.h"

namespace kv::engine {
namespace {

using kv::util::Vec3;
using test::IsNear;
using testing::ElementsAre;

TEST(JsonProject, TextThatDoesNotParseIsAnEmptyProjectAndSaysWhere) {
    // Offsets count from 0. The first text ends after 36 characters and the error stands at that
    // end; in the last, the brace after the comma is character 16. The name is dropped although it
    // was read before the error.
    const std::pair<const char*, size_t> cases[] = {
        {R"({"name": "Home", "floors": [{"id": 1)", 36},
        {R"({"name": "Home"} x)", 17},
        {"", 0},
        {R"({"name": "Home",})", 16},
    };
    for (const auto& [text, offset] : cases) {
        JsonError error;
        const auto project = projectFromJson(text, &error);
        ASSERT_TRUE(project);
        EXPECT_EQ(project->name, "") << text;
        EXPECT_TRUE(project->floors.empty()) << text;
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->offset, offset) << text;
        EXPECT_FALSE(error->message.empty());
    }
    // A good read has to clear an error left from an earlier one, so that callers can use the same
    // variable again.
    JsonError error = kv::util::ParseError{"stale", 3};
    EXPECT_EQ(projectFromJson(R"({"name": "Home"})", &error)->name, "Home");
    EXPECT_FALSE(error);
}

TEST(JsonProject, AFileThatCannotBeReadIsAnEmptyProject) {
    JsonError error;
    // With a project returned either way, the error is what tells an unreadable file from an empty
    // home.
    const auto project = projectFromJsonFile("/nonexistent/project.json", &error);
    EXPECT_TRUE(project->floors.empty());
    EXPECT_TRUE(error);
    EXPECT_EQ(designFromJsonFile("/nonexistent/design.json")->id, 0);
}

TEST(JsonProject, FloorHeightsAreCentimetres) {
    // A missing height comes out as 280 cm, and the text "250" is taken as a number. The 17 still
    // yields a floor, so floors keep the positions of their entries.
    const auto project = projectFromJson(
        R"({"floors": [{"id": 4, "name": "Attic"}, {"height": "250"}, {"height": 310}, 17]})");
    ASSERT_EQ(project->floors.size(), 4u);
    EXPECT_EQ(project->floors[0].id, 4);
    EXPECT_EQ(project->floors[0].name, "Attic");
    EXPECT_FLOAT_EQ(project->floors[0].height, 2.8f);
    EXPECT_FLOAT_EQ(project->floors[1].height, 2.5f);
    EXPECT_FLOAT_EQ(project->floors[2].height, 3.1f);
    EXPECT_FLOAT_EQ(project->floors[3].height, 2.8f);  // an entry that is no object
}

TEST(JsonProject, AFloorsCamerasAreSharedByItsDesignsWhereverTheyStand) {
    // In the first floor the designs stand before the cameras, so a reader cannot count on having
    // the cameras when it meets a design.
    const auto project = projectFromJson(R"({"floors": [
        {"designs": [{"id": 1}, {"id": 2}], "cameras": [{"name": "A"}, {"name": "B"}]},
        {"cameras": [{"name": "C"}]}]})");
    ASSERT_EQ(project->floors.size(), 2u);
    const auto& designs = project->floors[0].designs;
    ASSERT_EQ(designs.size(), 2u);
    ASSERT_EQ(designs[0]->cameras.size(), 2u);
    EXPECT_EQ(designs[0]->cameras[0]->name, "A");
    EXPECT_EQ(designs[0]->cameras, designs[1]->cameras);  // the same objects
    EXPECT_TRUE(project->floors[1].designs.empty());
}

TEST(JsonCamera, MissingMembersTakeTheFormatsDefaults) {
    const auto camera = cameraFromJson("{}");
    EXPECT_EQ(camera->name, "");
    EXPECT_EQ(camera->id, 0);
    EXPECT_EQ(camera->fov, 0);
    EXPECT_EQ(camera->listOrder, 0);
    // This is in metres: as a written 450 reads as 4.5, the default equals a written 1000.
    EXPECT_FLOAT_EQ(camera->orthoHeight, 10);
    EXPECT_EQ(camera->typeName, "orbital");
    EXPECT_FALSE(camera->ortho);
    EXPECT_FALSE(camera->environment);
    // No direction is given, and none is made up.
    EXPECT_EQ(camera->direction, Vec3());
    EXPECT_EQ(camera->up, Vec3());
}

TEST(JsonCamera, ReadsPositionInCentimetresAndNormalisesDirections) {
    const auto camera = cameraFromJson(R"({"name": "Hall", "id": 9, "fov": 55, "x": 100,
        "y": -250, "z": 160, "dx": 3, "dy": 4, "ux": 0, "uz": 2, "ortho": true,
        "ortho_height": 450, "type_name": "walk"})");
    EXPECT_EQ(camera->name, "Hall");
    EXPECT_EQ(camera->id, 9);
    EXPECT_EQ(camera->fov, 55);
    EXPECT_THAT(camera->position, IsNear(Vec3(1, -2.5f, 1.6f)));
    // (3, 4, 0) has the length 5, which gives (0.6, 0.8, 0); the missing dz counts as 0. The
    // position above is scaled but not normalised.
    EXPECT_THAT(camera->direction, IsNear(Vec3(0.6f, 0.8f, 0)));
    EXPECT_THAT(camera->up, IsNear(Vec3(0, 0, 1)));
    EXPECT_TRUE(camera->ortho);
    EXPECT_FLOAT_EQ(camera->orthoHeight, 4.5f);
    EXPECT_EQ(camera->typeName, "walk");
}

TEST(JsonCamera, ABackplateNeedsAUrlAndOnlyExactlySphereWrapsIt) {
    // The number is the type expected in the backplate: 2 for "sphere" in exactly this spelling, 0
    // for another name or none. A backplate is enough to create the environment, and it leaves the
    // sun unset.
    const std::pair<const char*, int> withUrl[] = {
        {R"({"url": "sky.jpg", "type_name": "sphere"})", 2},
        {R"({"url": "sky.jpg", "type_name": "Sphere"})", 0},
        {R"({"url": "sky.jpg"})", 0},
    };
    for (const auto& [image, type] : withUrl) {
        const auto camera = cameraFromJson(std::string(R"({"background_image": )") + image + "}");
        ASSERT_TRUE(camera->environment && camera->environment->backplate) << image;
        EXPECT_EQ(camera->environment->backplate->url, "sky.jpg");
        EXPECT_EQ(camera->environment->backplate->type, type) << image;
        EXPECT_FALSE(camera->environment->sun);
    }
    for (const char* image : {R"({"url": ""})", R"({"type_name": "sphere"})", R"("sky.jpg")"}) {
        const auto camera = cameraFromJson(std::string(R"({"background_image": )") + image + "}");
        EXPECT_FALSE(camera->environment) << image;
    }
}

TEST(JsonCamera, TheSunStandsWhereItsAltitudeAndAzimuthSay) {
    // The sine and cosine of 45 degrees are both 0.7071, so (0, half, half) stands for the
    // defaults, azimuth 0 and altitude 45. The cases fit x = cos(altitude) * sin(azimuth), y =
    // cos(altitude) * cos(azimuth), z = sin(altitude): azimuth 90 at altitude 0 gives (1, 0, 0),
    // and at altitude 90 the azimuth no longer matters.
    const float half = std::sqrt(0.5f);
    const std::tuple<const char*, int, float, Vec3> cases[] = {
        {"{}", 0, 50, {0, half, half}},
        {R"({"day": false, "intensity": 12})", 1, 12, {0, half, half}},
        {R"({"azimuth": 90, "altitude": 0})", 0, 50, {1, 0, 0}},
        {R"({"azimuth": -90, "altitude": 90})", 0, 50, {0, 0, 1}},
    };
    for (const auto& [settings, night, intensity, direction] : cases) {
        const auto camera = cameraFromJson(std::string(R"({"lightSettings": )") + settings + "}");
        ASSERT_TRUE(camera->environment && camera->environment->sun) << settings;
        EXPECT_FALSE(camera->environment->backplate);
        const model::Sun& sun = *camera->environment->sun;
        EXPECT_EQ(sun.night, night) << settings;
        EXPECT_EQ(sun.intensity, intensity) << settings;
        EXPECT_THAT(sun.direction, IsNear(direction)) << settings;
    }
    // An empty object above does make a sun with default values; a value of another kind makes no
    // environment at all.
    for (const char* settings : {R"("bright")", "[]", "null"}) {
        EXPECT_FALSE(
            cameraFromJson(std::string(R"({"lightSettings": )") + settings + "}")->environment)
            << settings;
    }
}

TEST(JsonDesign, AnEmptyObjectIsAnEmptyDesign) {
    const auto design = designFromJson("{}");
    EXPECT_EQ(design->id, 0);
    EXPECT_EQ(design->name, "");
    EXPECT_TRUE(design->showCeilings3D);
    EXPECT_TRUE(design->walls.empty() && design->areas.empty() && design->objects.empty() &&
                design->labels.empty() && design->cameras.empty());
}

TEST(JsonDesign, SettingsCountOnlyAsAnObject) {
    EXPECT_TRUE(designFromJson(R"({"settings": true})")->showCeilings3D);
    EXPECT_FALSE(designFromJson(R"({"settings": {"showCeilings3D": "false"}})")->showCeilings3D);
    EXPECT_FALSE(designFromJson(R"({"settings": {"showCeilings3D": 0}})")->showCeilings3D);
}

TEST(JsonDesign, WallsTakeTheFormatsOwnDefaults) {
    const auto design = designFromJson(R"({"walls": [
        {"a": {"x": 100, "y": 0}, "b": {"x": 400, "y": 0}},
        {"a": {"x": 0, "y": 0}, "az": {"z": 10, "h": 290}, "b": {"x": 0, "y": 300},
         "bz": {"z": 20, "h": 220}, "thickness": 12, "balance": 0.25,
         "c": {"x": 50, "y": 150}},
        {"a": 5, "az": [1], "c": "curve"}]})");
    ASSERT_EQ(design->walls.size(), 3u);
    const model::Wall& plain = *design->walls[0];
    EXPECT_THAT(plain.a, IsNear(Vec3(1, 0, 0)));
    EXPECT_THAT(plain.b, IsNear(Vec3(4, 0, 0)));
    EXPECT_EQ(plain.heightA, 0);
    EXPECT_EQ(plain.heightB, 0);
    EXPECT_EQ(plain.thickness, 0);
    EXPECT_EQ(plain.balance, 0);
    EXPECT_FALSE(plain.curved);

    const model::Wall& curved = *design->walls[1];
    EXPECT_NEAR(curved.a.z, 0.1f, 1e-6f);
    // In the text h is the level of the top, not the height: (290 - 10) / 100 = 2.8 at a, and (220
    // - 20) / 100 = 2.0 at b.
    EXPECT_NEAR(curved.heightA, 2.8f, 1e-6f);
    EXPECT_NEAR(curved.heightB, 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(curved.thickness, 0.12f);
    EXPECT_FLOAT_EQ(curved.balance, 0.25f);
    EXPECT_TRUE(curved.curved);
    // The text gives c no z, so it lies midway between the levels of the ends: (0.1 + 0.2) / 2 =
    // 0.15.
    EXPECT_THAT(curved.c, IsNear(Vec3(0.5f, 1.5f, 0.15f)));

    EXPECT_THAT(design->walls[2]->a, IsNear(Vec3()));
    EXPECT_FALSE(design->walls[2]->curved);
}

TEST(JsonDesign, OpeningsTurnWithTheirWall) {
    // Angles are in degrees, turning from +x towards +y, and follow the wall from a to b, so
    // swapping the ends turns an opening half a circle. A wall towards -x has to give -180: 180 is
    // the same direction, but the numbers are compared.
    const std::tuple<const char*, float> cases[] = {
        {R"("a": {"x": 0, "y": 0}, "b": {"x": 300, "y": 0})", 0},
        {R"("a": {"x": 0, "y": 0}, "b": {"x": 0, "y": 300})", 90},
        {R"("a": {"x": 300, "y": 0}, "b": {"x": 0, "y": 0})", -180},
        {R"("a": {"x": 0, "y": 300}, "b": {"x": 0, "y": 0})", -90},
        {R"("a": {"x": 0, "y": 0}, "b": {"x": 100, "y": 100})", 45},
        {R"("a": {"x": 50, "y": 50}, "b": {"x": 50, "y": 50})", 0},  // no direction at all
    };
    for (const auto& [ends, angle] : cases) {
        const auto design = designFromJson(std::string(R"({"walls": [{)") + ends +
                                           R"(, "thickness": 15, "openings": [{}]}]})");
        const model::Opening& opening = *design->walls[0]->openings[0];
        EXPECT_THAT(opening.rotation, IsNear(Vec3(0, 0, angle))) << ends;
    }
}

TEST(JsonDesign, OpeningsReadTheirMembersAndTheirWallsThickness) {
    const auto design = designFromJson(R"({"walls": [{"thickness": 24, "openings": [
        {},
        {"t": 0.3, "type": "window", "z": 90, "width": 120, "z_height": 140, "mirrored": [1],
         "assetId": "W1", "doorColor": "#111111", "threshold": {"color": "#222222",
         "asset": {"id": "T1"}}},
        {"mirrored": ["1", true], "threshold": "stone"}]}]})");
    const auto& openings = design->walls[0]->openings;
    ASSERT_EQ(openings.size(), 3u);
    EXPECT_EQ(openings[0]->t, 0);
    // Size y is the wall's thickness of 24 cm, even for an opening without members. Width goes to
    // x and z_height to z, as the window below shows.
    EXPECT_THAT(openings[0]->size, IsNear(Vec3(0, 0.24f, 0)));
    EXPECT_EQ(openings[0]->doorColor, "#FFFFFF");
    EXPECT_EQ(openings[0]->frameColor, "#FFFFFF");
    EXPECT_EQ(openings[0]->type, "");

    const model::Opening& window = *openings[1];
    EXPECT_FLOAT_EQ(window.t, 0.3f);
    EXPECT_EQ(window.type, "window");
    EXPECT_THAT(window.position, IsNear(Vec3(0, 0, 0.9f)));
    EXPECT_THAT(window.size, IsNear(Vec3(1.2f, 0.24f, 1.4f)));
    EXPECT_THAT(window.mirror, IsNear(Vec3(1, 0, 0)));
    EXPECT_EQ(window.assetId, "W1");
    EXPECT_EQ(window.doorColor, "#111111");
    EXPECT_EQ(window.thresholdColor, "#222222");
    EXPECT_EQ(window.thresholdAssetId, "T1");

    // In the list of mirrored axes the text "1" counts as 1, but true counts as 0. A threshold
    // that is a text is not taken as a colour.
    EXPECT_THAT(openings[2]->mirror, IsNear(Vec3(1, 0, 0)));
    EXPECT_EQ(openings[2]->thresholdColor, "");
}

TEST(JsonDesign, ItemsComeFirstInNumberingAndOpeningsFirstInOrder) {
    const auto design = designFromJson(R"({
        "walls": [{"openings": [{"type": "door"}]}, {"openings": [{}, {}]}],
        "items": [{"refid": "i1"}, 3, {"refid": "i3"}]})");
    // The three item entries take the numbers 0 to 2, so the three openings get 3 to 5, yet the
    // openings lead the list. Position in the list and index are therefore not the same.
    std::vector<int32_t> indices;
    for (const auto& object : design->objects) indices.push_back(object->index);
    EXPECT_THAT(indices, ElementsAre(3, 4, 5, 0, 1, 2));
    // The wall and the list hold the same object, so a change made through one is seen through the
    // other.
    EXPECT_EQ(design->objects[0], design->walls[0]->openings[0]);
    EXPECT_EQ(design->objects[3]->assetId, "i1");
    EXPECT_EQ(design->objects[4]->type, "furniture");  // an entry that is no object

    const auto withoutItems = designFromJson(R"({"walls": [{"openings": [{}, {}, {}]}]})");
    indices.clear();
    for (const auto& object : withoutItems->objects) indices.push_back(object->index);
    EXPECT_THAT(indices, ElementsAre(0, 1, 2));
}

TEST(JsonDesign, AreasThenSurfacesAndTheirNameLabels) {
    // The text lists labels, surfaces and areas in the reverse of the model's order, which shows
    // that the order comes from the reader.
    const auto design = designFromJson(R"({
        "labels": [{"text": "Note"}],
        "surfaces": [{"name": "Island", "thickness": 90,
                      "poly": [{"x": 0, "y": 0}, {"x": 100, "y": 0}, {"x": 100, "y": 100}],
                      "ceiling": {"color": "#123456"}}],
        "areas": [{"name": "", "poly": [{"x": 0, "y": 0}, {"x": 1, "y": 0}, {"x": 1, "y": 1}]},
                  {"name": "Hall", "name_x": 50, "name_y": 20, "sx": 50,
                   "poly": [{"x": 0, "y": 0}, {"x": 400, "y": 0}],
                   "ceiling": {"color": "#EEEEEE", "refid": "plaster", "enabled": false}}]})");
    ASSERT_EQ(design->areas.size(), 3u);
    const model::Area& hall = *design->areas[1];
    EXPECT_EQ(hall.type, "generated_area");
    EXPECT_EQ(hall.layer, 0);
    EXPECT_FLOAT_EQ(hall.sx, 0.5f);
    EXPECT_FLOAT_EQ(hall.sy, 1);
    EXPECT_EQ(hall.ceilingColor, "#EEEEEE");
    EXPECT_EQ(hall.ceilingAssetId, "plaster");
    EXPECT_FALSE(hall.ceilingEnabled);

    const model::Area& island = *design->areas[2];
    EXPECT_EQ(island.type, "custom_area");
    EXPECT_EQ(island.layer, 1);
    EXPECT_FLOAT_EQ(island.thickness, 0.9f);
    EXPECT_EQ(island.ceilingColor, "");  // surfaces have no ceiling
    EXPECT_TRUE(island.ceilingEnabled);

    // Three areas and one note give three labels, because the area with the empty name gets none.
    ASSERT_EQ(design->labels.size(), 3u);
    const model::Label& hallLabel = *design->labels[0];
    EXPECT_EQ(hallLabel.text, "Hall");
    // Fewer than three points have no centroid: the label stands at the offset alone.
    EXPECT_THAT(hallLabel.position, IsNear(Vec3(0.5f, 0.2f, 0)));
    EXPECT_TRUE(hallLabel.fromArea);
    // Labels made from areas have defaults of their own, "arial" and 10, where the document's
    // labels start from "Arial" and 12.
    EXPECT_EQ(hallLabel.fontFamily, "arial");
    EXPECT_EQ(hallLabel.fontSize, 10);
    EXPECT_EQ(design->labels[1]->text, "Island");
    // The centroid is ((0 + 1 + 1) / 3, (0 + 0 + 1) / 3). Without name_x and name_y nothing is
    // added to it.
    EXPECT_THAT(design->labels[1]->position, IsNear(Vec3(2.0f / 3, 1.0f / 3, 0)));
    EXPECT_EQ(design->labels[2]->text, "Note");
    EXPECT_FALSE(design->labels[2]->fromArea);
}

TEST(JsonDesign, DocumentLabelsHalveTheirFontSize) {
    const auto design = designFromJson(R"({"labels": [{},
        {"text": "Up", "x": 100, "y": 50, "fontSize": 30, "fontFamily": "Serif",
         "fontColor": "#FF0000", "align": "center", "rotation": 15, "bold": true,
         "italic": "True"}]})");
    ASSERT_EQ(design->labels.size(), 2u);
    const model::Label& plain = *design->labels[0];
    // This default is the value after halving: a written 24 would give the same 12, just as 30
    // gives 15 below.
    EXPECT_EQ(plain.fontSize, 12);
    EXPECT_EQ(plain.fontFamily, "Arial");
    EXPECT_EQ(plain.fontColor, "#000000");
    EXPECT_EQ(plain.align, "left");
    const model::Label& up = *design->labels[1];
    EXPECT_EQ(up.fontSize, 15);
    EXPECT_THAT(up.position, IsNear(Vec3(1, 0.5f, 0)));
    EXPECT_EQ(up.fontFamily, "Serif");
    EXPECT_EQ(up.align, "center");
    EXPECT_EQ(up.rotation, 15);
    EXPECT_TRUE(up.bold && up.italic);
}

TEST(JsonDesign, ItemsReadPlacementLightAndConfiguration) {
    const auto design = designFromJson(R"({"items": [
        {"type": "structural", "x": 100, "y": 200, "z": 30, "width": 80, "height": 60,
         "z_height": 90, "rotation_x": 5, "rotation_y": 10, "rotation": 45, "mirrored": [0, 1],
         "features": {"intiaro_id": "old", "size": 3, "size": "L"},
         "configuration": {"type": "intiaro", "id": "p-1"},
         "materials": {"leg": "steel", "seat": 4, "bad": null},
         "light": {}},
        {"light": {"on": 1, "color": "#12345", "watt": "75"},
         "configuration": {"type": "Intiaro", "id": "p-2"}},
        {"configuration": {"type": "intiaro", "id": 5}, "light": "on"}]})");
    ASSERT_EQ(design->objects.size(), 3u);
    const model::Object& chair = *design->objects[0];
    EXPECT_EQ(chair.type, "structural");
    EXPECT_THAT(chair.position, IsNear(Vec3(1, 2, 0.3f)));
    // The text's height is the extent along y, and the extent upwards comes from z_height.
    // Likewise the plain rotation is the turn about z.
    EXPECT_THAT(chair.size, IsNear(Vec3(0.8f, 0.6f, 0.9f)));
    EXPECT_THAT(chair.rotation, IsNear(Vec3(5, 10, 45)));
    EXPECT_THAT(chair.mirror, IsNear(Vec3(0, 1, 0)));
    // The id of the configuration replaces the one among the features, and of the two sizes the
    // later, "L", stands. The other items show when no id is taken over: the type differs in case,
    // or the id is a number.
    const std::map<std::string, std::string> features = {{"intiaro_id", "p-1"}, {"size", "L"}};
    EXPECT_EQ(chair.features, features);
    const std::map<std::string, std::string> materials = {
        {"leg", "steel"}, {"seat", "4"}, {"bad", ""}};
    EXPECT_EQ(chair.materials, materials);
    ASSERT_TRUE(chair.light);
    EXPECT_FALSE(chair.light->on);
    EXPECT_EQ(chair.light->watt, 60);
    ASSERT_TRUE(chair.light->color);
    EXPECT_EQ(chair.light->color->toVec4(), kv::util::Vec4(1, 1, 1, 1));

    const model::Object& lamp = *design->objects[1];
    EXPECT_EQ(lamp.type, "furniture");
    ASSERT_TRUE(lamp.light);
    EXPECT_TRUE(lamp.light->on);
    // Five digits make no colour, so it stays unset, while the light without a colour member came
    // out white.
    EXPECT_FALSE(lamp.light->color);
    EXPECT_EQ(lamp.light->watt, 75);
    EXPECT_TRUE(lamp.features.empty());

    EXPECT_TRUE(design->objects[2]->features.empty());
    EXPECT_FALSE(design->objects[2]->light);
}

}  // namespace
}  // namespace kv::engine
