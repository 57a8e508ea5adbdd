/*
 * Converts bindings to and from their stored text, orders them, and decides which typed characters
 * may be bound. fromText and text are inverses for bindings that can be stored, and storageRefusal
 * tests a binding by running it through both. label is for display and is not meant to be read
 * back. Characters are compared as user-perceived units, which may hold several scalars, so
 * splitting and checking go through the text helpers rather than bytes.
 */
#include "core/keys/KeyBinding.hpp"

#include "core/support/Text.hpp"

#include <algorithm>
#include <tuple>

namespace kestrova {
namespace {

constexpr std::string_view returnText = "Return";
constexpr std::string_view escapeText = "Escape";

// The first scalar decides, so a letter followed by a combining mark still counts as a letter.
// Empty input is no letter.
bool isLetterCharacter(std::string_view character) {
    const std::u32string scalars = text::scalars(character);
    return !scalars.empty() && text::isLetter(scalars.front());
}

std::string characterLabel(const std::string& character) {
    return isUppercaseLetterCharacter(character) ? "Shift+" + character : character;
}

// Single keys sort lowercase (or caseless) letters first, then everything that is no letter,
// then uppercase letters, so "r" sits before "R" and "e" before "]".
int keyClass(const std::string& character) {
    if (!isLetterCharacter(character)) {
        return 1;
    }
    return isUppercaseLetterCharacter(character) ? 2 : 0;
}

// The variant index is the sort group, so the order of the alternatives in KeyBinding::Value is
// part of binding order: 0 for a key, 1 for a sequence, 2 for Return, 3 for Escape.
int group(const KeyBinding& binding) {
    return static_cast<int>(binding.value.index());
}

std::optional<BindingRefusal> refusalForScalar(char32_t scalar) {
    using R = BindingRefusal;
    switch (scalar) {
    case 9:
    case 25:
        return R{R::Tab{}};
    case 8:
    case 127:
    case 0xF728:
        return R{R::Delete{}};
    case 3:
        return R{R::KeypadEnter{}};
    case 16:
        return R{R::FunctionKey{}};
    default:
        break;
    }
    // Both arrow ranges hold four values. The function-key range below starts right after the
    // second one and stops before 0xF728, which the switch has already answered as Delete.
    if ((scalar >= 28 && scalar <= 31) || (scalar >= 0xF700 && scalar <= 0xF703)) {
        return R{R::Arrow{}};
    }
    if (scalar >= 0xF704 && scalar <= 0xF726) {
        return R{R::FunctionKey{}};
    }
    return std::nullopt;
}

} // namespace

// The lowercase comparison rules out letters without case, which equal both of their forms.
bool isUppercaseLetterCharacter(std::string_view character) {
    return isLetterCharacter(character) && text::uppercased(character) == character &&
           text::lowercased(character) != character;
}

std::optional<KeyBinding> KeyBinding::fromText(std::string_view text) {
    if (text == returnText) {
        return returnKey();
    }
    if (text == escapeText) {
        return escapeKey();
    }
    // "g i" splits into "g", " " and "i". If a combining mark follows the space, the two form one
    // character, leaving two parts and no binding.
    std::vector<std::string> parts = text::characters(text);
    if (parts.size() == 1) {
        // No refusal is checked here: "g" alone reads as a single key although it is a prefix key.
        return key(std::move(parts[0]));
    }
    if (parts.size() == 3 && parts[1] == " ") {
        return sequence(std::move(parts[0]), std::move(parts[2]));
    }
    return std::nullopt;
}

const std::set<std::string>& KeyBinding::prefixKeys() {
    static const std::set<std::string> keys{"g", "*"};
    return keys;
}

bool KeyBinding::isPrefixKey(std::string_view character) {
    return prefixKeys().contains(std::string(character));
}

bool KeyBinding::precedes(const KeyBinding& left, const KeyBinding& right) {
    if (group(left) != group(right)) {
        return group(left) < group(right);
    }
    if (const Key* leftKey = left.asKey()) {
        // The groups are equal at this point, so the right side holds the same alternative and the
        // pointer is not null.
        const Key* rightKey = right.asKey();
        return std::tuple(keyClass(leftKey->character), leftKey->character) <
               std::tuple(keyClass(rightKey->character), rightKey->character);
    }
    if (const Sequence* leftSequence = left.asSequence()) {
        const Sequence* rightSequence = right.asSequence();
        // Strings compare by their bytes, so sequences starting with "*" come before those
        // starting with "g".
        return std::tie(leftSequence->prefix, leftSequence->second) <
               std::tie(rightSequence->prefix, rightSequence->second);
    }
    // Two Return or two Escape bindings are equal, and a strict ordering must answer false for
    // them.
    return false;
}

std::vector<KeyBinding> KeyBinding::sorted(std::vector<KeyBinding> bindings) {
    std::stable_sort(bindings.begin(), bindings.end(), precedes);
    return bindings;
}

std::optional<BindingRefusal> KeyBinding::refusal(std::string_view character) {
    using R = BindingRefusal;
    if (character.empty()) {
        return R{R::DeadKey{}};
    }
    if (character == " ") {
        return R{R::Space{}};
    }
    const std::u32string scalars = text::scalars(character);
    // The table knows single scalars; a character made of several goes straight to the visibility
    // test.
    if (scalars.size() == 1) {
        if (auto refused = refusalForScalar(scalars.front())) {
            return refused;
        }
    }
    // One visible scalar is enough, so a letter with an invisible scalar attached still passes if
    // the whole is a single character.
    const bool typesText = std::any_of(scalars.begin(), scalars.end(), text::isVisibleTextScalar);
    if (text::isSingleCharacter(character) && typesText) {
        return std::nullopt;
    }
    return R{R::NotTyped{}};
}

std::string KeyBinding::text() const {
    if (const Key* single = asKey()) {
        return single->character;
    }
    if (const Sequence* pair = asSequence()) {
        return pair->prefix + " " + pair->second;
    }
    return std::string(isReturn() ? returnText : escapeText);
}

std::optional<BindingRefusal> KeyBinding::storageRefusal() const {
    // An empty result from fromText compares unequal to any binding, so text that can't be read
    // and text read as something else are both refused.
    if (fromText(text()) == *this) {
        return std::nullopt;
    }
    return BindingRefusal{BindingRefusal::NotTyped{}};
}

std::string KeyBinding::label() const {
    if (const Key* single = asKey()) {
        return characterLabel(single->character);
    }
    if (const Sequence* pair = asSequence()) {
        return characterLabel(pair->prefix) + " " + characterLabel(pair->second);
    }
    // "Esc" differs from the stored "Escape", and fromText would not accept it.
    return isReturn() ? std::string(returnText) : "Esc";
}

std::vector<std::string> KeyBinding::characters() const {
    if (const Key* single = asKey()) {
        return {single->character};
    }
    if (const Sequence* pair = asSequence()) {
        return {pair->prefix, pair->second};
    }
    return {};
}

} // namespace kestrova
