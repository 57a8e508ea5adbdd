#pragma once

// The strip shown after a prefix key (g or *) while the key gate waits for the second key: each
// second key that may follow, with a short title.

#include "core/commands/Command.hpp"
#include "core/keymap/BaseKeymaps.hpp"
#include "core/keys/LayoutKeys.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class EffectiveKeymap;
class LayoutFallback;

struct PrefixLegendItem {
    /// The second key alone; the prefix is not repeated.
    KeyLabel label;
    std::string title;
    Command command;

    bool operator==(const PrefixLegendItem&) const = default;
};

namespace PrefixLegend {

/// One item per second key of the prefix, Commands in catalogue order, filing shortcuts last
/// (titled by their mailbox and ordered by key). Without a layout, keys are shown as the keymap
/// names them.
std::vector<PrefixLegendItem> items(std::string_view prefix, const EffectiveKeymap& keymap,
                                    const LayoutFallback* layout);
/// The label of the prefix key itself.
KeyLabel lead(std::string_view prefix, const LayoutFallback* layout);
/// The keymap's table from second key to Command for the prefix; empty when it has none.
SingleKeyTable secondKeys(std::string_view prefix, const EffectiveKeymap& keymap);
/// The legend's own short title ("All Inboxes"), else the catalogue title.
std::string title(Command command);
/// The legend as one sentence for speech: "g then i, All Inboxes; s, All Sent".
std::string spokenText(std::string_view prefix, const std::vector<PrefixLegendItem>& items);

} // namespace PrefixLegend

} // namespace kestrova
