/*
 * Feeds small pieces of markup to projectFromXml and readPointListXml and compares the model that
 * comes back with values worked out by hand. The tests after the point-list table get their design
 * from designOf, some with wallLine for the wall part, and then look at its walls, areas, objects,
 * labels or cameras. Where a size is asserted first, a list that is too short ends the test before
 * an element is indexed. Loops over cases stream their input into the failure message, which tells
 * which row broke. The defaults that the reader fills in are checked too, so a change to one of
 * them has to be made here as well.
 */
#include "documents/KvmlReader.h"

#include <cmath>

#include "support/Matchers.h"

namespace kv::engine {
namespace {

using kv::util::Vec3;
using test::IsNear;
using testing::ElementsAre;
using List = std::vector<float>;

/// The one design of a document that holds only `body` inside its `design`.
std::shared_ptr<model::Design> designOf(const std::string& body) {
    // A fatal assertion needs a function that returns void, so this check lets the code run on.
    // When parsing fails the test is already marked as failed, and the empty design returned below
    // gives the caller something to dereference.
    const auto project = projectFromXml("<design>" + body + "</design>");
    EXPECT_TRUE(project);
    return project ? project->firstDesign() : std::make_shared<model::Design>();
}

// Both strings go into the markup as they are, without trimming or escaping, so a test can pass a
// type such as "wall " with its trailing space.
std::string wallLine(const std::string& points, const std::string& type = "wall") {
    return "<lines><line><type>" + type + "</type><points>" + points + "</points></line></lines>";
}

// With a design as the root element there is no floor in the markup, so the reader supplies one.
// The design's name goes to that floor, but its id does not: the floor gets 0 while the design
// keeps 5.
TEST(KvmlProject, ALoneDesignBecomesAProjectOfOneFloor) {
    const auto project = projectFromXml(R"(<design><id>5</id><name>Plan</name>
        <cameras><camera><name>Own</name></camera></cameras></design>)");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->name, "");
    ASSERT_EQ(project->floors.size(), 1u);
    const Floor& floor = project->floors[0];
    EXPECT_EQ(floor.id, 0);
    EXPECT_EQ(floor.name, "Plan");
    EXPECT_FLOAT_EQ(floor.height, 2.8f);
    ASSERT_EQ(floor.designs.size(), 1u);
    EXPECT_EQ(floor.designs[0]->id, 5);
    // The supplied floor adds no cameras of its own, so the design's single camera stays the only
    // one.
    ASSERT_EQ(floor.designs[0]->cameras.size(), 1u);
    EXPECT_EQ(floor.designs[0]->cameras[0]->name, "Own");
}

TEST(KvmlProject, NoProjectWithoutFloorsOrForMarkupThatDoesNotParse) {
    // A null result covers three causes: a project without a floors element, a root element of
    // another kind, and markup that is broken, such as the unclosed floors element.
    for (const char* text : {"<project><name>x</name></project>", "<plan/>", "", "<project>",
                             "<project><floors></project>", "not markup"}) {
        EXPECT_FALSE(projectFromXml(text)) << text;
    }
    EXPECT_FALSE(projectFromXmlFile("/nonexistent/project.kvml"));
    // A floors element without content is a different case: the project exists and its floor list
    // is empty. Callers have to tell this from a null project.
    const auto empty = projectFromXml("<project><floors/></project>");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->floors.empty());
}

// The first design ends up with Stairs and then Bed, the second with Stairs alone although it has
// no cameras element. The bare second floor is kept as well and takes the default height.
TEST(KvmlProject, FloorsGiveEachDesignTheirCamerasAheadOfItsOwn) {
    const auto project = projectFromXml(R"(<project><name>Two storeys</name><floors>
        <floor><id>2</id><name>Upper</name><height>3</height>
          <cameras><camera><name>Stairs</name></camera></cameras>
          <designs>
            <design><id>1</id><cameras><camera><name>Bed</name></camera></cameras></design>
            <design><id>2</id></design>
          </designs>
        </floor>
        <floor/></floors></project>)");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->name, "Two storeys");
    ASSERT_EQ(project->floors.size(), 2u);
    EXPECT_EQ(project->floors[0].id, 2);
    EXPECT_EQ(project->floors[0].name, "Upper");
    EXPECT_EQ(project->floors[0].height, 3);
    EXPECT_FLOAT_EQ(project->floors[1].height, 2.8f);
    const auto& designs = project->floors[0].designs;
    ASSERT_EQ(designs.size(), 2u);
    ASSERT_EQ(designs[0]->cameras.size(), 2u);
    EXPECT_EQ(designs[0]->cameras[0]->name, "Stairs");
    EXPECT_EQ(designs[0]->cameras[1]->name, "Bed");
    ASSERT_EQ(designs[1]->cameras.size(), 1u);
    // Compares pointers, not contents: a change made to the camera through one design shows in the
    // other.
    EXPECT_EQ(designs[0]->cameras[0], designs[1]->cameras[0]);  // one record for the floor
    EXPECT_EQ(designs[1]->cameras[0]->name, "Stairs");
}

TEST(KvmlPoints, ACommaRightAfterANumberStartsANewList) {
    // Reading stops at the first thing that is neither a number nor a comma directly behind one.
    // In "1 2 3 ,4 5 6" the space parts the comma from the 3, so the second list is lost, and
    // "0x10 5" gives 0 and stops at the x. "1e 2" gives 1 and stops at the e, as an exponent needs
    // digits. Overflow does not stop it: "1e999 2" gives 0 and goes on to 2. A comma at the end
    // still opens a list, which stays empty.
    const std::pair<const char*, std::vector<List>> cases[] = {
        {"1 2 3,4 5 6", {{1, 2, 3}, {4, 5, 6}}},
        {"1 2 3 ,4 5 6", {{1, 2, 3}}},
        {"1 2 3, 4", {{1, 2, 3}, {4}}},
        {"1 2,", {{1, 2}, {}}},
        {"", {{}}},
        {"abc 1", {{}}},
        {" -1.5e2\t+.25\n3. 7x", {{-150, 0.25f, 3, 7}}},
        {"0x10 5", {{0}}},
        {"1e 2", {{1}}},
        {"1e999 2", {{0, 2}}},
    };
    for (const auto& [text, lists] : cases) {
        // Compares floats exactly. The expected numbers, such as -150 and 0.25, have exact float
        // forms; a value such as 0.1 would make the row depend on how the reader rounds.
        EXPECT_EQ(readPointListXml(text), lists) << text;
    }
}

TEST(KvmlWalls, PointListsGiveEndsCurveAndHeights) {
    // The first list holds the two ends as triples. In the second list the third number of each
    // triple sets the height at that end, here 2.5 and 3.
    auto design = designOf(wallLine("0 0 0 4 0 0,0 0 2.5 4 0 3"));
    ASSERT_EQ(design->walls.size(), 1u);
    const model::Wall& straight = *design->walls[0];
    EXPECT_THAT(straight.a, IsNear(Vec3(0, 0, 0)));
    EXPECT_THAT(straight.b, IsNear(Vec3(4, 0, 0)));
    EXPECT_FALSE(straight.curved);
    EXPECT_FLOAT_EQ(straight.heightA, 2.5f);
    EXPECT_FLOAT_EQ(straight.heightB, 3);
    EXPECT_FLOAT_EQ(straight.thickness, 0.15f);
    EXPECT_FLOAT_EQ(straight.balance, 0.5f);

    // Nine numbers in the first list make the wall curved. Without a second list both heights fall
    // back to 2.8, and the 0.5 in the z places of the points does not change them.
    design = designOf(wallLine("0 0 0.5 4 0 0.5 2 1 0.5"));
    ASSERT_EQ(design->walls.size(), 1u);
    EXPECT_TRUE(design->walls[0]->curved);
    EXPECT_THAT(design->walls[0]->c, IsNear(Vec3(2, 1, 0.5f)));
    EXPECT_FLOAT_EQ(design->walls[0]->heightA, 2.8f);
    EXPECT_FLOAT_EQ(design->walls[0]->heightB, 2.8f);
}

TEST(KvmlWalls, OnlyWallTypesWithEnoughNumbersAreRead) {
    // Six numbers are the least a wall needs, so five drop it. A trailing comma leaves an empty
    // second list, which is accepted, but a second list that has only three numbers drops the
    // whole wall. The type has to match exactly: "wall " with a space and "all" are both refused.
    const std::pair<std::string, size_t> cases[] = {
        {wallLine("0 0 0 4 0 0", "inner_wall"), 1},
        {wallLine("0 0 0 4 0 0,", "wall"), 1},
        {wallLine("0 0 0 4 0 0", "window"), 0},
        {wallLine("0 0 0 4 0 0", "wall "), 0},
        {wallLine("0 0 0 4 0 0", "all"), 0},
        {wallLine("0 0 0 4 0"), 0},
        {wallLine("0 0 0 4 0 0,0 0 2"), 0},
        {wallLine(""), 0},
        {"<lines><line><type>wall</type></line></lines>", 0},
    };
    for (const auto& [lines, count] : cases) {
        EXPECT_EQ(designOf(lines)->walls.size(), count) << lines;
    }
}

TEST(KvmlWalls, SidesReadTheirAttributesAndPicture) {
    const auto design = designOf(R"(<lines><line><type>wall</type><points>0 0 0 4 0 0</points>
        <thickness>0.3</thickness><balance>x</balance><color>#ABCDEF</color>
        <left refid="tiles"><texture tlx="10" tly="20" brx="110" bry="220" src="art.png"/></left>
        <right color="#010203"/></line></lines>)");
    ASSERT_EQ(design->walls.size(), 1u);
    const model::Wall& wall = *design->walls[0];
    EXPECT_FLOAT_EQ(wall.thickness, 0.3f);
    // The balance text "x" is no number, so the default is used and the wall is still read.
    EXPECT_FLOAT_EQ(wall.balance, 0.5f);
    EXPECT_EQ(wall.color, "#ABCDEF");
    EXPECT_EQ(wall.left.assetId, "tiles");
    EXPECT_EQ(wall.left.color, "");
    EXPECT_TRUE(wall.left.hasTexture);
    // Texture corners are given in hundredths: 10 becomes 0.1 and 220 becomes 2.2, so values above
    // 1 are not clamped.
    EXPECT_FLOAT_EQ(wall.left.tlx, 0.1f);
    EXPECT_FLOAT_EQ(wall.left.bry, 2.2f);
    EXPECT_EQ(wall.left.src, "art.png");
    // The texture element names no fit, and a side that has a texture then gets "free".
    EXPECT_EQ(wall.left.fit, "free");
    EXPECT_EQ(wall.right.color, "#010203");
    EXPECT_FALSE(wall.right.hasTexture);
    EXPECT_EQ(wall.right.fit, "");
}

// A point list of six numbers is a corner and the next corner; nine numbers add the control point
// of a curved edge. "Too small" has two lists and is dropped together with its label, which leaves
// two of the three areas.
TEST(KvmlAreas, NeedThreePointsAndLabelTheirName) {
    const auto design = designOf(R"(<areas>
        <area><name>Too small</name><points>0 0 0 1 0 0,1 0 0 0 0 0</points></area>
        <area><name>Room</name><name-x>50</name-x><sx>50</sx><tx>0.2</tx><ty>0.3</ty>
          <rotation>0 0 30</rotation><type>generated_area</type><layer>3</layer>
          <points>0 0 0 3 0 0,3 0 0 3 3 0,3 3 0 0 3 0,0 3 0 0 0 0</points>
          <ceiling><enabled>false</enabled><asset refid="beams"/></ceiling></area>
        <area><points>0 0 0 1 0 0,1 0 0 0 1 0,0 1 0 0 0 0 0.5 0.5 0,7</points>
          <isCutout>1</isCutout><hideIn3D>true</hideIn3D><thickness>0.1</thickness></area>
        </areas>)");
    ASSERT_EQ(design->areas.size(), 2u);
    const model::Area& room = *design->areas[0];
    EXPECT_EQ(room.name, "Room");
    EXPECT_EQ(room.type, "generated_area");
    EXPECT_EQ(room.color, "#FFFFFF");
    EXPECT_EQ(room.layer, 3);
    // The rotation is the third number of "0 0 30".
    EXPECT_EQ(room.rotation, 30);
    // The scale is given in percent, so 50 becomes 0.5 and a missing sy becomes 1. The offsets tx
    // and ty are taken without scaling.
    EXPECT_FLOAT_EQ(room.sx, 0.5f);
    EXPECT_FLOAT_EQ(room.sy, 1);
    EXPECT_FLOAT_EQ(room.tx, 0.2f);
    EXPECT_FLOAT_EQ(room.ty, 0.3f);
    // Switching the ceiling off does not discard its asset, which is still read.
    EXPECT_FALSE(room.ceilingEnabled);
    EXPECT_EQ(room.ceilingAssetId, "beams");
    ASSERT_EQ(room.points.size(), 4u);
    EXPECT_THAT(room.points[1].next, IsNear(Vec3(3, 3, 0)));

    const model::Area& cutout = *design->areas[1];
    // Flags accept both "1" and "true", as this line and the next show.
    EXPECT_TRUE(cutout.isCutout);
    EXPECT_TRUE(cutout.hideIn3D);
    EXPECT_FLOAT_EQ(cutout.thickness, 0.1f);
    ASSERT_EQ(cutout.points.size(), 3u);  // the list "7" is too short to be a point
    EXPECT_TRUE(cutout.points[2].curved);
    EXPECT_THAT(cutout.points[2].control, IsNear(Vec3(0.5f, 0.5f, 0)));

    // Two areas were read but just one has a name, and an area without a name gets no label.
    ASSERT_EQ(design->labels.size(), 1u);
    const model::Label& label = *design->labels[0];
    EXPECT_EQ(label.text, "Room");
    // The middle of the 3 by 3 room is (1.5, 1.5). The name-x of 50 counts in hundredths and moves
    // the label by 0.5, to x = 2.
    EXPECT_THAT(label.position, IsNear(Vec3(2, 1.5f, 0)));
    // Area labels use lower-case "arial" at size 10, unlike text objects, which default to "Arial"
    // at size 12.
    EXPECT_EQ(label.fontFamily, "arial");
    EXPECT_EQ(label.fontSize, 10);
    EXPECT_TRUE(label.fromArea);
}

TEST(KvmlObjects, OpeningsGoToTheFirstWallTheyStandOn) {
    // Walls are numbered from 0 in the order written here, and the table below refers to them by
    // that number, so a wall inserted in between shifts the expected values.
    const std::string walls =
        "<lines>"
        "<line><type>wall</type><points>0 0 0 4 0 0</points></line>"
        "<line><type>wall</type><points>0 0 0 0 4 0</points></line>"
        "<line><type>wall</type><points>4 0 0 0 4 0 4 4 0</points></line>"
        "<line><type>wall</type><points>-500 2 0 500 2 0</points></line>"  // long, crosses wall 4
        "<line><type>wall</type><points>10 1.9 0 10 2.1 0</points></line>"
        "<line><type>wall</type><points>1e12 0 0 1e12 10 0</points></line>"  // far out
        "</lines>";
    // Each row gives a point, the wall expected to hold it (-1 for none) and the position along
    // that wall from 0 to 1. A point at distance 0.0009 still counts and one at 0.001 does not. On
    // wall 3, x = 300 gives (300 + 500) / 1000 = 0.8; on wall 4, y = 2.05 gives 0.15 / 0.2 = 0.75.
    // The curve at 0.5 is a quarter of each end plus half the control point: (1 + 2 + 0, 0 + 2 +
    // 1) = (3, 3).
    const std::tuple<const char*, int, float> cases[] = {
        {"1 0.0009 1", 0, 0.25f},                      // close enough to the first wall
        {"1 0.001 1", -1, 0},                          // too far from every wall
        {"5 0 0", -1, 0},                              // beyond the first wall's end
        {"0 0 0", 0, 0},                               // on both ends: the first wall takes it
        {"0 2 0", 1, 0.5f},       {"3 3 0", 2, 0.5f},  // the top of the curve
        {"10 2 0", 3, 0.51f},                          // on walls 3 and 4: design order holds
        {"10 2.05 0", 4, 0.75f},  {"300 2 0", 3, 0.8f}, {"1e12 5 0", 5, 0.5f},
    };
    for (const auto& [point, wall, t] : cases) {
        // A new design is parsed for each row, so openings from earlier rows cannot add to the
        // count.
        const auto design = designOf(walls + "<objects><object><type>window</type><points>" +
                                     point + "</points></object></objects>");
        ASSERT_EQ(design->walls.size(), 6u);
        size_t holding = 0;
        for (size_t i = 0; i < design->walls.size(); ++i) {
            // Sums over the whole design, so an opening that also landed on a second wall would be
            // noticed.
            holding += design->walls[i]->openings.size();
            // The index is cast to int because comparing it unsigned would turn the -1 for no wall
            // into a huge number.
            if (static_cast<int>(i) == wall) {
                ASSERT_EQ(design->walls[i]->openings.size(), 1u) << point;
                EXPECT_NEAR(design->walls[i]->openings[0]->t, t, 1e-4f) << point;
            }
        }
        EXPECT_EQ(holding, wall < 0 ? 0u : 1u) << point;
        // An opening that finds no wall is dropped from the object list too; one that finds a wall
        // is in both lists.
        EXPECT_EQ(design->objects.size(), holding) << point;
    }
}

TEST(KvmlObjects, AssetReferencesGoThroughTheAssetMap) {
    // The id comes from the path segment after "img_2ds/", with or without a file name behind it.
    // Where that segment is empty, as for "c", or the folder differs, as for "d", the reference
    // itself is kept. Of two assets with the id "e" the later one wins, which gives "2".
    const auto design = designOf(R"(<assets>
        <asset id="a"><url2d>img_2ds/1234/chair.png</url2d></asset>
        <asset id="b"><url2d>img_2ds/1234</url2d></asset>
        <asset id="c"><url2d>img_2ds//chair.png</url2d></asset>
        <asset id="d"><url2d>img/1234/chair.png</url2d></asset>
        <asset><url2d>img_2ds/99</url2d></asset>
        <asset id="e"><url2d>img_2ds/1/x</url2d></asset>
        <asset id="e"><url2d>img_2ds/2/x</url2d></asset>
        <asset id=""><url2d>img_2ds/77</url2d></asset>
        </assets><objects>
        <object><asset refid="a"/></object><object><asset refid="b"/></object>
        <object><asset refid="c"/></object><object><asset refid="d"/></object>
        <object><asset refid="e"/></object><object><asset/></object><object/>
        <object><asset refid=""/></object></objects>)");
    std::vector<std::string> ids;
    for (const auto& object : design->objects) ids.push_back(object->assetId);
    // Only a reference that is there is looked up, even when the map has an entry without an id.
    EXPECT_THAT(ids, ElementsAre("1234", "1234", "c", "d", "2", "", "", "77"));
}

TEST(KvmlObjects, ItemsReadTheirTriplesLightAndMaps) {
    const auto design = designOf(R"(<objects><object><type>furniture</type>
        <points>1 2 3</points><size>0.5 0.6</size><rotation>0 0 45</rotation>
        <mirrored>1 0 1</mirrored>
        <light><on>true</on><color>#80FF0000</color></light>
        <materials><material name="seat" value="red"/><material name="seat" value="blue"/>
          <material name="nameless"/></materials>
        <features><feature name="intiaro_id" value="f"/></features>
        <configuration><type>intiaro</type><id>c-9</id></configuration></object>
        <object><light><color>nothing</color></light>
          <configuration><type>Intiaro</type><id>c-10</id></configuration></object>
        <object><configuration><type>intiaro</type><id></id></configuration></object>
        </objects>)");
    ASSERT_EQ(design->objects.size(), 3u);
    const model::Object& item = *design->objects[0];
    EXPECT_EQ(item.type, "furniture");
    EXPECT_EQ(item.index, -1);
    EXPECT_THAT(item.position, IsNear(Vec3(1, 2, 3)));
    EXPECT_THAT(item.size, IsNear(Vec3(0.5f, 0.6f, 0)));  // the missing height stays 0
    EXPECT_THAT(item.mirror, IsNear(Vec3(1, 0, 1)));
    ASSERT_TRUE(item.light && item.light->color);
    EXPECT_TRUE(item.light->on);
    EXPECT_EQ(item.light->watt, 60);
    // Eight digits are read with the alpha first: 80 is the alpha and FF0000 is red. The alpha is
    // not carried over, so the last component is 1 and not about 0.5.
    EXPECT_EQ(item.light->color->toVec4(), kv::util::Vec4(1, 0, 0, 1));
    // The later of two materials with the same name wins, and a material without a value leaves no
    // entry.
    EXPECT_EQ(item.materials, (std::map<std::string, std::string>{{"seat", "blue"}}));
    // The configuration's id replaces the value "f" that the features element gave for the same
    // key. The type is compared with regard to case, so the second object, spelled with a capital,
    // gets no feature.
    EXPECT_EQ(item.features, (std::map<std::string, std::string>{{"intiaro_id", "c-9"}}));

    ASSERT_TRUE(design->objects[1]->light);
    // A colour that cannot be read leaves the light in place without a colour, so users of a light
    // must check for one.
    EXPECT_FALSE(design->objects[1]->light->color);
    EXPECT_FALSE(design->objects[1]->light->on);
    EXPECT_TRUE(design->objects[1]->features.empty());
    EXPECT_TRUE(design->objects[2]->features.empty());
    EXPECT_FALSE(design->objects[2]->light);
}

TEST(KvmlObjects, OpeningsTakeTheirColoursAndThreshold) {
    // Both openings stand on the one wall, whose list keeps their order in the markup. The second
    // is at x = 3 on a wall of length 4, hence 0.75.
    const auto design = designOf(wallLine("0 0 0 4 0 0") + R"(<objects>
        <object><type>door</type><points>1 0 0</points><doorColor>#A0A0A0</doorColor>
          <threshold><color>#303030</color><asset refid="marble"/></threshold></object>
        <object><type>opening</type><points>3 0 0</points></object></objects>)");
    ASSERT_EQ(design->objects.size(), 2u);
    const auto& door = design->walls[0]->openings[0];
    EXPECT_EQ(door->doorColor, "#A0A0A0");
    EXPECT_EQ(door->frameColor, "#FFFFFF");
    EXPECT_EQ(door->thresholdColor, "#303030");
    // The reference has no entry in an asset map here, so it comes through unchanged.
    EXPECT_EQ(door->thresholdAssetId, "marble");
    EXPECT_EQ(design->walls[0]->openings[1]->doorColor, "#FFFFFF");
    EXPECT_FLOAT_EQ(design->walls[0]->openings[1]->t, 0.75f);
}

// Text objects move to the label list and leave the object list empty. The markup puts the objects
// before the areas, yet the area's label comes first, so the order of labels does not follow the
// markup.
TEST(KvmlObjects, TextObjectsBecomeLabelsAfterTheAreaLabels) {
    const auto design = designOf(R"(<objects>
        <object><type>text</type></object>
        <object><type>text</type><text>Kitchen</text><points>1 2 0.5</points>
          <font-family>Mono</font-family><font-size>20</font-size><font-color>#FF0000</font-color>
          <align>right</align><rotation>90</rotation><font-bold>false</font-bold>
          <font-italic>true</font-italic></object></objects>
        <areas><area><name>Room</name>
          <points>0 0 0 1 0 0,1 0 0 0 1 0,0 1 0 0 0 0</points></area></areas>)");
    EXPECT_TRUE(design->objects.empty());
    ASSERT_EQ(design->labels.size(), 3u);
    EXPECT_EQ(design->labels[0]->text, "Room");
    const model::Label& plain = *design->labels[1];
    EXPECT_EQ(plain.fontFamily, "Arial");
    EXPECT_EQ(plain.fontSize, 12);
    EXPECT_FALSE(plain.bold);
    const model::Label& kitchen = *design->labels[2];
    EXPECT_EQ(kitchen.text, "Kitchen");
    EXPECT_THAT(kitchen.position, IsNear(Vec3(1, 2, 0.5f)));
    EXPECT_EQ(kitchen.fontFamily, "Mono");
    EXPECT_EQ(kitchen.fontSize, 20);
    EXPECT_EQ(kitchen.fontColor, "#FF0000");
    EXPECT_EQ(kitchen.align, "right");
    // A lone number is taken as the angle here, without the triple used for areas.
    EXPECT_EQ(kitchen.rotation, 90);
    EXPECT_FALSE(kitchen.bold);
    EXPECT_TRUE(kitchen.italic);
    EXPECT_FALSE(kitchen.fromArea);
}

TEST(KvmlCameras, MissingElementsTakeTheMarkupsDefaults) {
    const auto design = designOf("<cameras><camera/></cameras>");
    ASSERT_EQ(design->cameras.size(), 1u);
    const model::Camera& camera = *design->cameras[0];
    EXPECT_EQ(camera.name, "unnamed");
    EXPECT_EQ(camera.id, -1);
    EXPECT_EQ(camera.listOrder, -1);
    EXPECT_EQ(camera.fov, 50);
    EXPECT_EQ(camera.orthoHeight, 1000);
    EXPECT_EQ(camera.typeName, "orbit");
    // The direction has no useful default and stays the zero vector, so code that normalises it
    // must allow for length 0.
    EXPECT_EQ(camera.direction, Vec3());
    EXPECT_EQ(camera.up, Vec3(0, 0, 1));
    EXPECT_FALSE(camera.environment);
}

// The first camera has a background without a url and light settings with just an altitude, and
// neither is enough for an environment.
TEST(KvmlCameras, EnvironmentNeedsAUrlOrAFullSun) {
    const auto design = designOf(R"(<cameras>
        <camera><direction>0 3 4</direction><u-vector>0 0 5</u-vector>
          <light-settings><altitude>30</altitude></light-settings>
          <background-image><type-name>sphere</type-name></background-image></camera>
        <camera><background-image><url>a.jpg</url><type-name>cube</type-name></background-image>
          </camera>
        <camera><background-image><url>b.jpg</url></background-image>
          <light-settings><day>false</day><altitude>0</altitude><azimuth>-90</azimuth>
          </light-settings></camera></cameras>)");
    ASSERT_EQ(design->cameras.size(), 3u);
    EXPECT_FALSE(design->cameras[0]->environment);
    // Directions are normalised: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    EXPECT_THAT(design->cameras[0]->direction, IsNear(Vec3(0, 0.6f, 0.8f)));
    EXPECT_THAT(design->cameras[0]->up, IsNear(Vec3(0, 0, 1)));

    const auto& second = design->cameras[1]->environment;
    ASSERT_TRUE(second && second->backplate);
    // The type name "cube" maps to 2; the third camera leaves the name out and gets 0.
    EXPECT_EQ(second->backplate->type, 2);
    EXPECT_FALSE(second->sun);

    const auto& third = design->cameras[2]->environment;
    ASSERT_TRUE(third && third->backplate && third->sun);
    EXPECT_EQ(third->backplate->type, 0);
    EXPECT_EQ(third->sun->night, 1);
    EXPECT_EQ(third->sun->intensity, 50);
    // At altitude 0 the sun lies on the horizon, and the azimuth of -90 degrees points it along
    // negative x. The comparison is approximate because sines and cosines leave tiny remainders.
    EXPECT_THAT(third->sun->direction, IsNear(Vec3(-1, 0, 0)));
}

}  // namespace
}  // namespace kv::engine
