#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

/// The reader of the MessagePack dialect of the model service. It reads a subset of MessagePack,
/// and binary payloads carry the lead bytes 0xd8 (16-bit length) and 0xd9 (32-bit length) in place
/// of the published binary codes. Multi-byte numbers are big-endian.
namespace kv::util {

enum class MessagePackType : int {
    Unknown = 0,
    Map = 1,
    Array = 2,
    Int = 3,
    Float = 4,
    Double = 5,
    Bool = 6,
    Nil = 7,
    String = 8,
    Binary = 9,
};

/// One element of a parsed tree. It borrows the bytes of its document: valid while the document
/// lives. Payloads are never copied into it. The empty value (no bytes) answers every question
/// with its default, so a chain of look-ups on absent members is safe.
struct MessagePackValue {
    const uint8_t* data = nullptr;  ///< The lead byte.
    int size = 0;                   ///< Bytes of the whole element, nested elements included.
    MessagePackType type = MessagePackType::Unknown;
    /// A map's keys and values alternating, in order; an array's elements.
    std::vector<MessagePackValue> children;

    /// The value after the first key equal to `key`; the empty value if none or no map.
    const MessagePackValue& find(std::string_view key) const;
    /// The keys of a map, in order.
    std::vector<std::string> keys() const;
    /// Elements of an array; 0 for anything else.
    int count() const;
    /// Element `index` of an array; the empty value if none.
    const MessagePackValue& at(unsigned index) const;

    /// Positive fixint and unsigned 8, 16 and 32 bits (32 bits as the int of the same bits);
    /// 0 for anything else, 64 bits among them.
    int getInt() const;
    /// Always 0: 32-bit floats are not decoded.
    float getFloat() const;
    /// A 64-bit float; 0 for anything else.
    double getDouble() const;
    /// An int or double that is not 0, or true.
    bool getBool() const;
    /// The text of a string; "" for anything else.
    std::string getString() const { return std::string(stringView()); }
    std::string_view stringView() const;
    /// The payload of a binary; any other element whole, lead byte included.
    std::vector<uint8_t> getBinary() const;
    /// The payload of a binary, without a copy; null for anything else.
    const uint8_t* binaryData() const;
    int binaryLength() const;

    /// Indented text for debugging.
    std::string print(const std::string& prefix, const std::string& indent) const;
};

/// A parsed tree and the bytes that it points into. Any input, however hostile, costs time and
/// memory in proportion to its length: an element whose lengths or counts run past the end of the
/// input, or that nests deeper than kMaxDepth, is read as an unknown element that spans the rest
/// of the input, with one error line. The elements that follow it have no bytes left and are
/// empty; a tree holds at most as many of them as the input has bytes, and leaves out the rest.
/// One thread at a time.
class MessagePackDocument {
public:
    /// Levels of nested arrays and maps: models nest a few, and the parser recurses once a level.
    static constexpr int kMaxDepth = 64;

    /// Asks a document to parse its input in place, without a copy.
    struct Borrowing {};

    /// Parses a copy of `input`.
    explicit MessagePackDocument(const std::vector<uint8_t>& input);
    /// Parses `input` itself, which has to outlive the document unchanged.
    MessagePackDocument(const std::vector<uint8_t>& input, Borrowing);
    MessagePackDocument(const MessagePackDocument&) = delete;
    MessagePackDocument& operator=(const MessagePackDocument&) = delete;

    /// Parses the element at `p`, with `left` bytes of input from there on.
    MessagePackValue parseElement(const uint8_t* p, int left) const;

    /// The bytes that the tree points into: the document's copy, or the borrowed input.
    const std::vector<uint8_t>& bytes() const { return *bytes_; }

private:
    struct Parse;
    MessagePackValue parseElement(const uint8_t* p, int left, int depth, Parse& parse) const;
    MessagePackValue parseAll(const std::vector<uint8_t>& input) const;

    std::vector<uint8_t> copy_;  ///< Empty when borrowing.
    const std::vector<uint8_t>* bytes_;

public:
    const MessagePackValue root;  ///< After the copy that it may point into.
};

std::ostream& operator<<(std::ostream& out, const MessagePackDocument& document);
std::ostream& operator<<(std::ostream& out, const MessagePackValue& value);

}  // namespace kv::util
