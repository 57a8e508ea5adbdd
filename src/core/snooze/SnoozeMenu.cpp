/*
 * Builds the picker's rows from one typed text and one clock. The constructor normalises the text,
 * gets a moment from SnoozeParser and the presets on offer from SnoozePresets, and puts the parsed
 * row ahead of the presets. Preset titles are folded once into characters and word starts; the
 * typed text, folded the same way, is tested against them to choose rows and the characters to
 * highlight. Rows are filled only during construction, so another text or clock needs another
 * menu, where firstRow can find the same choice again.
 */
#include "core/snooze/SnoozeMenu.hpp"

#include "core/snooze/SnoozeFormat.hpp"
#include "core/snooze/SnoozeParser.hpp"
#include "core/snooze/SnoozePresets.hpp"
#include "core/support/Text.hpp"

#include <map>
#include <string>

namespace kestrova {

namespace {

/// A preset title folded for matching, with the positions where a word starts.
struct FoldedTitle {
    std::vector<std::string> characters;
    std::vector<std::size_t> wordStarts;
};

// Word starts are counted on the unfolded title but index the folded characters, so folding must
// keep one entry per character.
FoldedTitle foldedTitle(std::string_view title) {
    FoldedTitle folded{text::matchingFoldedCharacters(title), {}};
    const std::vector<std::string> characters = text::characters(title);
    for (std::size_t index = 0; index < characters.size(); ++index) {
        // A word starts wherever the character before is neither a letter nor a number: "ab 9c"
        // has starts 0 and 3, and the space at 2 is none because it follows a letter.
        const bool afterWordCharacter = index > 0 && (text::isLetterCharacter(characters[index - 1]) ||
                                                      text::isNumberCharacter(characters[index - 1]));
        if (!afterWordCharacter) {
            folded.wordStarts.push_back(index);
        }
    }
    return folded;
}

/// The titles never change, so they are folded once.
const FoldedTitle& foldedTitle(SnoozePresetID id) {
    static const std::map<SnoozePresetID, FoldedTitle> all = [] {
        std::map<SnoozePresetID, FoldedTitle> titles;
        for (const SnoozePresetID each : allCases<SnoozePresetID>()) {
            titles.emplace(each, foldedTitle(SnoozePresets::title(each)));
        }
        return titles;
    }();
    // Throws for an id that allCases does not list.
    return all.at(id);
}

/// The positions of the first word start of the title that begins with the typed text, ignoring
/// case and diacritics, character for character; none when no word start does.
std::optional<std::vector<std::size_t>> highlights(const FoldedTitle& title,
                                                   const std::vector<std::string>& typed) {
    for (const std::size_t start : title.wordStarts) {
        // The typed text may run past the end of a word. Three typed characters found at start 5
        // give positions 5, 6 and 7.
        if (text::hasFoldedRunAt(title.characters, typed, start)) {
            std::vector<std::size_t> positions;
            for (std::size_t offset = 0; offset < typed.size(); ++offset) {
                positions.push_back(start + offset);
            }
            return positions;
        }
    }
    return std::nullopt;
}

SnoozeRow presetRow(const SnoozePreset& preset, std::vector<std::size_t> highlights,
                    const SnoozeClock& clock) {
    return SnoozeRow{SnoozeRow::Preset{preset.id}, preset.title,
                     preset.date ? SnoozeFormat::shortText(*preset.date, clock) : std::string(), preset.date,
                     std::move(highlights)};
}

} // namespace

SnoozeMenu::SnoozeMenu(std::string_view text, const SnoozeClock& clock) {
    const std::string normalized = SnoozeParser::normalize(text);
    const auto presets = SnoozePresets::available(clock);
    std::optional<double> parsed;
    if (!normalized.empty()) {
        parsed = SnoozeParser::parse(normalized, clock);
    }
    if (parsed) {
        rows_.push_back(
            SnoozeRow{SnoozeRow::Parsed{}, SnoozeFormat::longText(*parsed, clock), {}, parsed, {}});
    }
    const std::vector<std::string> typed = text::matchingFoldedCharacters(normalized);
    for (const SnoozePreset& preset : presets) {
        // A preset without a date never equals the parsed moment, so it stays on offer.
        if (parsed && preset.date == parsed) {
            continue; // the parsed row already stands for it
        }
        // Blank text lists the available presets with nothing highlighted.
        if (normalized.empty()) {
            rows_.push_back(presetRow(preset, {}, clock));
        } else if (auto positions = highlights(foldedTitle(preset.id), typed)) {
            rows_.push_back(presetRow(preset, std::move(*positions), clock));
        }
    }
    // Reached when the text gives no moment and starts no title word, or when blank text meets an
    // empty preset list.
    if (rows_.empty()) {
        rows_.push_back(
            SnoozeRow{SnoozeRow::Unreadable{}, std::string(unreadableTitle), {}, std::nullopt, {}});
    }
    if (rows_.front().isSelectable()) {
        highlight_ = 0;
    }
}

std::optional<std::size_t> SnoozeMenu::firstRow(const SnoozeRow::Kind& kind) const {
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        // Kinds compare with their contents, so a preset matches only on the same id.
        if (rows_[index].kind == kind) {
            return index;
        }
    }
    return std::nullopt;
}

} // namespace kestrova
