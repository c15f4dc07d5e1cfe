/*
 * Checks the path from colour text to channels between 0 and 1, and from there to the working
 * space. The last step depends on a process-wide switch, which these tests expect to find off.
 */
#include "foundation/Color.h"

#include "support/Matchers.h"

namespace kv::util {
namespace {

using test::IsNear;

TEST(Color, ReadsAllFourFormsWithAlphaFirst) {
    // The expected bytes run red, green, blue, alpha, although the text puts alpha first. A short
    // form doubles each digit, so 8 becomes 0x88.
    const std::pair<const char*, Vec4> cases[] = {
        {"#fff", {255, 255, 255, 255}},
        {"000", {0, 0, 0, 255}},
        {"#aBc", {0xaa, 0xbb, 0xcc, 255}},
        {"#8abc", {0xaa, 0xbb, 0xcc, 0x88}},
        {"#1a2b3c", {0x1a, 0x2b, 0x3c, 255}},
        {"#801a2b3c", {0x1a, 0x2b, 0x3c, 0x80}},
        {"#ggg", {0, 0, 255, 0}},
    };
    for (const auto& [text, bytes] : cases) {
        const auto colour = Color::parse(text);
        ASSERT_TRUE(colour) << text;
        EXPECT_THAT(colour->toVec4(), IsNear(bytes / 255)) << text;
    }
}

TEST(Color, OtherLengthsAndReservedValuesAreNoColour) {
    for (const char* text : {"", "#", "#f", "#ff", "#fffff", "#fffffff", "#fffffffff", "##fff",
                             "#00000000", "#7FFFFFFF", "#80000000"}) {
        EXPECT_FALSE(Color::parse(text)) << text;
    }
}

TEST(Color, BecomesLinearOnlyWhenSwitchedOn) {
    const Color colour{0.5f, 0.04f, -1, 0.5f};
    EXPECT_EQ(colour.toWorkingSpace().toVec4(), colour.toVec4());
    useLinearColors = true;
    // The sRGB curve bends 0.5 to 0.21404, but 0.04 lies on its straight part: 0.04 / 12.92 =
    // 0.003096. Alpha is not converted.
    EXPECT_THAT(colour.toWorkingSpace().toVec4(), IsNear(Vec4(0.21404f, 0.003096f, 0, 0.5f)));
    // The switch is global and would leak into later tests.
    useLinearColors = false;
}

}  // namespace
}  // namespace kv::util
