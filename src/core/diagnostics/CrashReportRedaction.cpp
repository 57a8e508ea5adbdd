/*
 * Replaces the free text in a crash report with a placeholder while keeping its structure
 * readable. The entry point tries the two-part JSON form first and falls back to the plain form
 * when that yields nothing. Both paths end in redactMessage, which decides for one string how much
 * of it may be shown. The JSON path parses the body, rewrites values under one key and prints it
 * again, while the plain path goes line by line, carrying a flag that tells whether the current
 * line lies in an information block.
 */
#include "core/diagnostics/CrashReportRedaction.hpp"

#include "core/support/Regex.hpp"
#include "core/support/Text.hpp"

#include <cstddef>
#include <nlohmann/json.hpp>

namespace kestrova::CrashReportRedaction {
namespace {

using Json = nlohmann::json;

/// The longest head either alternative of `safeHead` can match (a 200-character path, ".cpp:",
/// six digits, ": "): a longer head is refused before any pattern runs over it.
constexpr std::size_t maxSafeHeadLength = 213;

/// Parsing and writing JSON recurse once per level, so a body nested deeper than any real report
/// counts as unreadable rather than being allowed to exhaust the stack.
constexpr std::size_t maxJsonDepth = 128;

// Matched only at the very start of a line, so an indented occurrence does not open a block.
constexpr std::string_view blockPrefix = "Application Specific Information:";
constexpr std::string_view jsonWhiteSpace = " \t\r\n";

/// A head that may be kept before a marker: a source location of ours ("Path/File.cpp:12: ") or
/// the opening of an uncaught-exception message.
bool isSafeHead(std::string_view head) {
    // The whole head has to match: "App/Main.cpp:12: " passes, but "see App/Main.cpp:12: " fails
    // because a path may not contain a space.
    static const Regex safeHead(
        R"([A-Za-z0-9_./+-]{1,200}\.cpp:[0-9]{1,6}: )"
        R"(|\*\*\* Terminating app due to uncaught exception '[A-Za-z0-9_]{1,80}', )");
    return head.size() <= maxSafeHeadLength && safeHead.matchesWhole(utf16(head));
}

struct MarkerMatch {
    std::size_t position;
    std::string_view marker;
};

/// The marker that starts earliest; on a tie the one listed first.
std::optional<MarkerMatch> earliestMarker(std::string_view text) {
    std::optional<MarkerMatch> best;
    for (const std::string_view marker : messageMarkers) {
        const std::size_t position = text.find(marker);
        // The strict comparison keeps the marker listed first on a tie. "Fatal error: x" matches
        // both "Fatal error: " and "Fatal error:" at position 0, and the form with the space wins.
        if (position != std::string_view::npos && (!best || position < best->position)) {
            best = MarkerMatch{position, marker};
        }
    }
    return best;
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Counts open brackets in one pass without parsing, skipping those inside string literals; a
// backslash hides the next byte, so an escaped quote does not end the string. With a limit of 128
// the 129th open level gives true.
bool nestsDeeperThan(std::string_view json, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char byte : json) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (byte == '\\') {
                escaped = true;
            } else if (byte == '"') {
                inString = false;
            }
        } else if (byte == '"') {
            inString = true;
        } else if (byte == '{' || byte == '[') {
            if (++depth > limit) {
                return true;
            }
        } else if ((byte == '}' || byte == ']') && depth > 0) {
            // A stray closing bracket at depth 0 is ignored, because the unsigned counter would
            // wrap. Judging malformed text is left to the parser.
            --depth;
        }
    }
    return false;
}

/// The text as a JSON object; nothing when it is not one, cannot be read or nests too deeply.
std::optional<Json> parsedObject(std::string_view text) {
    if (nestsDeeperThan(text, maxJsonDepth)) {
        return std::nullopt;
    }
    // With exceptions turned off, a failed parse gives a discarded value. That is not an object
    // either, so the one check below covers both cases.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!value.is_object()) {
        return std::nullopt;
    }
    return value;
}

// An empty list counts as holding only strings, so it stays an empty array.
bool holdsOnlyStrings(const Json& list) {
    for (const Json& item : list) {
        if (!item.is_string()) {
            return false;
        }
    }
    return true;
}

// A string, or a list made only of strings, keeps its shape and is redacted text by text. Any
// other value, such as a number, an object or a mixed list, is replaced whole by the placeholder.
Json redactedInformation(const Json& value) {
    if (value.is_string()) {
        return redactMessage(value.get_ref<const std::string&>());
    }
    if (value.is_array() && holdsOnlyStrings(value)) {
        Json list = Json::array();
        for (const Json& item : value) {
            list.push_back(redactMessage(item.get_ref<const std::string&>()));
        }
        return list;
    }
    return std::string(hidden);
}

void redactInformation(Json& body) {
    const auto found = body.find("asi");
    if (found == body.end() || !found->is_object()) {
        return;
    }
    // The binding refers to the stored value, so assigning to it changes the body in place; the
    // keys stay.
    for (auto& [key, value] : found->items()) {
        value = redactedInformation(value);
    }
}

// Tells a damaged JSON body from text that was never JSON: only the first character after white
// space has to be an opening brace.
bool looksLikeObject(std::string_view text) {
    const std::size_t first = text.find_first_not_of(jsonWhiteSpace);
    return first != std::string_view::npos && text[first] == '{';
}

// The flag belongs to redactText and carries the block state from one line to the next. The prefix
// opens a block, and any message on that same line is redacted too; a blank line closes it, after
// which lines pass unchanged until the next prefix.
std::string redactedLine(std::string_view line, bool& inBlock) {
    if (line.substr(0, blockPrefix.size()) == blockPrefix) {
        inBlock = true;
        const std::string message = text::trimmingSpacesAndTabs(line.substr(blockPrefix.size()));
        if (message.empty()) {
            return std::string(line);
        }
        return std::string(blockPrefix) + " " + redactMessage(message);
    }
    if (!inBlock) {
        return std::string(line);
    }
    if (isBlank(line)) {
        inBlock = false;
        return std::string(line);
    }
    return redactMessage(line);
}

} // namespace

// An entry is printed word for word, both as a whole message and as the text after a marker, so it
// must be fixed wording without any variable part.
const std::set<std::string, std::less<>>& fixedMessages() {
    static const std::set<std::string, std::less<>> messages{
        "abort() called",
        "Unexpectedly found nil while unwrapping an Optional value",
        "Unexpectedly found nil while implicitly unwrapping an Optional value",
        "Index out of range",
        "Array index is out of range",
        "Division by zero",
        "Range requires lowerBound <= upperBound",
        "Can't form Range with upperBound < lowerBound",
        "Not enough bits to represent the passed value",
        "Double value cannot be converted to Int because it is either infinite or NaN",
    };
    return messages;
}

std::string redact(std::string_view text) {
    if (auto redacted = redactIPS(text)) {
        return std::move(*redacted);
    }
    return redactText(text);
}

std::optional<std::string> redactIPS(std::string_view text) {
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view header = text.substr(0, lineEnd);
    const std::string_view bodyText = text.substr(lineEnd + 1);
    if (!parsedObject(header)) {
        return std::nullopt;
    }
    std::optional<Json> body = parsedObject(bodyText);
    if (!body) {
        if (looksLikeObject(bodyText)) {
            return std::string(header) + "\n" + std::string(hidden);
        }
        return std::nullopt;
    }
    redactInformation(*body);
    // The header is copied as it was read, and only the body is written anew. The replace handler
    // substitutes bytes that are not valid UTF-8, where the default would throw.
    return std::string(header) + "\n" + body->dump(2, ' ', false, Json::error_handler_t::replace);
}

// A line break is added only where one was found, so "a\nb" gives two lines and one break, and a
// text ending in a break gets no extra one.
std::string redactText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    bool inBlock = false;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        result +=
            redactedLine(text.substr(start, end == std::string_view::npos ? end : end - start), inBlock);
        if (end == std::string_view::npos) {
            return result;
        }
        result += '\n';
        start = end + 1;
    }
}

// Without a marker, or with a head that is not recognised, the whole message is hidden; an empty
// message is hidden as well. "App/Main.cpp:12: Fatal error: abc" has a safe head and an unknown
// rest, so it becomes "App/Main.cpp:12: Fatal error: (hidden)".
std::string redactMessage(std::string_view message) {
    std::string text = text::trimmingWhiteSpace(message);
    if (fixedMessages().contains(text)) {
        return text;
    }
    const auto match = earliestMarker(text);
    if (!match) {
        return std::string(hidden);
    }
    // The head is a view into the trimmed text, which therefore must stay unchanged until the
    // result is built.
    const std::string_view whole = text;
    const std::string_view head = whole.substr(0, match->position);
    if (!head.empty() && !isSafeHead(head)) {
        return std::string(hidden);
    }
    const std::string rest =
        text::trimmingSpacesAndTabs(whole.substr(match->position + match->marker.size()));
    if (rest.empty() || fixedMessages().contains(rest)) {
        return text;
    }
    // Trimming the marker and adding one space gives the same form for both spellings: "Fatal
    // error:x" also ends as "Fatal error: (hidden)".
    return std::string(head) + text::trimmingSpacesAndTabs(match->marker) + " " + std::string(hidden);
}

} // namespace kestrova::CrashReportRedaction
