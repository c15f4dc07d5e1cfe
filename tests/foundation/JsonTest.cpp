/*
 * Checks the parser's error reports and the typed lookups on its result. A failed parse yields a
 * null document and fills the optional error; a successful one leaves the error empty. The lookups
 * return nothing for a member that is missing or of another kind, so callers need no type checks
 * of their own.
 */
#include "foundation/Json.h"

#include "support/Matchers.h"
#include "support/SmallStack.h"

namespace kv::util {
namespace {

TEST(Json, SaysWhyAndWhereATextDoesNotParse) {
    // Offsets count bytes from the start of the text, including a byte order mark: its 3 bytes and
    // the brace put the wrong bracket at 4.
    const std::pair<std::string, size_t> cases[] = {
        {"{\"a\": 1,}", 8},    {"[1, 2", 5},        {"{} {}", 3},       {"", 0},
        {"\xEF\xBB\xBF{]", 4}, {"{\"a\": NaN}", 6}, {"// note\n{}", 0},
    };
    for (const auto& [text, offset] : cases) {
        std::optional<ParseError> error;
        const JsonDocument document = parseJson(text, &error);
        EXPECT_TRUE(document.IsNull()) << text;
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->offset, offset) << text;
        EXPECT_FALSE(error->message.empty());
    }
    std::optional<ParseError> error;
    EXPECT_TRUE(parseJson("\xEF\xBB\xBF {\"a\": [1]} \n", &error).IsObject());
    EXPECT_FALSE(error);
}

TEST(Json, NestingWithoutEndFitsOnAnApplicationThreadsStack) {
    constexpr size_t kDepth = 500000;
    const std::string text = std::string(kDepth, '[') + std::string(kDepth, ']');
    // The document is also destroyed inside the lambda, so parsing and release both have to manage
    // without a stack frame per level.
    test::runOnSmallStack([&] {
        std::optional<ParseError> error;
        const JsonDocument document = parseJson(text, &error);
        EXPECT_FALSE(error);
        EXPECT_TRUE(document.IsArray());
    });
}

TEST(Json, MembersOfOtherKindsCountAsAbsent) {
    const JsonDocument document = parseJson(
        R"({"o": {}, "a": [], "s": "text", "b": true, "f": 2.5, "i": -3, "big": 1e10,
            "o": "second"})");
    // The name occurs twice, and the first member wins; the second is a string and would give
    // nothing here.
    EXPECT_TRUE(findObject(document, "o"));
    EXPECT_FALSE(findObject(document, "a"));
    EXPECT_TRUE(findArray(document, "a"));
    EXPECT_EQ(findString(document, "s"), "text");
    EXPECT_FALSE(findString(document, "b"));
    EXPECT_EQ(findBool(document, "b"), true);
    EXPECT_FALSE(findBool(document, "i"));
    EXPECT_EQ(findFloat(document, "f"), 2.5f);
    EXPECT_EQ(findFloat(document, "i"), -3.0f);
    EXPECT_FALSE(findFloat(document, "s"));
    // A fraction is cut off, but a number beyond the range of int, such as 1e10 below, counts as
    // absent instead of wrapping.
    EXPECT_EQ(findInt(document, "f"), 2);
    EXPECT_FALSE(findInt(document, "big"));
    EXPECT_FALSE(findMember(document, "missing"));
    EXPECT_FALSE(findMember(*findArray(document, "a"), "o"));
}

}  // namespace
}  // namespace kv::util
