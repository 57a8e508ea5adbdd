/*
 * Drives the Command Palette from opening to pick. The keymap setup, the recents and the mailbox
 * lists go into an immutable palette, and refresh derives the shown lines from that palette and
 * the field's text. A change of any input therefore means building a new palette first and
 * refreshing afterwards. A pick either rewrites the search text and keeps the palette open, or is
 * remembered and ends the session.
 */
#include "app/pickers/PalettePicker.hpp"

#include "app/pickers/HighlightMoves.hpp"
#include "core/support/Regex.hpp"
#include "core/support/Text.hpp"
#include "platform/dispatch/MainThreadCheck.hpp"

namespace kestrova {

namespace {

/// The stored recents; a value that is not an array of strings reads as none.
PaletteRecents storedRecents(const platform::UserDefaults& defaults) {
    const std::optional<PropertyList> stored = defaults.value(std::string(PalettePicker::recentsKey));
    const PropertyList::Array* values = stored ? stored->array() : nullptr;
    std::vector<std::string> strings;
    // The conditional yields an array by value, a copy of the stored one or an empty one, which
    // lives until the loop ends.
    for (const PropertyList& value : values ? *values : PropertyList::Array{}) {
        const std::string* string = value.string();
        if (!string) {
            // One entry of another type discards the whole list, including the strings already
            // read.
            return PaletteRecents();
        }
        strings.push_back(*string);
    }
    return PaletteRecents::fromStored(strings);
}

std::optional<Pick> pickOf(const PaletteItem& item) {
    if (const std::optional<Command> command = item.asCommand()) {
        return Pick::command(*command);
    }
    if (const PaletteItem::Mailbox* mailbox = item.asMailbox()) {
        return Pick::mailbox(mailbox->entry, mailbox->mode);
    }
    // The dereference relies on an item that is neither a Command nor a mailbox being an action.
    // An action without a matching Command gives no pick, so the session ends with nothing.
    const std::optional<Command> command = kestrova::command(*item.asAction());
    return command ? std::optional(Pick::command(*command)) : std::nullopt;
}

} // namespace

// The members are initialised in declaration order, which matters here: makePalette reads recents_
// and setup_, so both must be ready before palette_. The Gmail keymap only fills setup_ until
// present replaces it.
PalettePicker::PalettePicker(Environment environment)
    : environment_(std::move(environment)),
      recents_(storedRecents(*environment_.defaults)), setup_{EffectiveKeymap::gmail(), std::nullopt},
      palette_(makePalette({}, {})),
      panel_(environment_.session, environment_.makeView,
             {keyRules, [this](int step) { moveHighlight(step); }, [this] { pickSelected(); },
              [this] { refresh(std::nullopt); }},
             [this](PickerView::Hooks& hooks) { hooks.onClick = [this](int line) { pick(line); }; }) {}

std::shared_ptr<const CommandPalette>
PalettePicker::makePalette(const std::vector<MailboxEntry>& goTo,
                           const std::vector<MailboxEntry>& fileTo) const {
    return std::make_shared<const CommandPalette>(setup_.keymap, setup_.layout ? &*setup_.layout : nullptr,
                                                  goTo, fileTo, recents_.items);
}

bool PalettePicker::isOpen() const {
    return panel_.isOpen();
}

void PalettePicker::present(Setup setup, std::int32_t mailPid,
                            std::optional<platform::AXRect> mailWindowFrame,
                            KeyPanelSession::Completion completion) {
    panel_.open(mailPid, mailWindowFrame, std::move(completion), [&] {
        // The setup must be stored first, because both the closing chord and the new palette are
        // read from it. The empty lists keep the mailboxes of an earlier opening out of this one.
        setup_ = std::move(setup);
        panel_.readChord(setup_.keymap, setup_.layout);
        palette_ = makePalette({}, {});
        // The palette shows its Commands at once; the mailboxes join them when they arrive.
        session().reveal();
        refresh(std::nullopt);
    });
}

void PalettePicker::offer(const std::vector<MailboxEntry>& goTo, const std::vector<MailboxEntry>& fileTo) {
    platform::requireMainThread(panel_.schedule(), "PalettePicker::offer");
    if (!isOpen()) {
        return;
    }
    palette_ = makePalette(goTo, fileTo);
    // The highlighted item is looked up before refresh replaces lines_, while the view's line
    // number still refers to the old lines. It is kept by item rather than by number because the
    // added mailboxes can shift the lines.
    refresh(highlightedItem());
}

void PalettePicker::dismiss() {
    panel_.dismiss("PalettePicker::dismiss");
}

void PalettePicker::refresh(const std::optional<PaletteItem>& keep) {
    lines_ = std::make_shared<const PaletteRows>(palette_, view().fieldText());
    std::optional<int> highlight = keep ? lines_->find(*keep) : std::nullopt;
    // Used when there is nothing to keep or the kept item no longer matches the text. Without any
    // rows the highlight stays empty and the status line is shown.
    if (!highlight) {
        highlight = lines_->firstRow();
    }
    const std::optional<std::string> status =
        lines_->empty() ? std::optional(std::string(noMatchStatus)) : std::nullopt;
    view().show(lines_, status, highlight);
    const double inset = view().listInset();
    session().position(PaletteLines::panelWidth, PaletteLines::panelHeight(*lines_, inset),
                       PaletteLines::fullHeight(inset));
}

std::optional<PaletteItem> PalettePicker::highlightedItem() const {
    // Asks for the panel only if it has been made, so this const lookup does not build one.
    const std::optional<int> selected = panel_.made() ? panel_.made()->selectedLine() : std::nullopt;
    const PaletteItem* item = selected ? itemAt(*selected) : nullptr;
    return item ? std::optional(*item) : std::nullopt;
}

const PaletteItem* PalettePicker::itemAt(int line) const {
    if (!lines_ || line < 0 || line >= static_cast<int>(lines_->size())) {
        return nullptr;
    }
    return lines_->item(static_cast<std::size_t>(line));
}

void PalettePicker::moveHighlight(int step) {
    if (!isOpen()) {
        return;
    }
    if (const std::optional<int> target =
            HighlightMoves::target(lines_->rowLines(), view().selectedLine(), step)) {
        view().setHighlight(*target);
    }
}

void PalettePicker::pickSelected() {
    if (const std::optional<int> selected = view().selectedLine()) {
        pick(*selected);
    } else {
        environment_.beeper->beep();
    }
}

void PalettePicker::pick(int line) {
    const PaletteItem* chosen = isOpen() ? itemAt(line) : nullptr;
    if (!chosen) {
        return;
    }
    // The pointer was obtained through lines_, which a refresh replaces, so the code below works
    // on a copy.
    const PaletteItem item = *chosen;
    const std::optional<PaletteAction> action = item.asAction();
    // An action with a fill text narrows the search instead of ending the session. It returns
    // before remember, so such a pick is not added to the recents.
    if (const std::optional<std::string> fill = action ? palette_->fill(*action) : std::nullopt) {
        // The palette stays open, now searching that mailbox list.
        view().setFieldText(*fill);
        if (view().isEditing()) {
            // The caret position is counted in UTF-16 units, hence the conversion before taking
            // the length; it puts the caret after the filled text.
            view().setCaret(utf16(*fill).length());
        }
        refresh(std::nullopt);
        return;
    }
    // Recorded before the session finishes, so the recents are already stored when the completion
    // receives the pick.
    remember(item);
    // For an item that is not an action the optional is empty and compares unequal, so Commands
    // and mailboxes go on to the last line.
    if (action == PaletteAction::openSettings) {
        if (onOpenSettings) {
            onOpenSettings();
        }
        // The Settings window takes the keyboard; Mail does not get it back.
        session().finish(std::nullopt, false);
        return;
    }
    session().finish(pickOf(item), true);
}

void PalettePicker::remember(const PaletteItem& item) {
    // Updates the list in memory and writes all of it back. The current palette_ is left as it is;
    // the new recents reach the rows when makePalette next runs.
    recents_.add(item);
    PropertyList::Array stored;
    for (const std::string& entry : recents_.stored()) {
        stored.emplace_back(entry);
    }
    environment_.defaults->setValue(std::string(recentsKey), stored);
}

} // namespace kestrova
