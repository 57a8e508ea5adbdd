/*
 * Turns property-list values into libplist nodes and back by two mirrored recursions, with XML
 * text built on top. Writing visits a value with `NodeMaker`, where a null node means refusal and
 * travels up until the whole tree is given up; reading switches on the node's type in `fromNode`,
 * where an empty optional does the same. Both hand down a depth, counted from 0 at the root, that
 * ends the recursion at the nesting limit. XML input is checked for size and shape before libplist
 * parses it.
 */
#include "platform/plist/PlistConversion.hpp"

#include "core/support/AbsoluteTime.hpp"
#include "platform/plist/PropertyListBounds.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace kestrova::platform::PlistConversion {
namespace {

// Iterators and dictionary keys from libplist come from malloc, so they go back through `free`,
// not `delete`.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
using Malloced = std::unique_ptr<void, FreeDeleter>;

// libplist takes text as C strings, so "a\0b" would be stored as "a"; callers refuse such text
// instead.
bool holdsNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

// Declared ahead because it and `NodeMaker` call each other for nested values.
Node toNode(const PropertyList& value, int depth);

Node dateNode(PropertyList::Date date) {
    const double since2001 = date.secondsSince1970 - AbsoluteTime::secondsFrom1970To2001;
    if (!std::isfinite(since2001)) {
        return nullptr;
    }
    // Rounding down keeps the fraction non-negative: -0.25 becomes whole -1 and 750000
    // microseconds.
    const double whole = std::floor(since2001);
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    auto microseconds = std::llround((since2001 - whole) * 1e6);
    // Rounding can fill up the second: 5.9999999 gives 1000000 microseconds, which is carried to 6
    // seconds and 0 microseconds.
    const double seconds = microseconds == 1'000'000 ? whole + 1 : whole;
    // Tested after the carry, which can push the last second out of range, and before the cast,
    // which is undefined for a double that does not fit.
    if (seconds < lowest || seconds > highest) {
        return nullptr;
    }
    microseconds %= 1'000'000;
    return Node(plist_new_date(static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(microseconds)));
}

struct NodeMaker {
    // How many containers enclose the value; one at depth 63 is still made, one at 64 is refused.
    int depth;

    Node operator()(bool value) const { return Node(plist_new_bool(value ? 1 : 0)); }
    // libplist keeps every integer as 64 raw bits and writes them back as signed.
    Node operator()(std::int64_t value) const {
        return Node(plist_new_uint(static_cast<std::uint64_t>(value)));
    }
    Node operator()(double value) const { return Node(plist_new_real(value)); }
    Node operator()(const std::string& value) const {
        return holdsNul(value) ? nullptr : Node(plist_new_string(value.c_str()));
    }
    Node operator()(const PropertyList::Data& value) const {
        return Node(plist_new_data(reinterpret_cast<const char*>(value.data()), value.size()));
    }
    Node operator()(PropertyList::Date value) const { return dateNode(value); }
    Node operator()(const PropertyList::Array& items) const {
        if (depth >= maxNesting) {
            return nullptr;
        }
        Node array(plist_new_array());
        for (const auto& item : items) {
            Node node = toNode(item, depth + 1);
            // Returning here also frees the array with the items already in it.
            if (!node) {
                return nullptr;
            }
            // The array owns the node from here on, hence `release`; keeping it in `node` would
            // free it twice.
            plist_array_append_item(array.get(), node.release());
        }
        return array;
    }
    Node operator()(const PropertyList::Dictionary& entries) const {
        if (depth >= maxNesting) {
            return nullptr;
        }
        Node dictionary(plist_new_dict());
        for (const auto& [key, entry] : entries) {
            Node node = toNode(entry, depth + 1);
            // The key is tested before `c_str()` hides whatever follows a NUL; an entry that fails
            // takes the whole dictionary with it.
            if (holdsNul(key) || !node) {
                return nullptr;
            }
            plist_dict_set_item(dictionary.get(), key.c_str(), node.release());
        }
        return dictionary;
    }
};

Node toNode(const PropertyList& value, int depth) {
    return std::visit(NodeMaker{depth}, value.value());
}

std::optional<PropertyList> fromNode(plist_t node, int depth);

// libplist keeps integers above the signed range as unsigned, and only its XML text tells them
// apart from the negative numbers with the same bits.
bool fitsSigned(plist_t node) {
    std::uint64_t bits = 0;
    plist_get_uint_val(node, &bits);
    // Up to 2^63 - 1 the signed and unsigned readings agree, so the costly XML check is left to
    // larger bit patterns.
    if (bits <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return true;
    }
    // A copy stands alone as the root of its own XML text, apart from the tree that `node` belongs
    // to.
    Node single(plist_copy(node));
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(single.get(), &xml, &length);
    // With all 64 bits set the text reads -1 or 18446744073709551615, and the minus sign decides.
    // When no text comes back, the integer counts as too large.
    const bool negative = xml && std::string_view(xml, length).find("<integer>-") != std::string_view::npos;
    plist_to_xml_free(xml);
    return negative;
}

std::optional<PropertyList> integerFrom(plist_t node) {
    if (!fitsSigned(node)) {
        return std::nullopt;
    }
    std::uint64_t bits = 0;
    plist_get_uint_val(node, &bits);
    // The cast gives the bits their sign back: all 64 set become -1.
    return PropertyList(static_cast<std::int64_t>(bits));
}

std::optional<PropertyList> stringFrom(plist_t node) {
    std::uint64_t length = 0;
    // The pointer stays the node's, so the text is copied and not freed. Copying by length keeps a
    // NUL inside it visible to the check below.
    const char* text = plist_get_string_ptr(node, &length);
    std::string value = text ? std::string(text, length) : std::string();
    if (holdsNul(value)) {
        return std::nullopt;
    }
    return PropertyList(std::move(value));
}

PropertyList dataFrom(plist_t node) {
    std::uint64_t length = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
    // A null pointer yields empty data rather than a failure.
    return PropertyList(bytes ? PropertyList::Data(bytes, bytes + length) : PropertyList::Data());
}

PropertyList dateFrom(plist_t node) {
    std::int32_t seconds = 0;
    std::int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // libplist truncates the seconds toward zero and answers the fraction's size, so before 2001
    // the fraction counts backwards. (Within the first second before 2001 its sign is lost.)
    const double fraction = microseconds / 1e6;
    // For example, -1.5 arrives as -1 and 500000, and -1 - 0.5 restores it.
    const double since2001 = seconds < 0 ? seconds - fraction : seconds + fraction;
    return PropertyList(PropertyList::Date{since2001 + AbsoluteTime::secondsFrom1970To2001});
}

std::optional<PropertyList> arrayFrom(plist_t node, int depth) {
    PropertyList::Array items;
    plist_array_iter rawIterator = nullptr;
    plist_array_new_iter(node, &rawIterator);
    // Owned at once, so that the early return for a failed item frees it too.
    const Malloced iterator(rawIterator);
    while (true) {
        plist_t item = nullptr;
        plist_array_next_item(node, iterator.get(), &item);
        // A null item marks the end of the array; an empty one ends here on the first round.
        if (!item) {
            return PropertyList(std::move(items));
        }
        auto converted = fromNode(item, depth + 1);
        if (!converted) {
            return std::nullopt;
        }
        items.push_back(std::move(*converted));
    }
}

/// Calls `entry(key, node)` for each entry of a dictionary node until it answers false. In a damaged
/// dictionary a key may come without its node.
template <typename Entry> void forEachEntry(plist_t node, Entry entry) {
    plist_dict_iter rawIterator = nullptr;
    plist_dict_new_iter(node, &rawIterator);
    const Malloced iterator(rawIterator);
    while (true) {
        char* rawKey = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator.get(), &rawKey, &item);
        // Each round hands over a new key, freed when the round ends. The null test comes first
        // below, since a string cannot be built from a null pointer.
        const Malloced key(rawKey);
        if (!rawKey || !entry(std::string(rawKey), item)) {
            return;
        }
    }
}

std::optional<PropertyList> dictionaryFrom(plist_t node, int depth) {
    PropertyList::Dictionary entries;
    bool complete = true;
    // The first entry that fails stops the walk and discards those gathered so far. A repeated key
    // keeps its last value.
    forEachEntry(node, [&](std::string key, plist_t item) {
        auto converted = fromNode(item, depth + 1);
        complete = converted.has_value();
        if (complete) {
            entries.insert_or_assign(std::move(key), std::move(*converted));
        }
        return complete;
    });
    return complete ? std::optional(PropertyList(std::move(entries))) : std::nullopt;
}

std::optional<PropertyList> fromNode(plist_t node, int depth) {
    // Catches the missing node of a damaged dictionary entry, before its type is asked for.
    if (!node) {
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PropertyList(value != 0);
    }
    case PLIST_UINT:
        return integerFrom(node);
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PropertyList(value);
    }
    case PLIST_STRING:
        return stringFrom(node);
    case PLIST_DATA:
        return dataFrom(node);
    case PLIST_DATE:
        return dateFrom(node);
    case PLIST_ARRAY:
        // The same limit as in `NodeMaker`, so whatever nesting can be written can be read back.
        return depth < maxNesting ? arrayFrom(node, depth) : std::nullopt;
    case PLIST_DICT:
        return depth < maxNesting ? dictionaryFrom(node, depth) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

Node toNode(const PropertyList& value) {
    return toNode(value, 0);
}

std::optional<PropertyList> fromNode(plist_t node) {
    return fromNode(node, 0);
}

std::optional<PropertyList::Dictionary> dictionaryFromXml(const std::string& xml) {
    // The bounds come before the parser, which would otherwise build the tree of an overly deep
    // text first; the size limit also keeps the length within 32 bits.
    if (xml.empty() || xml.size() > maxXmlSize || !PropertyListBounds::xmlWithin(xml)) {
        return std::nullopt;
    }
    plist_t rawRoot = nullptr;
    plist_from_xml(xml.c_str(), static_cast<std::uint32_t>(xml.size()), &rawRoot);
    const Node root(rawRoot);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return std::nullopt;
    }
    PropertyList::Dictionary entries;
    // The root dictionary is the first level of nesting.
    forEachEntry(root.get(), [&](std::string key, plist_t item) {
        if (auto converted = fromNode(item, 1)) {
            entries.insert_or_assign(std::move(key), std::move(*converted));
        }
        // Goes on after a dropped entry, unlike `dictionaryFrom`, where one failure ends the walk.
        return true;
    });
    return entries;
}

namespace {

std::optional<std::string> xmlOf(const Node& root) {
    // A null root is how the conversion reports a value it refused.
    if (!root) {
        return std::nullopt;
    }
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml) {
        return std::nullopt;
    }
    // Copied out first, because the buffer is libplist's and is freed on the next line, ahead of
    // the size check's return.
    std::string text(xml, length);
    plist_to_xml_free(xml);
    if (text.size() > maxXmlSize) {
        return std::nullopt;
    }
    return text;
}

} // namespace

std::optional<std::string> xmlFromDictionary(const PropertyList::Dictionary& entries) {
    // Calling the visitor directly spares copying the entries into a `PropertyList`; depth 0 makes
    // the dictionary the root, just as `toNode` would.
    return xmlOf(NodeMaker{0}(entries));
}

std::optional<std::string> xmlFromValue(const PropertyList& value) {
    return xmlOf(toNode(value));
}

} // namespace kestrova::platform::PlistConversion
