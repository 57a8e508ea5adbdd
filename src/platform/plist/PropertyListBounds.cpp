#include "platform/plist/PropertyListBounds.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrova::platform::PropertyListBounds {

namespace {

/// The big-endian unsigned number of `width` bytes at `at`; nothing past the end or wider than 8.
std::optional<std::uint64_t> bigEndian(std::string_view bytes, std::uint64_t at, std::uint64_t width) {
    if (width == 0 || width > 8 || at > bytes.size() || bytes.size() - at < width) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::uint64_t index = 0; index < width; ++index) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + index]);
    }
    return value;
}

/// A binary list as its trailer lays it out.
struct BinaryLayout {
    std::string_view bytes;
    std::uint64_t offsetWidth = 0;
    std::uint64_t referenceWidth = 0;
    std::uint64_t objects = 0;
    std::uint64_t root = 0;
    std::uint64_t table = 0;
    /// Where the objects end.
    std::uint64_t end = 0;
};

std::optional<BinaryLayout> layoutOf(std::string_view bytes) {
    constexpr std::uint64_t headerSize = 8;
    constexpr std::uint64_t trailerSize = 32;
    if (bytes.size() < headerSize + trailerSize) {
        return std::nullopt;
    }
    const std::uint64_t trailer = bytes.size() - trailerSize;
    const auto offsetWidth = bigEndian(bytes, trailer + 6, 1);
    const auto referenceWidth = bigEndian(bytes, trailer + 7, 1);
    const auto objects = bigEndian(bytes, trailer + 8, 8);
    const auto root = bigEndian(bytes, trailer + 16, 8);
    const auto table = bigEndian(bytes, trailer + 24, 8);
    if (!offsetWidth || !referenceWidth || !objects || !root || !table || *offsetWidth == 0 ||
        *offsetWidth > 8 || *referenceWidth == 0 || *referenceWidth > 8 || *table > trailer ||
        *objects > (trailer - *table) / *offsetWidth || *root >= *objects) {
        return std::nullopt;
    }
    return BinaryLayout{bytes, *offsetWidth, *referenceWidth, *objects, *root, *table, *table};
}

/// How many items or units the object at `at`, of marker `marker`, holds, and where they start.
struct Extent {
    std::uint64_t count = 0;
    std::uint64_t start = 0;
};

/// Nothing when a count too large for the marker is damaged.
std::optional<Extent> extentOf(std::string_view bytes, std::uint64_t at, std::uint64_t marker) {
    if ((marker & 0xF) != 0xF) {
        return Extent{marker & 0xF, at + 1};
    }
    const auto countMarker = bigEndian(bytes, at + 1, 1);
    if (!countMarker || (*countMarker >> 4) != 0x1 || (*countMarker & 0xF) > 3) {
        return std::nullopt;
    }
    const std::uint64_t width = std::uint64_t{1} << (*countMarker & 0xF);
    const auto count = bigEndian(bytes, at + 2, width);
    return count ? std::optional(Extent{*count, at + 2 + width}) : std::nullopt;
}

/// Whether a string object at `at` holds U+0000; false when it is no string or cannot be read,
/// which libplist then refuses itself. libplist cuts an ASCII one short at the NUL, and keeps a
/// UTF-16 one with a length its C string does not have, aborting the process when such a string
/// is read as a dictionary key; the XML form refuses one too.
bool stringHoldsNul(const BinaryLayout& layout, std::uint64_t at) {
    const std::string_view bytes = layout.bytes;
    const auto marker = bigEndian(bytes, at, 1);
    constexpr std::uint64_t asciiType = 0x5;
    constexpr std::uint64_t utf16Type = 0x6;
    if (!marker || ((*marker >> 4) != asciiType && (*marker >> 4) != utf16Type)) {
        return false;
    }
    const std::uint64_t unitSize = (*marker >> 4) == asciiType ? 1 : 2;
    const std::optional<Extent> extent = extentOf(bytes, at, *marker);
    if (!extent || extent->start > bytes.size() ||
        extent->count > (bytes.size() - extent->start) / unitSize) {
        return false;
    }
    const std::string_view text = bytes.substr(extent->start, extent->count * unitSize);
    for (std::size_t unit = 0; unit < text.size(); unit += unitSize) {
        if (text.substr(unit, unitSize).find_first_not_of('\0') == std::string_view::npos) {
            return true;
        }
    }
    return false;
}

/// The references of a container: `count` of them from `at`.
struct Container {
    std::uint64_t at = 0;
    std::uint64_t count = 0;
};

enum class ObjectKind { leaf, container, damaged };

/// What object `object` is; for a container, where its references lie (a dictionary's keys and
/// values alike, for libplist reads both).
ObjectKind objectAt(const BinaryLayout& layout, std::uint64_t object, Container& container) {
    const auto offset =
        object < layout.objects
            ? bigEndian(layout.bytes, layout.table + object * layout.offsetWidth, layout.offsetWidth)
            : std::nullopt;
    const auto marker = offset && *offset < layout.end ? bigEndian(layout.bytes, *offset, 1) : std::nullopt;
    if (!marker) {
        return ObjectKind::damaged;
    }
    constexpr std::uint64_t arrayType = 0xA;
    constexpr std::uint64_t setType = 0xC;
    constexpr std::uint64_t dictionaryType = 0xD;
    const std::uint64_t type = *marker >> 4;
    if (type != arrayType && type != setType && type != dictionaryType) {
        return stringHoldsNul(layout, *offset) ? ObjectKind::damaged : ObjectKind::leaf;
    }
    const std::optional<Extent> extent = extentOf(layout.bytes, *offset, *marker);
    const std::uint64_t room =
        extent && extent->start <= layout.end ? (layout.end - extent->start) / layout.referenceWidth : 0;
    const std::uint64_t perEntry = type == dictionaryType ? 2 : 1;
    if (!extent || extent->count > room / perEntry) {
        return ObjectKind::damaged;
    }
    container = {extent->start, extent->count * perEntry};
    return ObjectKind::container;
}

} // namespace

bool binaryWithin(std::string_view bytes) {
    const std::optional<BinaryLayout> layout = layoutOf(bytes);
    if (!layout) {
        return false;
    }
    // Depth first, one frame per open container: the walk itself needs no more room than the
    // nesting allowed.
    struct Frame {
        Container container;
        std::uint64_t next = 0;
    };
    std::vector<Frame> frames;
    std::uint64_t budget = bytes.size();
    std::optional<std::uint64_t> object = layout->root;
    while (true) {
        if (object) {
            if (budget-- == 0) {
                return false;
            }
            Container container;
            const ObjectKind kind = objectAt(*layout, *object, container);
            if (kind == ObjectKind::damaged) {
                return false;
            }
            if (kind == ObjectKind::container) {
                if (frames.size() >= maxNesting) {
                    return false;
                }
                frames.push_back({container, 0});
            }
        }
        object.reset();
        while (!frames.empty() && frames.back().next == frames.back().container.count) {
            frames.pop_back();
        }
        if (frames.empty()) {
            return true;
        }
        Frame& frame = frames.back();
        object = bigEndian(bytes, frame.container.at + frame.next * layout->referenceWidth,
                           layout->referenceWidth);
        ++frame.next;
        if (!object) {
            return false;
        }
    }
}

namespace {

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

/// Whether the tag name at `at` is exactly `name`.
bool namesTag(std::string_view xml, std::size_t at, std::string_view name) {
    if (!startsWith(xml, at, name)) {
        return false;
    }
    const std::size_t after = at + name.size();
    return after == xml.size() || std::string_view(" \t\r\n/>").find(xml[after]) != std::string_view::npos;
}

/// Where the markup from `at` ends: the '>' after `terminator` outside quotes. Nothing when it has
/// no end, holds '<' (so that readers that know quotes and those that do not find the same tags),
/// or, with `noSubset`, a '[' outside quotes (a declaration's subset, which readers skip unalike).
std::optional<std::size_t> markupEnd(std::string_view xml, std::size_t at, std::string_view terminator,
                                     bool noSubset) {
    char quote = 0;
    for (std::size_t index = at + 1; index < xml.size(); ++index) {
        const char character = xml[index];
        if (character == '<') {
            return std::nullopt;
        }
        if (quote != 0) {
            quote = character == quote ? 0 : quote;
        } else if (character == '"' || character == '\'') {
            quote = character;
        } else if (noSubset && character == '[') {
            return std::nullopt;
        } else if (startsWith(xml, index, terminator)) {
            return index + terminator.size() - 1;
        }
    }
    return std::nullopt;
}

/// The tags of array and dictionary a reader may take anything in `text` for.
std::size_t possibleOpenings(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        count += startsWith(text, at, "<array") || startsWith(text, at, "<dict") ? 1 : 0;
    }
    return count;
}

} // namespace

bool xmlWithin(std::string_view xml) {
    // For each open container, the keys it holds.
    std::vector<std::size_t> entries;
    // Openings in comments and character data: no reader should take them for tags, but they count.
    std::size_t unseen = 0;
    std::size_t at = xml.find('<');
    while (at != std::string_view::npos) {
        std::size_t end = 0;
        if (startsWith(xml, at, "<!--") || startsWith(xml, at, "<![CDATA[")) {
            const std::string_view closer = xml[at + 2] == '-' ? "-->" : "]]>";
            const std::size_t close = xml.find(closer, at + 4);
            const std::size_t stop = close == std::string_view::npos ? xml.size() : close + closer.size();
            unseen += possibleOpenings(xml.substr(at, stop - at));
            end = stop - 1;
        } else {
            const bool instruction = startsWith(xml, at, "<?");
            const auto markup = markupEnd(xml, at, instruction ? "?>" : ">", startsWith(xml, at, "<!"));
            if (!markup) {
                return false;
            }
            end = *markup;
            const bool closing = xml[at + 1] == '/';
            const std::size_t name = at + (closing ? 2 : 1);
            const bool container = namesTag(xml, name, "array") || namesTag(xml, name, "dict");
            if (closing && container && !entries.empty()) {
                entries.pop_back();
            } else if (!closing && (startsWith(xml, at, "<array") || startsWith(xml, at, "<dict")) &&
                       xml[end - 1] != '/') {
                entries.push_back(0);
            } else if (!closing && namesTag(xml, name, "key") && !entries.empty() &&
                       ++entries.back() > maxXmlEntries) {
                return false;
            }
        }
        if (entries.size() + unseen > maxNesting) {
            return false;
        }
        at = xml.find('<', end + 1);
    }
    return true;
}

} // namespace kestrova::platform::PropertyListBounds
