/*
 * Compares reading a whole project with merely parsing its text, for JSON and for Kvml markup. One
 * generated plan is the source of both texts and also the yardstick for the check, so the two
 * formats describe the same walls, openings and items. Plan and texts are made on first use and
 * then kept for the rest of the run. A separate benchmark feeds walls and windows in opposite
 * orders, at two sizes, to show how the cost of matching them grows.
 */
#include <rapidjson/document.h>
#include <tinyxml2.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Ratio.h"
#include "documents/JsonProjectReader.h"
#include "documents/KvmlReader.h"

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 40;  // walls on both sides of a 25 x 40 grid: 2,000
constexpr int kItems = 5000;
constexpr float kRoomWidth = 4;
constexpr float kRoomDepth = 3;

struct Wall {
    float ax, ay, bx, by;
    bool hasOpening;  // every second wall: 1,000 openings
};

struct Item {
    float x, y, rotation;
    bool lamp;
};

/// A grid of rooms with a door or window in every second wall, and items in the rooms.
struct Plan {
    std::vector<Wall> walls;
    std::vector<Item> items;
};

// Each room adds the wall on its low y side and the one on its low x side; its neighbours supply
// the other two. The last row and the last column therefore stay open on their far sides.
Plan makePlan() {
    Plan plan;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const float x = column * kRoomWidth;
            const float y = row * kRoomDepth;
            // Walls are added in pairs, so the size is even here and the flag comes out true: the
            // wall along x gets the opening and the wall along y does not. The writers rely on
            // this, as openings then sit at even wall indices.
            const bool opening = plan.walls.size() % 2 == 0;
            plan.walls.push_back({x, y, x + kRoomWidth, y, opening});
            plan.walls.push_back({x, y, x, y + kRoomDepth, !opening});
        }
    }
    for (int i = 0; i < kItems; ++i) {
        // Items go round the 1,000 rooms, five to a room. The fractions, 0.2 to 0.8 across and 0.3
        // to 0.7 deep, keep them off the walls. Item 1,234 falls in room 234, column 9 and row 9,
        // at x (9 + 0.2 + 0.2) * 4 = 37.6 and y (9 + 0.3 + 0.05) * 3 = 28.05.
        const int room = i % (kRows * kColumns);
        const float x = (room % kColumns + 0.2f + 0.1f * (i % 7)) * kRoomWidth;
        const float y = (room / kColumns + 0.3f + 0.05f * (i % 9)) * kRoomDepth;
        plan.items.push_back({x, y, static_cast<float>(i % 360), i % 5 == 0});
    }
    return plan;
}

// The attribute lets the compiler check the arguments against the format, which is parameter 2,
// with the values from parameter 3 on. The text of one call has to fit the 512 bytes, terminator
// included, so longer output is put together from several calls.
[[gnu::format(printf, 2, 3)]] void append(std::string& text, const char* format, ...) {
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    text.append(buffer, static_cast<size_t>(length));
}

std::string toJson(const Plan& plan) {
    std::string text = R"({"name": "Generated", "floors": [{"id": 1, "name": "Ground",)"
                       R"("height": 260, "designs": [{"id": 1, "name": "Plan", "walls": [)";
    for (size_t i = 0; i < plan.walls.size(); ++i) {
        const Wall& w = plan.walls[i];
        // The plan is in metres and this format in centimetres, hence the factor 100: a wall end
        // at x 4 is written as 400. The wall object stays open here, because openings may follow
        // before its closing brace.
        append(text,
               R"(%s{"a": {"x": %g, "y": %g}, "az": {"z": 0, "h": 260}, "b": {"x": %g, "y": %g},)"
               R"( "bz": {"z": 0, "h": 260}, "thickness": 15, "balance": 0.5,)"
               R"( "decor": {"left": {"color": "#F0F0F0"}, "right": {"refid": "paint-7"}})",
               i ? "," : "", w.ax * 100, w.ay * 100, w.bx * 100, w.by * 100);
        if (w.hasOpening) {
            // Only even indices get here, so doors and windows alternate: wall 0 has a door at
            // height 0, wall 2 a window at 90.
            append(text,
                   R"(, "openings": [{"t": 0.5, "type": "%s", "z": %d, "width": 90,)"
                   R"( "z_height": 120, "refid": "W-90", "threshold": {"color": "#808080"}}])",
                   i % 4 ? "window" : "door", i % 4 ? 90 : 0);
        }
        text += "}";
    }
    text += R"(], "items": [)";
    for (size_t i = 0; i < plan.items.size(); ++i) {
        const Item& item = plan.items[i];
        append(text,
               R"(%s{"type": "furniture", "x": %g, "y": %g, "z": 0, "width": 80, "height": 60,)"
               R"( "z_height": 90, "rotation": %g, "refid": "chair-%zu", "mirrored": [0, 0],)"
               R"( "materials": {"seat": "velvet", "legs": "oak"}, "features": {"size": "M"})",
               i ? "," : "", item.x * 100, item.y * 100, item.rotation, i % 50);
        if (item.lamp) text += R"(, "light": {"on": true, "color": "#FFE0B0", "watt": 40})";
        text += "}";
    }
    // Closes, from the inside out, the items, the design, the designs, the floor, the floors and
    // the project.
    return text + "]}]}]}";
}

std::string toKvml(const Plan& plan) {
    std::string text =
        "<project><name>Generated</name><floors><floor><id>1</id>"
        "<name>Ground</name><height>2.6</height><designs><design><id>1</id>"
        "<name>Plan</name><assets>";
    // The 50 ids must cover what the items refer to below, which is their index modulo 50.
    for (int i = 0; i < 50; ++i) {
        append(text, R"(<asset id="chair-%d"><url2d>img_2ds/%d/chair.png</url2d></asset>)", i,
               1000 + i);
    }
    text += "</assets><lines>";
    for (const Wall& w : plan.walls) {
        // The points hold two edges separated by a comma, the foot of the wall and its top at 2.6,
        // so the four coordinates are passed twice.
        append(text,
               "<line><type>wall</type><points>%g %g 0 %g %g 0,%g %g 2.6 %g %g 2.6</points>"
               "<thickness>0.15</thickness><balance>0.5</balance><left color=\"#F0F0F0\"/>"
               "<right refid=\"paint-7\"/></line>",
               w.ax, w.ay, w.bx, w.by, w.ax, w.ay, w.bx, w.by);
    }
    text += "</lines><objects>";
    // Openings are objects beside the furniture here, not children of their wall as in the JSON
    // text. The loop counts walls rather than openings, so the choice between door and window
    // matches the other writer.
    for (size_t i = 0; i < plan.walls.size(); ++i) {
        const Wall& w = plan.walls[i];
        if (!w.hasOpening) continue;
        append(text,
               "<object><type>%s</type><points>%g %g %d</points><size>0.9 0.15 1.2</size>"
               "<asset refid=\"W-90\"/><threshold><color>#808080</color></threshold></object>",
               i % 4 ? "window" : "door", (w.ax + w.bx) / 2, (w.ay + w.by) / 2, i % 4 ? 90 : 0);
    }
    for (size_t i = 0; i < plan.items.size(); ++i) {
        const Item& item = plan.items[i];
        append(text,
               "<object><type>furniture</type><points>%g %g 0</points><size>0.8 0.6 0.9</size>"
               "<rotation>0 0 %g</rotation><mirrored>0 0 0</mirrored>"
               "<asset refid=\"chair-%zu\"/><materials><material name=\"seat\" value=\"velvet\"/>"
               "<material name=\"legs\" value=\"oak\"/></materials>"
               "<features><feature name=\"size\" value=\"M\"/></features>",
               item.x, item.y, item.rotation, i % 50);
        if (item.lamp) text += "<light><on>true</on><color>#FFE0B0</color><watt>40</watt></light>";
        text += "</object>";
    }
    return text + "</objects></design></designs></floor></floors></project>";
}

const Plan& plan() {
    static const Plan generated = makePlan();
    return generated;
}

const std::string& jsonText() {
    static const std::string text = toJson(plan());
    return text;
}

const std::string& kvmlText() {
    static const std::string text = toKvml(plan());
    return text;
}

/// Stops the run when a reading does not give the generated plan.
void check(benchmark::State& state, const kv::engine::Kvml* project) {
    // A null project and a project without a design both end up as a null design and fail the same
    // test.
    const auto design = project ? project->firstDesign() : nullptr;
    // Openings count as objects too: 2,000 / 2 openings and 5,000 items make 6,000.
    if (!design || design->walls.size() != plan().walls.size() ||
        design->objects.size() != plan().walls.size() / 2 + plan().items.size()) {
        state.SkipWithError("the generated project does not read back");
    }
}

void parseJsonBare(benchmark::State& state) {
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(jsonText().c_str());
        benchmark::DoNotOptimize(document.IsObject());
    }
}

void readJsonProject(benchmark::State& state) {
    for (auto _ : state) {
        auto project = kv::engine::projectFromJson(jsonText());
        benchmark::DoNotOptimize(project.get());
        // The check and the release of the project run with the clock stopped. The reset must come
        // before the clock resumes, or the destructor would be timed as part of the next reading.
        state.PauseTiming();
        check(state, project.get());
        project.reset();
        state.ResumeTiming();
    }
}

void parseKvmlBare(benchmark::State& state) {
    for (auto _ : state) {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        benchmark::DoNotOptimize(document.Parse(kvmlText().c_str()));
    }
}

void readKvmlProject(benchmark::State& state) {
    for (auto _ : state) {
        auto project = kv::engine::projectFromXml(kvmlText());
        benchmark::DoNotOptimize(project.get());
        state.PauseTiming();
        check(state, project.get());
        project.reset();
        state.ResumeTiming();
    }
}

/// `count` walls along a row, each with a window, listed in the opposite order to the walls.
std::string kvmlOfOpenings(int count) {
    std::string text = "<design><lines>";
    for (int i = 0; i < count; ++i) {
        append(text, "<line><type>wall</type><points>%d 0 0 %d 0 0</points></line>", i, i + 1);
    }
    text += "</lines><objects>";
    // Three walls run over 0 to 1, 1 to 2 and 2 to 3, and their windows are listed at 2.5, 1.5 and
    // 0.5, each in the middle of its wall. The index is signed because the loop ends at -1.
    for (int i = count - 1; i >= 0; --i) {
        append(text, "<object><type>window</type><points>%g 0 1</points></object>", i + 0.5);
    }
    return text + "</objects></design>";
}

void readKvmlOpenings(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string text = kvmlOfOpenings(count);
    for (auto _ : state) {
        auto project = kv::engine::projectFromXml(text);
        benchmark::DoNotOptimize(project.get());
        state.PauseTiming();
        const auto design = project ? project->firstDesign() : nullptr;
        // The design has no other objects, so the count falls short as soon as one window is
        // dropped.
        if (!design || design->objects.size() != static_cast<size_t>(count)) {
            state.SkipWithError("an opening did not find its wall");
        }
        project.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(parseJsonBare)->Unit(benchmark::kMillisecond);
BENCHMARK(readJsonProject)->Unit(benchmark::kMillisecond);
BENCHMARK(parseKvmlBare)->Unit(benchmark::kMillisecond);
BENCHMARK(readKvmlProject)->Unit(benchmark::kMillisecond);

BENCHMARK(readKvmlOpenings)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// Size grows tenfold between the runs. Work in proportion to it would give about 10, while
// comparing every window with every wall would tend towards 100.
const kv::bench::Ratio kOpenings("Kvml, 2,000 / 200 walls and openings", "readKvmlOpenings/2000",
                                 "readKvmlOpenings/200", 15);
const kv::bench::Ratio kJson("JSON project / bare JSON parse", "readJsonProject", "parseJsonBare",
                             3);
const kv::bench::Ratio kKvml("Kvml project / bare markup parse", "readKvmlProject", "parseKvmlBare",
                             3);

}  // namespace
