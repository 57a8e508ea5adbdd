#pragma once

#include "core/commands/Command.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/keys/KeyChord.hpp"
#include "core/keys/LayoutKeys.hpp"

#include <string>
#include <vector>

namespace kestrova {

class EffectiveKeymap;
class LayoutFallback;

/// How a Command's keys are shown: they depend on the keymap and on the layout the user types on.
namespace CommandKeyLabels {

/// The label of one binding for display: with a layout, how this layout types it; Return, Escape
/// and every key without a layout (nullptr) as the keymap names them.
KeyLabel label(const KeyBinding& binding, const LayoutFallback* layout);

/// The label of a chord, the one place every label of a chord comes from: with a layout, how this
/// layout presses it where that needs Shift (⌘; on German: ⌘⇧,); as the keymap names it without
/// one (nullptr).
KeyLabel chordLabel(const KeyChord& chord, const LayoutFallback* layout);
/// What to press for the chord, for a sentence or a panel's hint: the keystroke the layout needs
/// (⌘⇧, on German), else the chord itself (⌘;).
std::string pressedChord(const KeyChord& chord, const LayoutFallback* layout);

/// The labels of the Command's keys in the keymap, in their stored order, followed by the label of
/// its chord when it has one. With a layout the labels say how to type keys that need Option or
/// cannot be typed there, and a chord whose key needs Shift there; without one (nullptr) the keys are shown
/// as the keymap names them.
std::vector<KeyLabel> labels(Command command, const EffectiveKeymap& keymap, const LayoutFallback* layout);

} // namespace CommandKeyLabels

} // namespace kestrova
