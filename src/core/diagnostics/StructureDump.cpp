/*
 * Renders one read of Mail's focused window as indented text, letting a role or identifier through
 * only when it passes an allow rule. After the statuses that have nothing to show, it collects
 * lines for the focus, the cross-check and the window tree, then joins them. The focus line and
 * the tree nodes share one helper for describing an element. Refused text becomes a placeholder,
 * while an absent value is left out or shown as "?" or "-", so the two can be told apart.
 */
#include "core/diagnostics/StructureDump.hpp"

#include "core/commands/CommandContextRules.hpp"
#include "core/support/Regex.hpp"

#include <array>
#include <cstddef>
#include <fmt/format.h>
#include <string_view>
#include <vector>

namespace kestrova::StructureDump {
namespace {

using Lines = std::vector<std::string>;

// Three characters are "AX" and at least one letter.
constexpr std::size_t minRoleLength = 3;
constexpr std::size_t maxRoleLength = 48;
constexpr std::size_t maxIdentifierLength = 80;
/// "message.replyTo.123", the longest header-field identifier: a longer text is refused before
/// the pattern runs over it.
constexpr std::size_t maxHeaderFieldLength = 19;
// The space is missing here, so an identifier with spaces can pass only as one of the known
// identifiers.
constexpr std::string_view identifierCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.:-";
constexpr std::array<std::string_view, 4> keptIdentifierPrefixes{"Mail.", "_NS:", "_MAIL_", "com.apple."};

bool isAsciiLetter(char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

/// The identifiers of message header fields ("message.to.2").
bool isHeaderField(std::string_view value) {
    // The number has one to three digits: "message.to.12" matches, "message.to.1234" does not.
    static const Regex headerField(R"(message\.(from|to|cc|bcc|replyTo|sender)\.[0-9]{1,3})");
    return value.size() <= maxHeaderFieldLength && headerField.matchesWhole(utf16(value));
}

bool hasKeptPrefix(std::string_view value) {
    for (const std::string_view prefix : keptIdentifierPrefixes) {
        // Taking the substring from position 0 is valid for any length; a value shorter than the
        // prefix simply compares unequal.
        if (value.substr(0, prefix.size()) == prefix) {
            return true;
        }
    }
    return false;
}

std::string flag(bool value) {
    return value ? "true" : "false";
}

// An absent value prints as "?", so that something unreadable is not taken for false.
std::string flag(std::optional<bool> value) {
    return value ? flag(*value) : "?";
}

// The role always takes the first place, as "?" when absent, whereas an absent subrole or
// identifier is dropped. A refused one still appears, as the placeholder.
Lines parts(const std::optional<std::string>& role, const std::optional<std::string>& subrole,
            const std::optional<std::string>& identifier) {
    Lines result{safeRole(role).value_or("?")};
    if (const auto safe = safeRole(subrole)) {
        result.push_back("subrole=" + *safe);
    }
    if (const auto safe = safeIdentifier(identifier)) {
        result.push_back("id=" + *safe);
    }
    return result;
}

std::string ancestorsText(const FocusSnapshot& focus) {
    if (focus.ancestorRoles.empty()) {
        return "-";
    }
    Lines ancestors;
    for (std::size_t index = 0; index < focus.ancestorRoles.size(); ++index) {
        std::string ancestor = safeRole(focus.ancestorRoles[index]).value_or("?");
        // Roles and identifiers are parallel lists matched by index. The identifier list may be
        // shorter, so its length is checked before each access.
        if (index < focus.ancestorIdentifiers.size()) {
            if (const auto safe = safeIdentifier(focus.ancestorIdentifiers[index])) {
                ancestor += " id=" + *safe;
            }
        }
        ancestors.push_back(std::move(ancestor));
    }
    return fmt::format("{}", fmt::join(ancestors, " > "));
}

// Without a snapshot a single line replaces the whole focus section, including the Command Context
// line.
void appendFocus(const std::optional<FocusSnapshot>& focus, Lines& lines) {
    if (!focus) {
        lines.emplace_back("Focus: unreadable (Pass-through)");
        return;
    }
    lines.push_back(
        "Focus: " +
        fmt::format("{}", fmt::join(parts(focus->role, focus->subrole, focus->identifier), "  ")) +
        "  editable=" + flag(focus->isEditable) + "  modalUIOpen=" + flag(focus->modalUIOpen));
    lines.push_back("Ancestors (nearest first): " + ancestorsText(*focus));
    lines.push_back("Ancestor walk reached the window: " + flag(focus->ancestorWalkReachedWindow));
    lines.push_back("Window: " + safeRole(focus->windowRole).value_or("-") + " / " +
                    safeRole(focus->windowSubrole).value_or("-") +
                    "  hasMessageList=" + flag(focus->windowHasMessageList) +
                    "  lacksMessageList=" + flag(focus->windowLacksMessageList) +
                    "  hasSubjectField=" + flag(focus->windowHasSubjectField));
    if (focus->readPastStaleSearchField) {
        lines.emplace_back(
            "Mail reported its search field as focused; the message list has the focus (read instead)");
    }
    // The context is worked out from the same snapshot as the lines above, so the report shows the
    // result next to its inputs.
    lines.push_back("Command Context: " + contextName(CommandContextRules::classify(focus)));
}

std::string focusCheckLine(const FocusCrossCheck& check) {
    return "Focus check: focused element AXFocused=" + flag(check.focusedClaimsFocus) +
           "  reaches window=" + flag(check.focusedReachesWindow) + "  message list AXFocused=" +
           (check.hasMessageList ? flag(check.messageListClaimsFocus) : "no list");
}

// Prints the node before its children and indents two spaces per level; the root starts at depth
// 1, below its caption. An unreadable node still shows its child count, and any children it holds
// are printed too.
void append(const AXStructureNode& node, int depth, Lines& lines) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    const std::string children = "children=" + std::to_string(node.childCount);
    if (node.readFailed) {
        lines.push_back(indent + "<unreadable>  " + children);
    } else {
        Lines description = parts(node.role, node.subrole, node.identifier);
        description.push_back(children);
        lines.push_back(indent + fmt::format("{}", fmt::join(description, "  ")));
    }
    for (const AXStructureNode& child : node.children) {
        append(child, depth + 1, lines);
    }
    // The count is converted to a signed type for the comparison and subtraction. With 10 children
    // reported and 3 read, the line says 7 more. When none were read it is left out, as the
    // children= value already gives the number.
    const auto read = static_cast<long long>(node.children.size());
    if (read > 0 && node.childCount > read) {
        lines.push_back(indent + "  … " + std::to_string(node.childCount - read) + " more");
    }
}

} // namespace

// Membership bypasses the length, character and prefix rules in safeIdentifier, so an entry must
// be a fixed name that cannot contain user text. The comparison is exact, spelling and case
// included.
const std::unordered_set<std::string>& knownIdentifiers() {
    static const std::unordered_set<std::string> identifiers{
        "Main Window",
        "Main Window Preview Pane Vertical",
        "Main Window Preview Pane Horizontal",
        "message_view",
        "MailboxView",
        "MailboxesOutlineView",
        "mailbox",
        "mailbox_title",
        "mailbox_badge",
        "NSOutlineViewDisclosureButtonKey",
        "message_header",
        "message.header.content",
        "message.timestamp",
        "message.attachment",
        "message.link",
        "message.mailbox",
        "reply",
        "reply_all",
        "forward",
        "delete",
        "send",
        "sendLater",
        "popup_from",
        "popup_signature",
        "label_from",
        "label_subject",
        "label_signature",
        "label_cc",
        "lablel_to",
        "label_to",
        "SGBanner.titleLabel",
        "SGBanner.subtitleLabel",
        "SGBanner.actionButton",
        "SGBanner.closeButton",
    };
    return identifiers;
}

std::string render(const MailStructureReading& reading) {
    switch (reading.status) {
    case MailStructureReading::Status::accessibilityNotGranted:
        return "Not read: Accessibility permission is off.";
    case MailStructureReading::Status::mailNotRunning:
        return "Not read: Mail is not running.";
    case MailStructureReading::Status::read:
    // A missing window does not end the report: the focus lines are still written, and the tree is
    // replaced by "Focused window: none".
    case MailStructureReading::Status::noFocusedWindow:
        break;
    }
    Lines lines{"Structure only: roles, subroles and identifiers. No titles, values or descriptions."};
    appendFocus(reading.focus, lines);
    if (reading.focusCheck) {
        lines.push_back(focusCheckLine(*reading.focusCheck));
    }
    if (reading.window) {
        lines.emplace_back("Focused window:");
        append(*reading.window, 1, lines);
        if (reading.truncated) {
            lines.emplace_back("(cut short: node limit reached)");
        }
    } else {
        lines.emplace_back("Focused window: none");
    }
    return fmt::format("{}", fmt::join(lines, "\n"));
}

std::optional<std::string> safeRole(const std::optional<std::string>& value) {
    if (!value) {
        return std::nullopt;
    }
    const std::string_view role = *value;
    // ASCII letters are one character each, so counting bytes counts characters here; any other
    // byte, a carriage return included, fails the rule anyway.
    bool keep = role.size() >= minRoleLength && role.size() <= maxRoleLength && role.substr(0, 2) == "AX";
    // Starts after the "AX" prefix and stops at the first byte that is not a letter. "AXButton" is
    // kept; "AXMenu Item" and the bare "AX" become the placeholder.
    for (std::size_t index = 2; keep && index < role.size(); ++index) {
        keep = isAsciiLetter(role[index]);
    }
    return keep ? *value : std::string(hidden);
}

// An absent or empty identifier gives nothing, so no id is printed. Otherwise the known names are
// tried first, then the header fields, and last the general rule.
std::optional<std::string> safeIdentifier(const std::optional<std::string>& value) {
    if (!value || value->empty()) {
        return std::nullopt;
    }
    const std::string& identifier = *value;
    if (knownIdentifiers().contains(identifier)) {
        // Names with a space are quoted, so they stay one unit among the space-separated fields of
        // a line.
        return identifier.find(' ') == std::string::npos ? identifier : "\"" + identifier + "\"";
    }
    // Needs its own test because "message." is not among the kept prefixes.
    if (isHeaderField(identifier)) {
        return identifier;
    }
    // Allowed characters are ASCII, so a byte count is a character count for every text that
    // can still pass.
    if (identifier.size() > maxIdentifierLength ||
        identifier.find_first_not_of(identifierCharacters) != std::string::npos ||
        !hasKeptPrefix(identifier)) {
        // The general rule asks for all three conditions: "Mail.toolbar" passes, "Mail.my box"
        // fails on the space, and "toolbar" fails for lack of a kept prefix.
        return std::string(hidden);
    }
    return identifier;
}

std::string contextName(std::optional<CommandContext> context) {
    if (!context) {
        return "pass-through";
    }
    switch (*context) {
    case CommandContext::messageList:
        return "message list";
    case CommandContext::readingPane:
        return "reading pane";
    case CommandContext::messageWindow:
        return "message window";
    case CommandContext::composeWindow:
        return "compose window";
    }
    // Reached only for a value outside the listed cases, which is then named like an absent
    // context.
    return "pass-through";
}

} // namespace kestrova::StructureDump
