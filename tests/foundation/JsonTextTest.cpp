/*
 * Checks that documents built in memory are written as JSON that can be read back, even when they
 * hold numbers or bytes JSON has no form for. Numbers that are not finite turn into zero, and
 * broken UTF-8 is replaced unless the caller asks to keep it. The repaired text goes through the
 * parser again to show that names and values survive the whole trip.
 */
#include "foundation/JsonText.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "foundation/Json.h"

namespace kv::util {
namespace {

TEST(JsonText, NumbersThatJsonCannotHoldBecomeZero) {
    rapidjson::Document document(rapidjson::kArrayType);
    auto& allocator = document.GetAllocator();
    // Replaced numbers keep their place in the array. The last value is a float widened to double,
    // so it prints the float's real value, 0.10000000149011612, and not 0.1.
    for (double value : {1.5, std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), 0.1f * 1.0}) {
        document.PushBack(value, allocator);
    }
    document.PushBack(7, allocator);
    EXPECT_EQ(toCompactJson(document), "[1.5,0.0,0.0,0.0,0.10000000149011612,7]");
}

TEST(JsonText, InvalidUtf8InStringsAndKeysIsRepaired) {
    // Each offending byte gets its own replacement character, and reading resumes at the next
    // byte: the two bytes of a cut-off euro sign give two. The literals are split before "b"
    // because a hex escape would swallow it as another digit.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8F\xA0", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8F\xA0"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                     // never a lead byte
        {"\x80", "\xEF\xBF\xBD"},  // stray continuation
        {"\xC3", "\xEF\xBF\xBD"},  // cut short at the end
        {"\xE2\x82"
         "x",
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         "x"},                                                     // cut short before text
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(toValidUtf8(input), expected) << input;
        EXPECT_TRUE(isValidUtf8(toValidUtf8(input)));

        rapidjson::Document document(rapidjson::kObjectType);
        auto& allocator = document.GetAllocator();
        // Name and value take the same bytes, so a repair that covered just one of them would fail
        // below.
        document.AddMember(rapidjson::Value(input.c_str(), allocator),
                           rapidjson::Value(input.c_str(), allocator), allocator);
        const std::string text = toCompactJson(document);
        const auto parsed = parseJson(text);
        ASSERT_TRUE(parsed.IsObject()) << text;
        const auto& member = *parsed.MemberBegin();
        EXPECT_EQ(member.name.GetString(), expected);
        EXPECT_EQ(member.value.GetString(), expected);
    }
}

TEST(JsonText, KeptTextIsWrittenByteForByte) {
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    document.AddMember(rapidjson::Value("k\xFF", allocator), rapidjson::Value("\xC3", allocator),
                       allocator);
    // With Keep the output is no longer valid UTF-8 if the input was not.
    EXPECT_EQ(toCompactJson(document, InvalidUtf8::Keep), "{\"k\xFF\":\"\xC3\"}");
}

}  // namespace
}  // namespace kv::util
