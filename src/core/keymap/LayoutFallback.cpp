/*
 * Translates between key presses and characters through a scanned keyboard layout, in both
 * directions. Character lookups go through folded(), so full-width forms compare equal to ASCII;
 * typed() adds the Latin substitution for non-Latin layouts, and reach() searches the keys for the
 * first one that gives a character. The constructor has to settle isLatin_ before it fills
 * optionOnly_, because reach() depends on it through typed(). From then on, input() and
 * recordingInput() turn presses into KeyInput, the chord functions leave out a Shift that only the
 * layout demands, and label() and note() word the result of reach() for display.
 */
#include "core/keymap/LayoutFallback.hpp"

#include "core/keymap/BaseKeymaps.hpp"
#include "core/keymap/HelpSheet.hpp"
#include "core/keys/Keymap.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <utility>

namespace kestrova {

namespace {

using Layer = LayoutScan::Layer;

constexpr char32_t foldedScalar(char32_t scalar) {
    // Full-width forms sit exactly 0xFEE0 above printable ASCII: U+FF21 minus 0xFEE0 is 0x41, the
    // letter A.
    if (scalar >= 0xFF01 && scalar <= 0xFF5E) {
        return scalar - 0xFEE0;
    }
    switch (scalar) {
    case 0x3000:
        return U' ';
    case 0x3010:
        return U'[';
    case 0x3011:
        return U']';
    default:
        return scalar;
    }
}

bool isAscii(std::string_view text) {
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // pass the comparison. Empty text counts as ASCII.
    return std::all_of(text.begin(), text.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) <= 0x7F; });
}

bool isPrintableAscii(std::string_view text) {
    // The range starts at 0x21, so a space fails. Empty text passes, and callers have to test for
    // it themselves.
    return std::all_of(text.begin(), text.end(), [](char byte) { return byte >= 0x21 && byte <= 0x7E; });
}

bool isAsciiDigit(std::string_view text) {
    return text.size() == 1 && text[0] >= '0' && text[0] <= '9';
}

bool isAsciiLetter(std::string_view text) {
    return text.size() == 1 && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

bool isSingleLetter(std::string_view text) {
    return text::isSingleCharacter(text) && text::isLetter(text::scalars(text).front());
}

bool typesText(const std::string& character) {
    // Asks the keymap as if the character came from a press without modifiers that is not a
    // repeat.
    return Keymap::typesText(KeyInput{character, {}, false});
}

std::string joined(const std::vector<std::string>& keys) {
    return fmt::format("{}", fmt::join(keys, " "));
}

// More distinct ASCII letters than this on the plain and Shift layers make a layout Latin.
constexpr std::size_t latinLetterThreshold = 12;

} // namespace

LayoutFallback::LayoutFallback(LayoutScan scan, const std::set<std::string>& keymapCharacters)
    : scan_(std::move(scan)) {
    std::set<std::string> letters;
    for (std::uint16_t keyCode : physicalKeys(scan_.keyboard)) {
        for (Layer layer : {Layer::plain, Layer::shift}) {
            // Lowercasing makes the plain and the Shift character of a letter key count once, so
            // the set holds 26 letters at most.
            std::string letter = text::lowercased(folded(keyCode, layer));
            if (isAsciiLetter(letter)) {
                letters.insert(std::move(letter));
            }
        }
    }
    // Has to be set before the loop below. While it is false, typed() may replace a non-ASCII
    // character such as é with the one from the Command layer, and reach() would search the wrong
    // characters.
    isLatin_ = letters.size() > latinLetterThreshold;
    for (const std::string& character : keymapCharacters) {
        // reach() tries the plain and Shift layers first, so an Option result means that no key
        // types the character without Option.
        if (reach(character).asOption()) {
            optionOnly_.insert(character);
        }
    }
}

const LayoutFallback& LayoutFallback::none() {
    static const LayoutFallback fallback(LayoutScan::empty(), Keymap::characters());
    return fallback;
}

std::string LayoutFallback::fold(std::string_view text) {
    std::u32string scalars = text::scalars(text);
    // The scalars that foldedScalar() changes all lie at 0x3000 or above, so other text is
    // returned as it came. A new folding below that needs a lower bound here.
    if (std::none_of(scalars.begin(), scalars.end(), [](char32_t scalar) { return scalar > 0x2FFF; })) {
        return std::string(text);
    }
    std::transform(scalars.begin(), scalars.end(), scalars.begin(), foldedScalar);
    return text::fromScalars(scalars);
}

const std::vector<std::uint16_t>& LayoutFallback::physicalKeys(KeyboardKind kind) {
    static const std::array<std::vector<std::uint16_t>, 3> lists = [] {
        // Key codes 0…50 hold the character keys; 36 is Return, 48 Tab, 49 Space.
        std::vector<std::uint16_t> iso;
        for (std::uint16_t keyCode = 0; keyCode <= 50; ++keyCode) {
            if (keyCode != 36 && keyCode != 48 && keyCode != 49) {
                iso.push_back(keyCode);
            }
        }
        // ANSI keyboards lack the ISO section key 10; JIS keyboards lack it too but add the Yen
        // and underscore keys.
        std::vector<std::uint16_t> ansi = iso;
        std::erase(ansi, std::uint16_t{10});
        std::vector<std::uint16_t> jis = ansi;
        // Both codes are above 50, so appending them keeps the ascending order that decides ties
        // in the searches.
        jis.insert(jis.end(), {93, 94});
        // The enumerator's numeric value is the index into this array, so the order has to match
        // KeyboardKind: ANSI with 47 keys, ISO with 48, JIS with 49.
        return std::array{ansi, iso, jis};
    }();
    return lists[static_cast<std::size_t>(kind)];
}

std::string LayoutFallback::folded(std::uint16_t keyCode, Layer layer) const {
    return fold(scan_.character(keyCode, layer));
}

std::string LayoutFallback::typed(std::uint16_t keyCode, bool shift) const {
    std::string produced = folded(keyCode, shift ? Layer::shift : Layer::plain);
    // A non-Latin layout keeps its own ASCII characters, such as digits; only a non-ASCII result
    // is looked up again below. On a Russian layout the key that types ф gives "a" from the
    // Command layer, and "A" with Shift.
    if (isLatin_ || produced.empty() || isAscii(produced)) {
        return produced;
    }
    std::string latin = folded(keyCode, shift ? Layer::commandShift : Layer::command);
    // Makes the result a capital even where the layer for Command with Shift holds a lowercase
    // letter.
    if (shift) {
        latin = text::uppercased(latin);
    }
    // The emptiness test is needed because isPrintableAscii() accepts empty text; without it, a
    // key with no Command character would lose the one it produces.
    return !latin.empty() && isPrintableAscii(latin) ? latin : produced;
}

std::string LayoutFallback::keyCap(std::uint16_t keyCode) const {
    // The cap is read through folded() and not typed(), so a Cyrillic key shows its own Ф and not
    // the Latin letter that typed() reports.
    const std::string plain = folded(keyCode, Layer::plain);
    const std::string shifted = folded(keyCode, Layer::shift);
    if (isSingleLetter(plain)) {
        // A letter whose capital is two letters (ß) shows as itself: a cap never reads "SS".
        std::string capital = text::uppercased(plain);
        return text::isSingleCharacter(capital) ? capital : plain;
    }
    // On layouts that type digits with Shift, the cap still shows the digit.
    for (const std::string& character : {plain, shifted}) {
        // On a French layout the key with & plain and 1 under Shift shows 1: the plain character
        // fails the test and the shifted one passes.
        if (isAsciiDigit(character)) {
            return character;
        }
    }
    if (typesText(plain) && plain != " ") {
        return plain;
    }
    if (typesText(shifted)) {
        return shifted;
    }
    // Consulted only when no test above found a cap. The shifted character, which may be empty, is
    // the last resort.
    if (auto deadKeyCap = scan_.deadKeyCaps.find(keyCode); deadKeyCap != scan_.deadKeyCaps.end()) {
        return deadKeyCap->second;
    }
    return shifted;
}

KeyReach LayoutFallback::reach(std::string_view character) const {
    // Without this, an empty string would match the first key that types nothing.
    if (character.empty()) {
        return KeyReach::unreachable();
    }
    const std::vector<std::uint16_t>& keys = physicalKeys(scan_.keyboard);
    // The layer is the outer loop, so a plain press on a high key code wins over a Shift press on
    // a low one. The same holds for Option against Option with Shift below.
    for (bool shift : {false, true}) {
        for (std::uint16_t keyCode : keys) {
            if (typed(keyCode, shift) == character) {
                return KeyReach::typed({keyCode, shift ? Modifiers::shift : Modifiers{}, keyCap(keyCode)});
            }
        }
    }
    for (Layer layer : {Layer::option, Layer::optionShift}) {
        const Modifiers modifiers =
            layer == Layer::option ? Modifiers::option : Modifiers{Modifiers::option, Modifiers::shift};
        for (std::uint16_t keyCode : keys) {
            // The Option layers are compared through folded(), without the Latin substitution that
            // typed() makes.
            if (folded(keyCode, layer) == character) {
                return KeyReach::option({keyCode, modifiers, keyCap(keyCode)});
            }
        }
    }
    return KeyReach::unreachable();
}

std::optional<Keystroke> LayoutFallback::keystrokeTyping(std::string_view text, bool shiftHeld) const {
    std::string character(text);
    // With Shift held, "a" is searched as "A". The modifiers of the returned keystroke come from
    // the layer where reach() finds the character, not from shiftHeld.
    if (shiftHeld && isSingleLetter(character)) {
        // A letter whose capital is two letters (ß) stays itself.
        std::string capital = text::uppercased(character);
        if (text::isSingleCharacter(capital)) {
            character = std::move(capital);
        }
    }
    const KeyReach found = reach(character);
    if (const auto* typed = found.asTyped()) {
        return typed->keystroke;
    }
    if (const auto* option = found.asOption()) {
        return option->keystroke;
    }
    return std::nullopt;
}

KeyInput LayoutFallback::input(const KeyPress& press, bool voiceOverRunning) const {
    // unmarkedInput() keeps only Shift, Control, Option and Command, so the Function and Caps Lock
    // marks come from the two tests below. The Fn test also needs the character that this call has
    // worked out.
    KeyInput input = unmarkedInput(press);
    // Fn with a text key makes the press a chord candidate; arrow and function keys type control
    // characters and stay as they are.
    if (press.fnHeld && Keymap::typesText(input)) {
        input.modifiers.insert(Modifiers::function);
    }
    // A press made with the VoiceOver key held is never a keymap key or a chord.
    if (press.capsLockHeld && voiceOverRunning) {
        input.modifiers.insert(Modifiers::capsLock);
    }
    return input;
}

KeyInput LayoutFallback::unmarkedInput(const KeyPress& press) const {
    const Modifiers modifiers = press.modifiers.intersection(
        {Modifiers::shift, Modifiers::control, Modifiers::option, Modifiers::command});
    const bool shift = modifiers.contains(Modifiers::shift);
    const auto make = [&](std::string character, Modifiers madeModifiers) {
        return KeyInput{std::move(character), madeModifiers, press.isRepeat};
    };
    // Return and Escape are recognized by key code before the layout is asked, so they work even
    // with the empty scan of none().
    if (press.keyCode == returnKeyCode) {
        return make("\r", modifiers);
    }
    if (press.keyCode == escapeKeyCode) {
        return make(std::string(Keymap::escape), modifiers);
    }
    // Command is tested before Option, so a press with both reads the Command layer and keeps
    // Option among its modifiers.
    if (modifiers.contains(Modifiers::command)) {
        return make(folded(press.keyCode, shift ? Layer::commandShift : Layer::command), modifiers);
    }
    if (modifiers.contains(Modifiers::option) && !modifiers.contains(Modifiers::control)) {
        // An Option character the keymap needs arrives as if typed plainly.
        std::string character = folded(press.keyCode, shift ? Layer::optionShift : Layer::option);
        // On a German layout "[" is Option-5. If the keymap uses "[", the press arrives as "["
        // with no modifiers; Shift, if held, is kept.
        if (optionOnly_.contains(character)) {
            return make(std::move(character), shift ? Modifiers::shift : Modifiers{});
        }
    }
    // Any other Option press reports the key's plain or Shift character and keeps Option as a
    // modifier, so it can still match a chord.
    return make(typed(press.keyCode, shift), modifiers);
}

KeyInput LayoutFallback::recordingInput(const KeyPress& press) const {
    const Modifiers& modifiers = press.modifiers;
    if (modifiers.contains(Modifiers::option) && !modifiers.contains(Modifiers::control) &&
        !modifiers.contains(Modifiers::command) && !press.fnHeld) {
        const bool shift = modifiers.contains(Modifiers::shift);
        std::string character = folded(press.keyCode, shift ? Layer::optionShift : Layer::option);
        // Asks reach() and not optionOnly_, which holds only characters of the keymap in force; a
        // character that is not bound yet has to be found here too.
        if (reach(character).asOption()) {
            return KeyInput{std::move(character), {}, press.isRepeat};
        }
    }
    // Passing false leaves out the Caps Lock mark, whatever the press says.
    return input(press, false);
}

std::optional<std::uint16_t> LayoutFallback::shiftedChordKey(const std::string& key) const {
    // Return is not among the physical keys, and an empty key would match a key that types
    // nothing.
    if (key.empty() || key == KeyChord::returnKey) {
        return std::nullopt;
    }
    // A chord's key is what its key types under Command, and chord keys are lowercase.
    const std::vector<std::uint16_t>& keys = physicalKeys(scan_.keyboard);
    const auto typesKey = [&](std::uint16_t keyCode, Layer layer) {
        return text::lowercased(folded(keyCode, layer)) == key;
    };
    // One key that types the character under Command alone is enough to end the search: Shift is
    // then part of what the user pressed and must not be left out.
    if (std::ranges::any_of(keys, [&](std::uint16_t keyCode) { return typesKey(keyCode, Layer::command); })) {
        return std::nullopt;
    }
    const auto shifted = std::ranges::find_if(
        keys, [&](std::uint16_t keyCode) { return typesKey(keyCode, Layer::commandShift); });
    return shifted != keys.end() ? std::optional(*shifted) : std::nullopt;
}

bool LayoutFallback::isChord(const KeyChord& chord, const KeyInput& input) const {
    if (chord.matches(input)) {
        return true;
    }
    // Checked before the layout is searched: most presses are not this chord pressed with Shift.
    const Modifiers withShift = chord.modifiers().unionWith(Modifiers::shift);
    // On a German layout ";" is Shift-comma, so Command-Shift with the character ";" answers the
    // chord ⌘;. A chord that itself contains Shift matches only exactly.
    return !chord.modifiers().contains(Modifiers::shift) && input.modifiers == withShift &&
           text::lowercased(input.character) == chord.key() && shiftedChordKey(chord.key()).has_value();
}

KeyChord LayoutFallback::chord(const KeyInput& input) const {
    const KeyChord pressed(input);
    // The counterpart of isChord(): on a German layout, Command-Shift-comma is recorded as ⌘;
    // without Shift.
    if (pressed.modifiers().contains(Modifiers::shift) && shiftedChordKey(pressed.key())) {
        return KeyChord(pressed.modifiers().subtracting(Modifiers::shift), pressed.key());
    }
    return pressed;
}

KeyLabel LayoutFallback::chordLabel(const KeyChord& chord) const {
    KeyLabel label = KeyLabel::plain(chord.label());
    if (chord.modifiers().contains(Modifiers::shift)) {
        return label;
    }
    if (const std::optional<std::uint16_t> keyCode = shiftedChordKey(chord.key())) {
        // The label names the key by its cap, so it shows the comma to press and not the semicolon
        // that results.
        label.keystroke = KeyChord(chord.modifiers().unionWith(Modifiers::shift), keyCap(*keyCode)).label();
    }
    return label;
}

KeyLabel LayoutFallback::label(const std::vector<std::string>& characters) const {
    KeyLabel label;
    std::vector<std::string> keys;
    for (const std::string& character : characters) {
        keys.push_back(HelpSheet::keyLabel(character));
    }
    // Filled before the search, so the label still names its keys when the loop returns early for
    // an unreachable character.
    label.keys = joined(keys);
    std::vector<std::string> presses;
    bool needsOption = false;
    for (std::size_t index = 0; index < characters.size(); ++index) {
        const KeyReach reached = reach(characters[index]);
        if (reached.isUnreachable()) {
            label.unreachable = true;
            return label;
        }
        if (const KeyReach::Option* option = reached.asOption()) {
            presses.push_back(option->keystroke.label());
            needsOption = true;
        } else {
            // Keeps the help sheet's text for a character that needs no Option. In a two-key
            // sequence where only the second does, the keystroke text shows the first as usual and
            // the second with Option.
            presses.push_back(keys[index]);
        }
    }
    // The keystroke stays unset unless Option is needed, and note() relies on that to stay silent.
    if (needsOption) {
        label.keystroke = joined(presses);
    }
    return label;
}

std::optional<std::string> LayoutFallback::note(const KeyBinding& binding) const {
    if (binding.isSpecial()) {
        return std::nullopt;
    }
    const KeyLabel bindingLabel = label(binding.characters());
    if (bindingLabel.unreachable) {
        return "Not on your current layout";
    }
    // No keystroke means that each character is typed plainly or with Shift, so there is nothing
    // to explain.
    if (!bindingLabel.keystroke) {
        return std::nullopt;
    }
    const std::string layoutName = scan_.layoutName.empty() ? "this layout" : scan_.layoutName;
    return "On " + layoutName + " you’ll press " + *bindingLabel.keystroke;
}

} // namespace kestrova
