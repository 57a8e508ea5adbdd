#pragma once

#include "core/keys/LayoutKeys.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class EffectiveKeymap;
class LayoutFallback;

/// One line of the help overlay: the keys of one Command or filing shortcut and what they do.
struct HelpEntry {
    /// The labels rendered with their notes, joined with ", ".
    std::string keys;
    std::string description;
    std::vector<KeyLabel> labels;
    /// The user's overrides changed these keys.
    bool isChanged = false;

    HelpEntry(std::vector<KeyLabel> labels, std::string description, bool isChanged);

    bool operator==(const HelpEntry&) const = default;
};

struct HelpSection {
    std::string title;
    std::vector<HelpEntry> entries;

    bool operator==(const HelpSection&) const = default;
};

/// The content of the help overlay: every key in force, by catalogue section.
namespace HelpSheet {

inline constexpr std::string_view quickFilesTitle = "Quick Filing";

/// The catalogue's sections with every Command that has a key, then the filing shortcuts that own
/// their keys. Without a layout (nullptr), keys are shown as the keymap names them.
std::vector<HelpSection> sections(const LayoutFallback* layout, const EffectiveKeymap& keymap);
/// The sheet of the Gmail keymap without overrides, filing shortcuts or layout.
std::vector<HelpSection> sections();

/// A single uppercase letter reads "Shift+" and the letter; any other key text is unchanged.
std::string keyLabel(std::string_view key);
/// How single keys sort: 0 for a text starting with a letter, 1 for anything else (and the empty
/// text), 2 for a single uppercase letter.
int rank(std::string_view key);

} // namespace HelpSheet

} // namespace kestrova
