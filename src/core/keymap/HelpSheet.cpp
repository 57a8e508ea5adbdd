/*
 * Turns the keymap in force into the content of the help overlay. It walks the catalogue's
 * sections in order, asks for each Command's labels and leaves out the Commands that have none,
 * then puts the filing shortcuts in a last section of their own. Entries for Commands carry a flag
 * for the user's own changes; those for filing shortcuts always have it off. Nothing is kept
 * between calls, so a changed keymap or layout needs a newly built sheet.
 */
#include "core/keymap/HelpSheet.hpp"

#include "core/commands/CommandCatalog.hpp"
#include "core/commands/CommandSpec.hpp"
#include "core/keymap/CommandKeyLabels.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/support/Text.hpp"

#include <fmt/format.h>
#include <utility>

namespace kestrova {

namespace {

bool isCapitalLetter(std::string_view key) {
    return text::isSingleCharacter(key) && isUppercaseLetterCharacter(key);
}

// Changed when the user's overrides hold the Command's keys, or else its chord.
bool isChanged(Command command, const EffectiveKeymap& keymap) {
    if (keymap.isChanged(command)) {
        return true;
    }
    const std::optional<ChordAction> action = spec(command).chordAction;
    return action && keymap.isChanged(*action);
}

} // namespace

HelpEntry::HelpEntry(std::vector<KeyLabel> labels, std::string description, bool isChanged)
    : description(std::move(description)), labels(std::move(labels)), isChanged(isChanged) {
    std::vector<std::string> texts;
    // The initialiser list has already moved the parameter's content into the member, so the bare
    // name would loop over an empty vector; `this->` reaches the filled one.
    for (const KeyLabel& label : this->labels) {
        texts.push_back(label.text());
    }
    keys = fmt::format("{}", fmt::join(texts, ", "));
}

namespace HelpSheet {

std::vector<HelpSection> sections(const LayoutFallback* layout, const EffectiveKeymap& keymap) {
    std::vector<HelpSection> sheet;
    for (const CommandCatalog::Section& section : CommandCatalog::sections()) {
        // The section goes in before its entries are known, so one whose Commands all lack keys
        // still appears, empty. The reference stays valid because `sheet` does not grow until the
        // next round.
        HelpSection& helpSection = sheet.emplace_back(HelpSection{section.title, {}});
        for (Command command : section.commands) {
            std::vector<KeyLabel> labels = CommandKeyLabels::labels(command, keymap, layout);
            if (!labels.empty()) {
                helpSection.entries.emplace_back(std::move(labels), CommandCatalog::title(command),
                                                 isChanged(command, keymap));
            }
        }
    }
    std::vector<HelpEntry> quickFiles;
    for (const QuickFile& quickFile : keymap.quickFiles()) {
        // A shortcut whose key was refused or taken by an earlier one is not in force.
        if (keymap.hasKey(quickFile)) {
            quickFiles.emplace_back(std::vector{CommandKeyLabels::label(quickFile.key, layout)},
                                    quickFile.summary(), false);
        }
    }
    if (!quickFiles.empty()) {
        sheet.push_back(HelpSection{std::string(quickFilesTitle), std::move(quickFiles)});
    }
    return sheet;
}

std::vector<HelpSection> sections() {
    return sections(nullptr, EffectiveKeymap::gmail());
}

std::string keyLabel(std::string_view key) {
    return isCapitalLetter(key) ? "Shift+" + std::string(key) : std::string(key);
}

// The capital test comes first because a capital is a letter too and would otherwise rank 0: "g"
// gives 0, "?" gives 1 and "G" gives 2.
int rank(std::string_view key) {
    if (isCapitalLetter(key)) {
        return 2;
    }
    const std::u32string scalars = text::scalars(key);
    return !scalars.empty() && text::isLetter(scalars.front()) ? 0 : 1;
}

} // namespace HelpSheet

} // namespace kestrova
