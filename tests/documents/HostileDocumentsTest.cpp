// Documents that are cut short, mistyped or nested without end. Whatever they hold, reading them
// has to give a result without touching memory it should not; the sanitizer builds watch that.

#include <cmath>
#include <string>

#include "documents/DesignBudget.h"
#include "documents/JsonProjectReader.h"
#include "documents/KvmlReader.h"
#include "support/LogCapture.h"
#include "support/Matchers.h"
#include "support/SmallHome.h"
#include "support/SmallStack.h"

namespace kv::engine {
namespace {

/// Every number that the model holds is finite; a reader must not make any other.
void expectFinite(const Kvml& project) {
    for (const Floor& floor : project.floors) {
        EXPECT_TRUE(std::isfinite(floor.height));
        for (const auto& design : floor.designs) {
            for (const auto& wall : design->walls) {
                EXPECT_TRUE(isFinite(wall->a) && isFinite(wall->b) && isFinite(wall->c));
                EXPECT_TRUE(std::isfinite(wall->heightA) && std::isfinite(wall->heightB));
                for (const auto& opening : wall->openings) {
                    // An opening's position and size are covered by the loop over design->objects,
                    // because openings are listed there as well.
                    EXPECT_TRUE(std::isfinite(opening->t) && isFinite(opening->rotation));
                }
            }
            for (const auto& object : design->objects) {
                EXPECT_TRUE(isFinite(object->position) && isFinite(object->size));
            }
            for (const auto& area : design->areas) {
                for (const auto& point : area->points) EXPECT_TRUE(isFinite(point.point));
            }
            for (const auto& label : design->labels) EXPECT_TRUE(isFinite(label->position));
            for (const auto& camera : design->cameras) {
                EXPECT_TRUE(isFinite(camera->direction) && isFinite(camera->up));
            }
        }
    }
}

TEST(HostileDocuments, EveryCutShortHomeReadsCleanly) {
    const std::string json = test::smallHomeJson();
    // Every prefix is tried, from the empty text to one character short of the whole. This needs a
    // text that ends in its closing brace: with a newline after it, the longest prefix would
    // already parse and the check for an error would fail.
    for (size_t length = 0; length < json.size(); ++length) {
        JsonError error;
        const auto project = projectFromJson(json.substr(0, length), &error);
        // A parse error still yields a project, but an empty one: floors that stood complete
        // before the cut are dropped too.
        ASSERT_TRUE(project);
        EXPECT_TRUE(error) << length;
        EXPECT_TRUE(project->floors.empty()) << length;
    }
    const std::string kvml = test::smallHomeKvml();
    for (size_t length = 0; length < kvml.size(); ++length) {
        const auto project = projectFromXml(kvml.substr(0, length));
        if (project) expectFinite(*project);
    }
}

/// Puts `replacement` in place of each value of the home's text in turn, one at a time.
template <class Visit>
void forEachValueReplaced(const std::string& text, const std::string& replacement, Visit visit) {
    // Values start after a colon or inside an array; cut from there to the end of the value.
    bool inName = false;
    // For {"a":[1,2]} and a replacement R this visits {"a":R} from the colon and {"a":[R,2]} from
    // the bracket. Later plain elements of an array stay as they are; objects in it are reached
    // through the colons of their members.
    for (size_t start = 0; start < text.size(); ++start) {
        // The flag is set inside every quoted text, values as well as names, so a colon or bracket
        // there starts nothing. Backslashes are not looked at: the text must hold no escaped
        // quotes.
        if (text[start] == '"') inName = !inName;
        if (inName || (text[start] != ':' && text[start] != '[')) continue;
        size_t end = start + 1;
        int depth = 0;
        bool inString = false;
        for (; end < text.size(); ++end) {
            const char c = text[end];
            if (inString) {
                inString = c != '"';
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                // The value's own brackets are balanced, so a closing one met at depth 0 belongs
                // to the enclosing object or array. It stays in the tail, without which the new
                // text would not parse.
                if (depth-- == 0) break;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        visit(text.substr(0, start + 1) + replacement + text.substr(end));
    }
}

TEST(HostileDocuments, EveryJsonValueOfAnotherKindReadsCleanly) {
    const std::string home = test::smallHomeJson();
    // Each replacement is valid JSON, so it is the readers that have to cope. 1e308 fits a double
    // but not a float, -2147483649 is one below the smallest 32-bit integer, and -1e999 is quoted
    // to pass the parser as a text.
    for (const char* replacement : {"null", "true", "\"text\"", "\"-1e999\"", "1e308",
                                    "-2147483649", "[]", "{}", "[[[{}]]]", "\"\\u0000\""}) {
        forEachValueReplaced(home, replacement, [&](const std::string& text) {
            JsonError error;
            const auto project = projectFromJson(text, &error);
            // This returns from the lambda alone: a failed text skips the check below, and the
            // walk goes on with the next one.
            ASSERT_FALSE(error) << text;
            expectFinite(*project);
        });
    }
}

TEST(HostileDocuments, EveryKvmlTextAndAttributeOfAnotherKindReadsCleanly) {
    const std::string home = test::smallHomeKvml();
    for (const char* replacement :
         {"", "x", "1e999", "nan", "-", ",,,", "1,", "  0x1F  ", "&amp;", "99999999999999999999"}) {
        // The empty gap between two adjacent tags counts as text too, so content also turns up
        // between elements.
        for (size_t start = home.find('>'); start != std::string::npos;
             start = home.find('>', start + 1)) {
            const size_t end = home.find('<', start);
            // No tag follows the last one, and substr throws when its start is npos.
            if (end == std::string::npos) break;
            const auto project =
                projectFromXml(home.substr(0, start + 1) + replacement + home.substr(end));
            if (project) expectFinite(*project);
        }
        // Attribute values too.
        for (size_t start = home.find("=\""); start != std::string::npos;
             start = home.find("=\"", start + 1)) {
            const size_t end = home.find('"', start + 2);
            const auto project =
                projectFromXml(home.substr(0, start + 2) + replacement + home.substr(end));
            if (project) expectFinite(*project);
        }
    }
}

/// `count` copies of `element`.
std::string repeated(const std::string& element, size_t count) {
    std::string text;
    text.reserve(element.size() * count);
    for (size_t i = 0; i < count; ++i) text += element;
    return text;
}

TEST(HostileDocuments, AFloorsCamerasAreHeldOnceForAllItsDesigns) {
    // Each design lists every camera of its floor: copied into each, a short text of many cameras
    // and many designs asked for their product.
    constexpr size_t kCameras = 2000;
    constexpr size_t kDesigns = 2000;
    // The first {} is written out because the copies bring their own leading comma: 1 + 1999
    // entries. One camera list per design would make 4,000,000 entries out of some 12 kB of JSON.
    std::string json = R"({"floors": [{"cameras": [{})" + repeated(R"(,{})", kCameras - 1) +
                       R"(], "designs": [{})" + repeated(R"(,{})", kDesigns - 1) + "]}]}";
    const std::string kvml = "<project><floors><floor><cameras>" + repeated("<camera/>", kCameras) +
                             "</cameras><designs>" + repeated("<design/>", kDesigns) +
                             "</designs></floor></floors></project>";
    for (const auto& project : {projectFromJson(json), projectFromXml(kvml)}) {
        ASSERT_TRUE(project);
        ASSERT_EQ(project->floors.size(), 1u);
        const auto& designs = project->floors[0].designs;
        ASSERT_EQ(designs.size(), kDesigns);
        for (const auto& design : designs) {
            ASSERT_EQ(design->cameras.size(), kCameras);
            // The same list, not a copy of it.
            EXPECT_EQ(&design->cameras[kCameras - 1], &designs[0]->cameras[kCameras - 1]);
        }
    }
}

std::string nested(const std::string& open, const std::string& inner, const std::string& close,
                   size_t depth) {
    std::string text;
    text.reserve((open.size() + close.size()) * depth + inner.size());
    for (size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (size_t i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(HostileDocuments, DeepNestingFitsOnAnApplicationThreadsStack) {
    // A recursion with one call per level would need 10 MB at only 50 bytes a call, far more than
    // a small stack holds.
    constexpr size_t kDepth = 200000;
    const std::string arrays = nested("[", "", "]", kDepth);
    const std::string objects = nested("{\"a\":", "0", "}", kDepth);
    const std::string texts[] = {
        arrays,
        objects,
        R"({"floors": )" + arrays + "}",
        R"({"floors": [{"designs": [{"items": [{"features": )" + objects + "}]}]}]}",
        R"({"walls": [{"openings": )" + arrays + "}]}",
    };
    test::runOnSmallStack([&] {
        for (const std::string& text : texts) {
            JsonError error;
            const auto project = projectFromJson(text, &error);
            // Depth alone is no error for the JSON parser. The message is cut to 60 characters
            // because the nested objects alone run to 200,000 * 6 + 1 = 1,200,001.
            EXPECT_FALSE(error) << text.substr(0, 60);
            // These calls only have to return. Their results are torn down here as well, still on
            // the small stack.
            designFromJson(text);
            cameraFromJson(text);
        }
        // The markup parser refuses depth beyond its limit by itself.
        EXPECT_FALSE(projectFromXml("<project><floors>" +
                                    nested("<floor>", "", "</floor>", kDepth) +
                                    "</floors></project>"));
    });
}

/// `count` copies of `entry`, separated by commas.
std::string listOf(const std::string& entry, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += (i > 0 ? "," : "") + entry;
    return text;
}

TEST(HostileDocuments, ADesignIsTakenInUpToItsBudgets) {
    // Past every budget: the first wall has three openings too many, the walls after it together
    // one wall's worth too many, and there is one more item, area and wall than taken in.
    const std::string wall = R"({"a": {"x": 0, "y": 0}, "b": {"x": 400, "y": 0}, "thickness": 20)";
    const std::string opening = R"({"t": 0.5, "type": "window", "width": 10, "z_height": 10})";
    const std::string fullWall =
        wall + R"(, "openings": [)" + listOf(opening, kMaxOpeningsPerWall) + "]}";
    // If 12 openings were allowed in all and 4 per wall, this would be 3: walls 0 to 2 use up the
    // 12, and wall 3, the last fullWall entry, gets none. The total has to be a multiple of the
    // share per wall, or wall 3 would take the remainder.
    const size_t fullWalls = kMaxOpenings / kMaxOpeningsPerWall;
    const std::string area = R"({"poly": [{"x": 0, "y": 0}, {"x": 1, "y": 0}, {"x": 0, "y": 1}]})";
    const std::string json =
        R"({"walls": [)" + wall + R"(, "openings": [)" + listOf(opening, kMaxOpeningsPerWall + 3) +
        "]}," + listOf(fullWall, fullWalls) + "," + listOf(wall + "}", kMaxWalls - fullWalls) +
        R"(], "areas": [)" + listOf(area, kMaxAreas + 1) + R"(], "items": [)" +
        listOf(R"({"type": "furniture"})", kMaxItems + 1) + "]}";
    test::LogCapture log(util::LogLevel::Warning);
    const auto design = designFromJson(json);
    ASSERT_EQ(design->walls.size(), kMaxWalls);
    EXPECT_EQ(design->walls[0]->openings.size(), kMaxOpeningsPerWall);
    // The three openings passed over on the first wall must not count against the total, or this
    // wall would come out short.
    EXPECT_EQ(design->walls[fullWalls - 1]->openings.size(), kMaxOpeningsPerWall);
    EXPECT_TRUE(design->walls[fullWalls]->openings.empty());
    EXPECT_EQ(design->areas.size(), kMaxAreas);
    ASSERT_EQ(design->objects.size(), kMaxOpenings + kMaxItems);
    // Items keep the numbers of their entries, and the openings follow all of the entries.
    EXPECT_EQ(design->objects.back()->index, static_cast<int32_t>(kMaxItems - 1));
    // If 3 items were allowed, entries 0 to 2 would be kept and the first opening numbered 4: the
    // dropped entry 3 still uses up its number.
    EXPECT_EQ(design->objects.front()->index, static_cast<int32_t>(kMaxItems + 1));
    EXPECT_THAT(log.texts(), testing::ElementsAre(testing::HasSubstr("passed over")));

    std::string lines, objects;
    for (size_t i = 0; i <= kMaxWalls; ++i) {
        // Each wall lies at its own y, so the windows at x 2, y 0 fall on wall 0 alone, halfway
        // along its run from x 0 to x 4. That gives the t of 0.5 checked below.
        lines += "<line><type>wall</type><points>0 " + std::to_string(i) + " 0 4 " +
                 std::to_string(i) + " 0</points></line>";
    }
    for (size_t i = 0; i < kMaxOpeningsPerWall + 2; ++i) {
        objects += "<object><type>window</type><points>2 0 1</points></object>";
    }
    const auto project = projectFromXml("<design><lines>" + lines + "</lines><objects>" + objects +
                                        "</objects></design>");
    ASSERT_TRUE(project);
    const auto& markup = *project->floors.at(0).designs.at(0);
    ASSERT_EQ(markup.walls.size(), kMaxWalls);
    EXPECT_EQ(markup.walls[0]->openings.size(), kMaxOpeningsPerWall);
    EXPECT_EQ(markup.walls[0]->openings.back()->t, 0.5f);
    // The two windows too many are left out of the objects as well, not kept there without a wall.
    EXPECT_EQ(markup.objects.size(), kMaxOpeningsPerWall);
    EXPECT_EQ(log.texts().size(), 2u);
}

}  // namespace
}  // namespace kv::engine
