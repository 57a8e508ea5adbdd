#pragma once

#include "core/Command.hpp"
#include "core/KeyBinding.hpp"
#include "core/LayoutKeys.hpp"

#include <string>
#include <vector>

namespace kestrova {

class EffectiveKeymap;
class LayoutFallback;

/// The human side of the Command list: every Command's title and the order in which Commands are
/// shown, in seven sections. Every title and order shown to the user comes from here.
namespace CommandCatalog {

struct Section {
    std::string title;
    std::vector<Command> commands;

    bool operator==(const Section&) const = default;
};

/// The seven sections in display order; every Command but `quickFile` is listed once.
const std::vector<Section>& sections();

/// The Command's title, also its description wherever it is shown.
std::string title(Command command);
/// The title of the section listing the Command; empty for `quickFile`.
std::string section(Command command);

/// The label of one binding for display: with a layout, how this layout types it; Return, Escape
/// and every key without a layout (nullptr) as the keymap names them.
KeyLabel label(const KeyBinding& binding, const LayoutFallback* layout);

/// The labels of the Command's keys in the keymap, in their stored order, followed by the label of
/// its chord when it has one. With a layout the labels say how to type keys that need Option or
/// cannot be typed there; without one (nullptr) the keys are shown as the keymap names them.
std::vector<KeyLabel> labels(Command command, const EffectiveKeymap& keymap, const LayoutFallback* layout);

} // namespace CommandCatalog

} // namespace kestrova
