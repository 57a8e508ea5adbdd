/*
 * Turns a property-list value into bytes in three stages. The value tree is first flattened into a
 * numbered list of objects, where containers refer to their contents by index; then each object is
 * encoded in index order while its byte offset is noted; last come the offset table and the
 * trailer that tells a reader how to use it. The numbering must be complete before any object is
 * written, because the number of objects decides how many bytes a reference takes. The numbered
 * objects point into the caller's value rather than copying it.
 */
#include "core/support/BinaryPropertyList.hpp"

#include "core/support/AbsoluteTime.hpp"
#include "core/support/Text.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova::BinaryPropertyList {
namespace {

using Data = PropertyList::Data;

// Two kinds of entry: 0x08, 0x09, 0x23 and 0x33 are whole marker bytes, while the others are only
// the high half, shifted left by four and joined with a width exponent or a count.
enum Marker : std::uint8_t {
    falseMarker = 0x08,
    trueMarker = 0x09,
    integerType = 0x1,
    realMarker = 0x23,
    dateMarker = 0x33,
    dataType = 0x4,
    asciiType = 0x5,
    unicodeType = 0x6,
    arrayType = 0xA,
    dictionaryType = 0xD,
};

/// A count below 15 fits the marker's low half; a larger one follows as an integer object.
constexpr std::uint64_t inlineCountLimit = 15;

/// The smallest of 1, 2, 4 or 8 bytes that holds `number`.
std::size_t widthFor(std::uint64_t number) {
    if (number <= 0xFF) {
        return 1;
    }
    if (number <= 0xFFFF) {
        return 2;
    }
    return number <= 0xFFFF'FFFF ? 4 : 8;
}

/// log2 of a width of 1, 2, 4 or 8, as an integer marker's low half holds it.
std::uint8_t widthExponent(std::size_t width) {
    return static_cast<std::uint8_t>(std::countr_zero(width));
}

// Writes the low `width` bytes, highest first: 0x1234 in 2 bytes gives 0x12 0x34. Higher bytes are
// dropped silently, so the width must fit the number.
void appendBigEndian(Data& out, std::uint64_t number, std::size_t width) {
    for (std::size_t index = width; index > 0; --index) {
        out.push_back(static_cast<std::uint8_t>(number >> (8 * (index - 1))));
    }
}

void appendInteger(Data& out, std::int64_t number) {
    // Negative integers only exist in the 8-byte form, where they are read as signed.
    const std::size_t width = number < 0 ? 8 : widthFor(static_cast<std::uint64_t>(number));
    // 300 becomes 0x11 0x01 0x2C: the low half 1 stands for 2 bytes.
    out.push_back(static_cast<std::uint8_t>(integerType << 4 | widthExponent(width)));
    appendBigEndian(out, static_cast<std::uint64_t>(number), width);
}

// A 3-byte ASCII string starts with 0x53; one of 20 bytes starts with 0x5F 0x10 0x14, the count
// following as a one-byte integer object.
void appendHeader(Data& out, std::uint8_t type, std::size_t count) {
    if (count < inlineCountLimit) {
        out.push_back(static_cast<std::uint8_t>(type << 4 | count));
        return;
    }
    out.push_back(static_cast<std::uint8_t>(type << 4 | 0xF));
    appendInteger(out, static_cast<std::int64_t>(count));
}

void appendDouble(Data& out, std::uint8_t marker, double number) {
    out.push_back(marker);
    appendBigEndian(out, std::bit_cast<std::uint64_t>(number), 8);
}

bool isAscii(std::string_view text) {
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::u16string utf16(std::string_view text) {
    std::u16string units;
    for (const char32_t scalar : text::scalars(text)) {
        if (scalar > 0xFFFF) {
            // U+1F600 leaves the offset 0xF600 and becomes the surrogates 0xD83D 0xDE00.
            const char32_t offset = scalar - 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(scalar));
        }
    }
    return units;
}

void appendString(Data& out, std::string_view text) {
    if (isAscii(text)) {
        appendHeader(out, asciiType, text.size());
        out.insert(out.end(), text.begin(), text.end());
        return;
    }
    const std::u16string units = utf16(text);
    // The count is in UTF-16 units, not characters, so a surrogate pair counts as two.
    appendHeader(out, unicodeType, units.size());
    for (const char16_t unit : units) {
        appendBigEndian(out, unit, 2);
    }
}

/// One object of the file: a value, or a dictionary key, with the objects it refers to.
struct Object {
    // Exactly one of `value` and `key` is set; both point into the caller's tree, which must
    // outlive the object.
    const PropertyList* value = nullptr;
    const std::string* key = nullptr;
    /// An array's elements, or a dictionary's keys followed by its values.
    std::vector<std::size_t> references;

    static Object forValue(const PropertyList& value) { return Object{&value, nullptr, {}}; }
    static Object forKey(const std::string& key) { return Object{nullptr, &key, {}}; }
};

/// Numbers the objects depth first, a container before its contents and a dictionary's keys
/// before its values. Equal strings and equal numbers share one object; a boolean is its own kind
/// and never shares with the integers 0 or 1.
class Objects {
public:
    explicit Objects(const PropertyList& top) { add(top); }

    const std::vector<Object>& all() const { return objects_; }

private:
    enum class Kind { string, integer, real };

    std::size_t add(const PropertyList& value) {
        if (const std::string* text = value.string()) {
            return shared(Kind::string, *text, Object::forValue(value));
        }
        if (const auto integer = value.integer()) {
            return shared(Kind::integer, bitsOf(static_cast<std::uint64_t>(*integer)),
                          Object::forValue(value));
        }
        if (const auto* real = std::get_if<double>(&value.value())) {
            // Compared by bit pattern, so 0.0 and -0.0 remain two objects.
            return shared(Kind::real, bitsOf(std::bit_cast<std::uint64_t>(*real)), Object::forValue(value));
        }
        // The slot is taken before the contents are added, which puts a container ahead of them
        // and the top value at index 0. It is kept as an index because the recursion can
        // reallocate `objects_`.
        const std::size_t index = objects_.size();
        objects_.push_back(Object::forValue(value));
        std::vector<std::size_t> references;
        if (const PropertyList::Array* elements = value.array()) {
            for (const PropertyList& element : *elements) {
                references.push_back(add(element));
            }
        } else if (const PropertyList::Dictionary* entries = value.dictionary()) {
            // For {"a": 1, "b": "a"}, visited in that order, the dictionary is 0, the keys 1 and
            // 2, the integer 3, and the second value shares 1: the references are 1, 2, 3, 1.
            for (const auto& entry : *entries) {
                references.push_back(shared(Kind::string, entry.first, Object::forKey(entry.first)));
            }
            for (const auto& entry : *entries) {
                references.push_back(add(entry.second));
            }
        }
        objects_[index].references = std::move(references);
        return index;
    }

    // A key and a string value with equal text share whichever came first; both are encoded by
    // `appendString`, so the bytes are the same.
    std::size_t shared(Kind kind, const std::string& content, Object object) {
        const auto [found, isNew] = unique_.try_emplace({kind, content}, objects_.size());
        if (isNew) {
            objects_.push_back(std::move(object));
        }
        return found->second;
    }

    // The bytes stay in host order, since they serve only as a lookup key and never reach the
    // output.
    static std::string bitsOf(std::uint64_t bits) {
        return std::string(reinterpret_cast<const char*>(&bits), sizeof bits);
    }

    std::vector<Object> objects_;
    std::map<std::pair<Kind, std::string>, std::size_t> unique_;
};

struct ObjectWriter {
    Data& out;
    const Object& object;
    std::size_t referenceWidth;

    void operator()(bool flag) const { out.push_back(flag ? trueMarker : falseMarker); }
    void operator()(std::int64_t number) const { appendInteger(out, number); }
    void operator()(double number) const { appendDouble(out, realMarker, number); }
    void operator()(const std::string& text) const { appendString(out, text); }
    void operator()(const PropertyList::Data& bytes) const {
        appendHeader(out, dataType, bytes.size());
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    void operator()(PropertyList::Date date) const {
        appendDouble(out, dateMarker, date.secondsSince1970 - AbsoluteTime::secondsFrom1970To2001);
    }
    void operator()(const PropertyList::Array& elements) const {
        appendHeader(out, arrayType, elements.size());
        appendReferences();
    }
    void operator()(const PropertyList::Dictionary& entries) const {
        // The count is of entries, so a reader expects twice as many references: keys, then
        // values.
        appendHeader(out, dictionaryType, entries.size());
        appendReferences();
    }

    void appendReferences() const {
        for (const std::size_t reference : object.references) {
            appendBigEndian(out, reference, referenceWidth);
        }
    }
};

void appendTrailer(Data& out, std::size_t offsetWidth, std::size_t referenceWidth, std::size_t objectCount,
                   std::size_t offsetTableStart) {
    out.insert(out.end(), 6, 0); // five unused bytes and the sort version
    out.push_back(static_cast<std::uint8_t>(offsetWidth));
    out.push_back(static_cast<std::uint8_t>(referenceWidth));
    appendBigEndian(out, objectCount, 8);
    appendBigEndian(out, 0, 8); // the top object is the first
    appendBigEndian(out, offsetTableStart, 8);
}

} // namespace

PropertyList::Data write(const PropertyList& value) {
    const Objects objects(value);
    const std::vector<Object>& all = objects.all();
    // The greatest index is one less than the count, so 256 objects still take one-byte
    // references. The list holds at least the top object, so the subtraction cannot wrap.
    const std::size_t referenceWidth = widthFor(all.size() - 1);

    Data out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::size_t> offsets;
    offsets.reserve(all.size());
    for (const Object& object : all) {
        offsets.push_back(out.size());
        if (object.key) {
            appendString(out, *object.key);
        } else {
            std::visit(ObjectWriter{out, object, referenceWidth}, object.value->value());
        }
    }

    const std::size_t offsetTableStart = out.size();
    // Offsets grow with each object, so the last is the greatest and sets the width for all.
    const std::size_t offsetWidth = widthFor(offsets.back());
    for (const std::size_t offset : offsets) {
        appendBigEndian(out, offset, offsetWidth);
    }
    appendTrailer(out, offsetWidth, referenceWidth, all.size(), offsetTableStart);
    return out;
}

} // namespace kestrova::BinaryPropertyList
