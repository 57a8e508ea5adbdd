/*
 * Picks the sentence for a refusal from the type of the case held in its variant. Most sentences
 * are fixed; those for a lone prefix, a chord action and a filing shortcut are built from the data
 * their case carries. Nothing is stored, so the same refusal gives the same text each time.
 */
#include "core/keys/BindingRefusalMessage.hpp"

#include "core/keys/ChordAction.hpp"

namespace kestrova {
namespace {

using R = BindingRefusal;

// std::visit needs an overload for each alternative of BindingRefusal::Value, so adding a case
// there without a sentence here fails to compile.
struct MessageOf {
    std::string operator()(const R::PrefixAlone& refused) const {
        // With the key "g" this reads "g starts a sequence. Press a second key after it."
        return refused.key + " starts a sequence. Press a second key after it.";
    }
    // The rejected first key is left out: naming the two keys that work helps more.
    std::string operator()(const R::NotAPrefixKey&) const { return "Only g and * can start a sequence."; }
    std::string operator()(const R::ChordOnly& refused) const {
        // title returns a string_view, which can't be joined to a literal with +, so it is copied
        // into a string first.
        return std::string(title(refused.action)) + " uses a ⌘ shortcut, not a key.";
    }
    // The action named is the one that holds the chord, not the one being edited.
    std::string operator()(const R::ChordInUse& refused) const {
        return std::string(title(refused.action)) + " already uses this shortcut.";
    }
    std::string operator()(const R::UsedByQuickFile& refused) const {
        return refused.title + " already uses this key.";
    }
    std::string operator()(const R::Space&) const {
        return "Space scrolls the message, so it can’t be used.";
    }
    // Tab and Shift-Tab arrive as the same case, so one sentence has to suit both.
    std::string operator()(const R::Tab&) const { return "Tab can’t be used."; }
    std::string operator()(const R::Delete&) const { return "Delete can’t be used."; }
    std::string operator()(const R::Arrow&) const { return "Arrow keys can’t be used."; }
    std::string operator()(const R::FunctionKey&) const { return "Function keys can’t be used."; }
    std::string operator()(const R::KeypadEnter&) const { return "Enter on the keypad can’t be used."; }
    // KeyBinding::refusal gives this case for an empty character.
    std::string operator()(const R::DeadKey&) const {
        return "This key starts an accent, so it can’t be used.";
    }
    // Also reached through KeyBinding::storageRefusal, when a binding's text would not read back
    // as the same binding.
    std::string operator()(const R::NotTyped&) const { return "Use a key that types a character."; }
    std::string operator()(const R::Modified&) const { return "Use a key without ⌘, ⌃ or ⌥. Shift is fine."; }
    std::string operator()(const R::HelpNeedsQuestionMark&) const {
        return "Help always keeps ?, so you can find your keys.";
    }
    std::string operator()(const R::ReturnEscapeFixed&) const {
        return "Return and Escape can be turned off but not moved.";
    }
    std::string operator()(const R::ReturnEscapeUnavailable&) const {
        return "Return and Escape are used only in the Superhuman Keymap.";
    }
    std::string operator()(const R::CommandReturnIsFixed&) const {
        return "Choose what ⌘Return does with the ⌘Return setting.";
    }
    std::string operator()(const R::ChordNeedsCommand&) const { return "Use a shortcut with ⌘."; }
    std::string operator()(const R::ChordUsedByMail&) const { return "Mail already uses this shortcut."; }
    std::string operator()(const R::ChordUsedBySystem&) const { return "macOS uses this shortcut."; }
};

} // namespace

std::string message(const BindingRefusal& refusal) {
    return std::visit(MessageOf{}, refusal.value);
}

} // namespace kestrova
