/*
 * Feeds hand-written MessagePack bytes to MessagePackDocument and checks the tree of values that
 * hangs from its root. The first tests read well-formed input through the getters, look-ups and
 * printing; the later ones give it unknown lead bytes, lengths beyond the input and extreme
 * nesting. Where log lines matter, a LogCapture is made before the document, because parsing
 * happens in the constructor and its messages would otherwise be missed.
 */
#include "models/msgpack/MessagePack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "support/LogCapture.h"
#include "support/SmallStack.h"

namespace kv::util {
namespace {

using test::LogCapture;

// Gives the list a type and puts it in parentheses, so its commas do not split the arguments of
// the EXPECT macros.
std::vector<uint8_t> bytesOf(std::initializer_list<uint8_t> bytes) {
    return bytes;
}

TEST(MessagePack, ParsesElementsAndAnswersLookUps) {
    LogCapture log;
    // 0x81 opens a map of one pair, 0xa1 a string of one byte, and 0x01 is the integer itself. The
    // size counts encoded bytes, hence 4, while children holds keys and values as separate
    // elements, hence 2 for one pair.
    const MessagePackDocument map(bytesOf({0x81, 0xa1, 'a', 0x01}));
    EXPECT_EQ(map.root.type, MessagePackType::Map);
    EXPECT_EQ(map.root.size, 4);
    EXPECT_EQ(map.root.children.size(), 2u);
    EXPECT_EQ(map.root.find("a").getInt(), 1);
    // A missing key yields an Unknown value instead of an exception, so look-ups can be chained
    // through absent levels and end in a default such as the empty string.
    EXPECT_EQ(map.root.find("b").type, MessagePackType::Unknown);
    EXPECT_EQ(map.root.find("b").find("c").at(3).getString(), "");
    EXPECT_EQ(map.root.keys(), std::vector<std::string>{"a"});
    EXPECT_EQ(map.root.print("", ""), "{\n    a = 1 (int)\n}");

    // 0xd8 leads a binary with a 16-bit big-endian length: 1 lead byte, 2 length bytes and 2 of
    // content make a size of 5, of which binaryLength counts the content alone.
    const MessagePackDocument binary(bytesOf({0xd8, 0x00, 0x02, 0x11, 0x22}));
    EXPECT_EQ(binary.root.type, MessagePackType::Binary);
    EXPECT_EQ(binary.root.size, 5);
    EXPECT_EQ(binary.root.binaryLength(), 2);
    EXPECT_EQ(binary.root.getBinary(), bytesOf({0x11, 0x22}));
    EXPECT_EQ(binary.root.getString(), "");

    EXPECT_EQ(MessagePackDocument(bytesOf({0xd9, 0, 0, 0, 3, 1, 2, 3})).root.size, 8);
    EXPECT_EQ(
        MessagePackDocument(bytesOf({0xdf, 0, 0, 0, 1, 0xa1, 'k', 0xc3})).root.children.size(), 2u);
    // Read as unsigned: two 0xff bytes give 65535, not -1.
    EXPECT_EQ(MessagePackDocument(bytesOf({0xcd, 0xff, 0xff})).root.getInt(), 65535);
    EXPECT_EQ(MessagePackDocument(bytesOf({0xcf, 0, 0, 0, 0, 0, 0, 0, 1})).root.getInt(), 0);
    EXPECT_EQ(MessagePackDocument(bytesOf({0x05})).root.getDouble(), 0);
    EXPECT_EQ(MessagePackDocument(bytesOf({0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0})).root.getDouble(),
              1.5);
    // Both pairs stay in the tree, but find stops at the first match. The printout shows 1 twice
    // because it gives the first value for the repeated key too.
    const MessagePackDocument repeated(bytesOf({0x82, 0xa1, 'k', 0x01, 0xa1, 'k', 0x02}));
    EXPECT_EQ(repeated.root.find("k").getInt(), 1);
    EXPECT_EQ(repeated.root.print("", ""), "{\n    k = 1 (int)\n    k = 1 (int)\n}");
    EXPECT_TRUE(log.lines().empty());

    // The tree points into the document's bytes: its own copy, or the input it borrows.
    std::vector<uint8_t> input = bytesOf({0x91, 0xa1, 'x'});
    const MessagePackDocument copied(input);
    const MessagePackDocument borrowing(input, MessagePackDocument::Borrowing{});
    // Overwriting in place keeps the vector's storage where it is, so the borrowing document's
    // pointers stay valid. Growing the vector could move the bytes and leave them dangling.
    input[2] = 'y';
    EXPECT_EQ(copied.bytes(), bytesOf({0x91, 0xa1, 'x'}));
    EXPECT_EQ(copied.root.data, copied.bytes().data());
    EXPECT_EQ(copied.root.at(0).getString(), "x");
    EXPECT_EQ(&borrowing.bytes(), &input);
    EXPECT_EQ(borrowing.root.at(0).getString(), "y");
}

TEST(MessagePack, PrintsATreeForDebugging) {
    // {"k": [1.5, bin(2), nil, true]}
    const MessagePackDocument document(bytesOf(
        {0x81, 0xa1, 'k', 0x94, 0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0, 0xd8, 0, 2, 7, 7, 0xc0, 0xc3}));
    EXPECT_EQ(document.root.print("", ""),
              "{\n    k = [\n        1.5 (double)\n        [data length: 2]\n        null\n"
              "        1 (bool)\n    ]\n}");
    std::ostringstream out;
    out << document;
    EXPECT_EQ(out.str(), document.root.print("", ""));
}

TEST(MessagePack, AnUnknownLeadByteTakesTheRestWithOneLine) {
    LogCapture log;
    // The array claims two elements, but 0xd0 is unknown and its length cannot be told, so it
    // swallows the 3 bytes left, the 0x01 included. The second element still exists, with size 0,
    // and adds no log line of its own.
    const MessagePackDocument document(bytesOf({0x92, 0xd0, 0x05, 0x01}));
    ASSERT_EQ(document.root.children.size(), 2u);
    EXPECT_EQ(document.root.size, 4);
    EXPECT_EQ(document.root.children[0].type, MessagePackType::Unknown);
    EXPECT_EQ(document.root.children[0].size, 3);
    EXPECT_EQ(document.root.children[1].size, 0);
    // Any element that is no binary gives itself whole, lead byte included.
    EXPECT_EQ(document.root.children[0].getBinary(), bytesOf({0xd0, 0x05, 0x01}));
    EXPECT_TRUE(document.root.children[1].getBinary().empty());
    EXPECT_EQ(document.root.getBinary(), bytesOf({0x92, 0xd0, 0x05, 0x01}));
    EXPECT_THAT(log.texts(), ::testing::ElementsAre("Unknown value type d0... parsing will fail!"));
    EXPECT_TRUE(MessagePackDocument({}).root.children.empty());
}

// Counts the value itself and everything below it, as a measure of how much the parser built.
int64_t elementsIn(const MessagePackValue& value) {
    int64_t elements = 1;
    for (const MessagePackValue& child : value.children) elements += elementsIn(child);
    return elements;
}

TEST(MessagePack, ClaimsBeyondTheInputCostNothingAndReadNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The first two lengths also probe signed arithmetic: 0x7fffffff pairs mean twice as many
    // children, too many for a 32-bit int, and 0xffffffff turns into -1 when taken as signed.
    const Case cases[] = {
        {"two thousand million pairs", bytesOf({0xdf, 0x7f, 0xff, 0xff, 0xff})},
        {"a string of 4 GB", bytesOf({0xdb, 0xff, 0xff, 0xff, 0xff, 'a'})},
        {"a binary cut short", bytesOf({0xd9, 0x00, 0x00, 0x01, 0x00, 1, 2})},
        {"a 16-bit length cut off", bytesOf({0xd8, 0x01})},
        {"a double cut short", bytesOf({0xcb, 0x3f, 0xf8})},
        {"an int cut short", bytesOf({0xce, 0x01})},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const MessagePackDocument document(c.bytes);
        // At most one element per input byte: the claimed count must not decide how many children
        // are made.
        EXPECT_LE(elementsIn(document.root), static_cast<int64_t>(c.bytes.size())) << c.what;
        EXPECT_EQ(document.root.type, MessagePackType::Unknown) << c.what;
        EXPECT_EQ(document.root.size, static_cast<int>(c.bytes.size())) << c.what;
        EXPECT_EQ(document.root.getInt(), 0) << c.what;
        EXPECT_EQ(document.root.getDouble(), 0) << c.what;
        EXPECT_EQ(document.root.getBinary(), c.bytes) << c.what << ": the element, whole";
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
    }
}

TEST(MessagePack, CountsThatOutrunTheInputCostInProportion) {
    // Maps inside maps, each claiming as many pairs as the bytes after it could hold, around an
    // element that takes the rest: every level but the last has its pairs after the input's end.
    constexpr size_t kLength = 1 << 20;
    const auto nested = [](std::initializer_list<uint8_t> last) {
        std::vector<uint8_t> bytes;
        const auto word = [&](uint8_t lead, size_t value) {
            bytes.insert(
                bytes.end(),
                {lead, static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                 static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
        };
        for (int level = 1; level < MessagePackDocument::kMaxDepth; ++level) {
            // Each header takes 5 bytes and a pair at least 2, so the outermost map claims
            // (1048576 - 5) / 2 = 524285 pairs and the next one 524283. Each claim looks plausible
            // alone; only together do they outrun the input.
            word(0xdf, (kLength - bytes.size() - 5) / 2);
        }
        if (last.size() == 0) word(0xdb, kLength - bytes.size() - 5);  // A string to the end.
        bytes.insert(bytes.end(), last);
        bytes.resize(kLength, 'a');
        return bytes;
    };
    for (const auto& bytes : {nested({}), nested({0xc1})}) {
        LogCapture log;
        const MessagePackDocument document(bytes);
        EXPECT_EQ(document.root.type, MessagePackType::Map);
        // Making children for every claim would add about a million elements per level; the bound
        // holds the whole tree to two per input byte.
        EXPECT_LE(elementsIn(document.root), static_cast<int64_t>(2 * kLength));
        EXPECT_LE(log.lines().size(), 1u);
    }
}

TEST(MessagePack, DeepNestingStopsWithinASmallStack) {
    test::runOnSmallStack([] {
        LogCapture log;
        std::vector<uint8_t> nested(4'000'000, 0x91);  // Arrays in arrays, all the way down.
        // Gives the innermost array its element, so the one log line comes from the depth limit
        // and not from input that ran out.
        nested.push_back(0x01);
        const MessagePackDocument document(nested);
        EXPECT_EQ(document.root.type, MessagePackType::Array);
        EXPECT_EQ(log.lines().size(), 1u);
    });
}

}  // namespace
}  // namespace kv::util
