/*
 * Turns a tree of Mail's menu items into help sections. sections() picks the menu bar's menus,
 * collect() walks each one depth first, and label() writes an item's shortcut from its modifier
 * mask and its key text. The key text is looked up in three fixed tables, each built on first use
 * and not changed after that. collect() and readsSubmenu() share one test for submenus to skip, so
 * walking the tree and reading it agree below the top level. sheet() puts Kestrova's own keys
 * after Mail's sections.
 */
#include "core/keymap/MailShortcuts.hpp"

#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <unicode/uchar.h>

namespace kestrova::MailShortcuts {

namespace {

// Bits of a menu item's modifier mask.
constexpr std::int64_t shiftBit = 1;
constexpr std::int64_t optionBit = 2;
constexpr std::int64_t controlBit = 4;
// This bit works in reverse: Command belongs to the shortcut while it is clear. Mask 0 is
// therefore Command alone, and mask 8 no modifier at all.
constexpr std::int64_t noCommandBit = 8;
// All five bits together: 1 + 2 + 4 + 8 + 16.
constexpr std::int64_t largestMask = 31;
// Masks above this carry the Globe key.
constexpr std::int64_t globeMask = 15;

constexpr std::string_view pathSeparator = " › ";
constexpr std::string_view kestrovaTitle = "Kestrova";

bool isPrivateUse(char32_t scalar) {
    return scalar >= 0xE000 && scalar <= 0xF8FF;
}
bool isFunctionKeyCharacter(char32_t scalar) {
    return scalar >= 0xF704 && scalar <= 0xF726;
}

// Menu titles lose their spaces and tabs at both ends, but not line breaks.
bool isSpaceOrTab(char32_t scalar) {
    // The tab is named separately because Unicode classes it as a control character and not as a
    // space separator. The separator class also takes in the no-break space.
    return scalar == U'\t' || u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}

std::string trimmedTitle(const std::optional<std::string>& title) {
    if (!title) {
        return {};
    }
    const std::u32string scalars = text::scalars(*title);
    const auto first = std::find_if_not(scalars.begin(), scalars.end(), isSpaceOrTab);
    // The backward search stops at first, so a title made only of blanks gives an empty range and
    // not a reversed one.
    const auto last =
        std::find_if_not(scalars.rbegin(), std::make_reverse_iterator(first), isSpaceOrTab).base();
    return text::fromScalars(std::u32string(first, last));
}

bool isMenuBarItem(const std::optional<std::string>& identifier) {
    return identifier && identifier->starts_with(MailMenuIdentifier::menuBarPrefix);
}

// Submenus whose content is no shortcut list: the system's services and the user's mailboxes.
bool holdsNoShortcuts(std::string_view identifier) {
    return identifier == MailMenuIdentifier::services ||
           MailMenuIdentifier::mailboxSubmenus().contains(identifier);
}

std::optional<std::string> lookup(const std::map<std::int64_t, std::string>& table,
                                  std::optional<std::int64_t> code) {
    if (!code) {
        return std::nullopt;
    }
    const auto found = table.find(*code);
    return found == table.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> keyText(const std::optional<std::string>& character,
                                   std::optional<std::int64_t> glyph,
                                   std::optional<std::int64_t> virtualKey) {
    // A known glyph wins over the key character, and an unknown one falls through to it.
    if (std::optional<std::string> glyphText = lookup(glyphs(), glyph)) {
        return glyphText;
    }
    // Without a key character there is no shortcut, even if a virtual key is given. The virtual
    // key only helps when key() has no text for the character.
    if (!character || character->empty()) {
        return std::nullopt;
    }
    if (std::optional<std::string> characterText = key(*character)) {
        return characterText;
    }
    return lookup(virtualKeys(), virtualKey);
}

} // namespace

const std::map<char32_t, std::string>& specialCharacters() {
    static const std::map<char32_t, std::string> table{
        {13, "↩"},     {3, "⌤"},      {9, "⇥"},      {25, "⇤"},     {27, "⎋"},     {32, "Space"},
        {8, "⌫"},      {127, "⌫"},    {0xF728, "⌦"}, {28, "←"},     {29, "→"},     {30, "↑"},
        {31, "↓"},     {0xF700, "↑"}, {0xF701, "↓"}, {0xF702, "←"}, {0xF703, "→"}, {0xF729, "↖"},
        {0xF72B, "↘"}, {0xF72C, "⇞"}, {0xF72D, "⇟"}, {0xF739, "⌧"},
    };
    return table;
}

const std::map<std::int64_t, std::string>& glyphs() {
    static const std::map<std::int64_t, std::string> table = [] {
        std::map<std::int64_t, std::string> built{
            {2, "⇥"},   {3, "⇤"},   {4, "⌤"},   {9, "Space"}, {10, "⌦"},  {11, "↩"},  {12, "↩"},
            {13, "↩"},  {23, "⌫"},  {27, "⎋"},  {28, "⌧"},    {98, "⇞"},  {99, "⇪"},  {100, "←"},
            {101, "→"}, {102, "↖"}, {104, "↑"}, {105, "↘"},   {106, "↓"}, {107, "⇟"}, {140, "⏏"},
        };
        // The function keys F1–F19 sit in three runs of glyph codes.
        const struct {
            std::int64_t first;
            std::int64_t last;
            std::int64_t offset;
        } functionKeys[] = {{111, 122, 110}, {135, 137, 122}, {143, 146, 127}};
        // The offset turns a glyph code into the key's number: 111 - 110 is F1, 135 - 122 is F13
        // and 143 - 127 is F16. The runs must not overlap the codes above, because emplace() keeps
        // an entry that is already there.
        for (const auto& run : functionKeys) {
            for (std::int64_t glyph = run.first; glyph <= run.last; ++glyph) {
                built.emplace(glyph, fmt::format("F{}", glyph - run.offset));
            }
        }
        return built;
    }();
    return table;
}

const std::map<std::int64_t, std::string>& virtualKeys() {
    static const std::map<std::int64_t, std::string> table{
        {36, "↩"},  {76, "⌤"},   {48, "⇥"},   {49, "Space"}, {51, "⌫"},    {117, "⌦"},   {53, "⎋"},
        {123, "←"}, {124, "→"},  {125, "↓"},  {126, "↑"},    {115, "↖"},   {119, "↘"},   {116, "⇞"},
        {121, "⇟"}, {122, "F1"}, {120, "F2"}, {99, "F3"},    {118, "F4"},  {96, "F5"},   {97, "F6"},
        {98, "F7"}, {100, "F8"}, {101, "F9"}, {109, "F10"},  {103, "F11"}, {111, "F12"},
    };
    return table;
}

std::optional<std::string> key(std::string_view character) {
    // Tested before the text is decoded, so the steps below work on valid UTF-8 only.
    if (!text::isValidUtf8(character)) {
        return std::nullopt;
    }
    const std::u32string scalars = text::scalars(character);
    // Exactly one scalar is accepted, so a letter followed by a separate combining mark gives
    // nothing.
    if (scalars.size() != 1) {
        return std::nullopt;
    }
    const char32_t scalar = scalars.front();
    // The table comes first because it holds the space, which would otherwise pass as printable
    // below and show as a blank.
    if (const auto special = specialCharacters().find(scalar); special != specialCharacters().end()) {
        return special->second;
    }
    // This range lies inside the private use area, so it has to be handled before the test below
    // rejects it. 0xF704 gives F1 and 0xF726 gives F35.
    if (isFunctionKeyCharacter(scalar)) {
        return fmt::format("F{}", static_cast<std::uint32_t>(scalar - 0xF703));
    }
    if (scalar >= 32 && scalar != 127 && !isPrivateUse(scalar)) {
        // The key shows as a capital whether or not Shift is needed; Shift appears only through
        // the modifier mask.
        return text::uppercased(character);
    }
    return std::nullopt;
}

std::optional<std::string> label(const std::optional<std::string>& character, std::int64_t modifiers,
                                 std::optional<std::int64_t> glyph, std::optional<std::int64_t> virtualKey) {
    std::optional<std::string> keyCap = keyText(character, glyph, virtualKey);
    // The range check lets the bit tests below assume a mask from 0 to 31, in which a value above
    // 15 always has the Globe bit set.
    if (!keyCap || modifiers < 0 || modifiers > largestMask) {
        return std::nullopt;
    }
    // The order of Mail's own menus: Globe, ⌃, ⌥, ⇧, ⌘.
    std::string prefix;
    if (modifiers > globeMask) {
        prefix += globe;
    }
    if (modifiers & controlBit) {
        prefix += "⌃";
    }
    if (modifiers & optionBit) {
        prefix += "⌥";
    }
    if (modifiers & shiftBit) {
        prefix += "⇧";
    }
    // With the key N, mask 3 gives ⌥⇧⌘N, while mask 10 (8 + 2) gives ⌥N.
    if (!(modifiers & noCommandBit)) {
        prefix += "⌘";
    }
    return prefix + *keyCap;
}

std::optional<std::string> label(const MailMenuNode& node) {
    // An item without a modifier value is read as mask 0, which means Command alone.
    return label(node.keyEquivalent, node.modifiers.value_or(0), node.glyph, node.virtualKey);
}

bool readsSubmenu(std::optional<std::string_view> identifier, int depth) {
    // At the top an item needs a menu bar identifier to be entered. Further down the rule turns
    // round: an item without an identifier is entered, and only the known exceptions are not.
    if (depth == 0) {
        return identifier && identifier->starts_with(MailMenuIdentifier::menuBarPrefix);
    }
    return !identifier || !holdsNoShortcuts(*identifier);
}

void collect(const std::vector<MailMenuNode>& nodes, const std::vector<std::string>& path,
             std::vector<HelpEntry>& entries) {
    for (const MailMenuNode& node : nodes) {
        const std::string title = trimmedTitle(node.title);
        // An item without a title gets no entry, but its children are still visited below.
        if (const std::optional<std::string> shortcut = label(node); shortcut && !title.empty()) {
            std::vector<std::string> description = path;
            description.push_back(title);
            HelpEntry entry({KeyLabel::plain(*shortcut)},
                            fmt::format("{}", fmt::join(description, pathSeparator)), false);
            // The whole entry is compared, description included, so the same shortcut under
            // another path is kept. The list is shared through the recursion, so the check covers
            // everything collected so far.
            if (std::ranges::find(entries, entry) == entries.end()) {
                entries.push_back(std::move(entry));
            }
        }
        // Comes after the item's own entry, so a shortcut on the item that opens a skipped submenu
        // is still listed.
        if (!node.children || (node.identifier && holdsNoShortcuts(*node.identifier))) {
            continue;
        }
        std::vector<std::string> childPath = path;
        // A level without a title adds nothing, so a description has no empty part between two
        // separators.
        if (!title.empty()) {
            childPath.push_back(title);
        }
        collect(*node.children, childPath, entries);
    }
}

std::vector<HelpSection> sections(const std::vector<MailMenuNode>& menus) {
    std::vector<HelpSection> result;
    for (const MailMenuNode& menu : menus) {
        if (!isMenuBarItem(menu.identifier) || !menu.title || menu.title->empty()) {
            continue;
        }
        std::vector<HelpEntry> entries;
        // The path starts empty because the menu's title already heads the section: an item in a
        // submenu reads "submenu › item".
        collect(menu.children.value_or(std::vector<MailMenuNode>{}), {}, entries);
        // A menu in which no item has a shortcut gets no section.
        if (!entries.empty()) {
            result.push_back(HelpSection{*menu.title, std::move(entries)});
        }
    }
    return result;
}

std::vector<HelpSection> sheet(const std::vector<HelpSection>& mail, const EffectiveKeymap& keymap,
                               const LayoutFallback* layout) {
    constexpr ChordAction palette = ChordAction::commandPalette;
    HelpSection kestrova{std::string(kestrovaTitle), {}};
    // The palette is opened by a chord, so its entry is built here from the keymap's current chord
    // and placed before the keys.
    kestrova.entries.emplace_back(std::vector{KeyLabel::plain(keymap.chord(palette).label())},
                                  std::string(kestrova::title(palette)), keymap.isChanged(palette));
    // The help sheet's sections are flattened into one: their entries keep their order and their
    // headings are dropped.
    for (HelpSection& section : HelpSheet::sections(layout, keymap)) {
        std::ranges::move(section.entries, std::back_inserter(kestrova.entries));
    }
    std::vector<HelpSection> result = mail;
    result.push_back(std::move(kestrova));
    return result;
}

} // namespace kestrova::MailShortcuts
