/*
 * Translates the keymap in force into rows and texts for display, without changing it. Catalogue
 * sections become rows of chips, and the ⌘-shortcuts become rows of their own. The layout is an
 * optional extra that only adds notes on how to type a key or chord, so each use of it has to
 * allow for nullptr.
 */
#include "core/panes/KeymapPane.hpp"

#include "core/commands/CommandCatalog.hpp"
#include "core/commands/UnsubscribeBlock.hpp"
#include "core/filing/QuickFileRules.hpp"
#include "core/keymap/CommandKeyLabels.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/KeymapEdit.hpp"
#include "core/keymap/LayoutFallback.hpp"

namespace kestrova::KeymapPane {
namespace {

Row row(Command command, const EffectiveKeymap& keymap, const LayoutFallback* layout) {
    // The initialisers follow the field order of Row, with chips and takenNotes left empty for the
    // loops below. Reordering the struct's fields means reordering this line.
    Row row{command, CommandCatalog::title(command), {}, keymap.isChanged(command), {}};
    for (const KeyBinding& binding : keymap.bindings(command)) {
        // Chips keep the keymap's binding order, so the first chip is the key that other panes'
        // notes give for the Command.
        row.chips.push_back(Chip{binding, binding.label(), layout ? layout->note(binding) : std::nullopt});
    }
    // These keys get a line of text instead of a chip, which tells the user which filing shortcut
    // holds them.
    for (const auto& [key, quickFile] : keymap.keysTakenByQuickFiles(command)) {
        row.takenNotes.push_back(QuickFileRules::takenNote(key, quickFile));
    }
    return row;
}

// Only the text for send depends on the send-key option; the other actions ignore sendKey.
std::string detail(ChordAction action, SendKey sendKey) {
    switch (action) {
    case ChordAction::send:
        return sendKey == SendKey::send ? "In a message window."
                                        : "In a message window. Sends without archiving.";
    case ChordAction::sendAndArchive:
        return "In a reply: sends it and archives the message it answers. In a new message, just sends.";
    case ChordAction::commandPalette:
        return "In a viewer window: run any Command by name.";
    case ChordAction::snippetPicker:
        return "In a message window: insert one of your snippets.";
    case ChordAction::unsubscribeAndBlock:
        return std::string(UnsubscribeBlock::keymapDetail);
    }
    // Reached only by a value outside the cases above, since each of them returns. A new
    // ChordAction needs its own case or its row shows an empty detail.
    return {};
}

} // namespace

std::vector<Section> sections(const EffectiveKeymap& keymap, const LayoutFallback* layout) {
    std::vector<Section> result;
    for (const CommandCatalog::Section& catalogued : CommandCatalog::sections()) {
        Section section{catalogued.title, {}};
        for (const Command command : catalogued.commands) {
            // send gets its row from chordRows instead; listing it here too would show it twice in
            // the pane.
            if (command != Command::send) {
                section.rows.push_back(row(command, keymap, layout));
            }
        }
        // Pushed even when the filter above left no rows, so the result has as many sections as
        // the catalogue, in the same order.
        result.push_back(std::move(section));
    }
    return result;
}

std::vector<ChordRow> chordRows(const EffectiveKeymap& keymap, const LayoutFallback* layout) {
    std::vector<ChordRow> rows;
    for (const ChordAction action : allCases<ChordAction>()) {
        const KeyChord& chord = keymap.chord(action);
        // The two chord texts differ on purpose in the code: the one in force goes through the
        // layout, while the default is the plain label. The values follow the field order of
        // ChordRow.
        rows.push_back(ChordRow{action, std::string(title(action)), detail(action, keymap.sendKey()),
                                CommandKeyLabels::chordLabel(chord, layout).text(), keymap.isFixed(action),
                                keymap.isChanged(action), keymap.defaultChord(action).label()});
    }
    return rows;
}

// Depends on the base keymap alone, so the user's own changes never alter this text.
std::string description(BaseKeymap keymap) {
    switch (keymap) {
    case BaseKeymap::gmail:
        return "Gmail’s keys. Return and Escape pass through to Mail.";
    case BaseKeymap::superhuman:
        return "Superhuman’s keys, such as h to snooze. Return and Escape are Commands too.";
    case BaseKeymap::none:
        return "No single-key Commands, so every key reaches Mail. ? shows Mail’s own shortcuts, and the "
               "Command "
               "Palette runs any Command. You can still add keys below.";
    }
    return {};
}

std::string summaryLine(const EffectiveKeymap& keymap) {
    // Zero changes are worded here, so KeymapEdit::summary is called only when there is at least
    // one.
    if (keymap.changeCount() == 0) {
        return std::string(name(keymap.base())) + " · no changes";
    }
    return KeymapEdit::summary(keymap);
}

// Only builds the message; nothing is reset here.
std::string resetAllMessage(const EffectiveKeymap& keymap) {
    return "Every Command and ⌘ shortcut goes back to the " + std::string(name(keymap.base())) +
           " Keymap. Your changes to the other Keymaps are kept.";
}

} // namespace kestrova::KeymapPane
