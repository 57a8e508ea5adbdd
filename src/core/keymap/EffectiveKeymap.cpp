/*
 * Resolves a base keymap, the user's overrides, the reply and send options and the quick files
 * into the tables that answer key presses. The constructor does all the claiming: quick files take
 * their keys first, then Commands in allCases order, and a key already held is not given again.
 * singles_, prefixes_ and specials_ serve presses, while byCommand_ lists each Command's accepted
 * bindings. Chords are resolved separately, from the send option and the chord overrides.
 */
#include "core/keymap/EffectiveKeymap.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/filing/QuickFileRules.hpp"
#include "core/keys/Keymap.hpp"

#include <algorithm>

namespace kestrova {
namespace {

const KeyBinding helpKey = KeyBinding::key("?");

KeyChord commandReturn() {
    return KeyChord(Modifiers::command, KeyChord::returnKey);
}

KeyChord commandShiftReturn() {
    return KeyChord(Modifiers{Modifiers::command, Modifiers::shift}, KeyChord::returnKey);
}

// The entry of `key`, or nothing; lookups while typing copy nothing but the answer.
template <typename Map, typename Key>
const typename Map::mapped_type* entry(const Map& table, const Key& key) {
    const auto found = table.find(key);
    return found == table.end() ? nullptr : &found->second;
}

template <typename Value> std::optional<Value> optionalCopy(const Value* value) {
    return value ? std::optional<Value>(*value) : std::nullopt;
}

std::vector<KeyBinding> listOf(const BindingTable& table, Command command) {
    const auto found = table.find(command);
    return found == table.end() ? std::vector<KeyBinding>() : found->second;
}

bool contains(const std::vector<KeyBinding>& list, const KeyBinding& binding) {
    return std::find(list.begin(), list.end(), binding) != list.end();
}

// Return and Escape count only when pressed with no modifier at all, Shift included.
std::optional<KeyBinding> specialBinding(const KeyInput& input) {
    if (!input.modifiers.isEmpty()) {
        return std::nullopt;
    }
    if (input.character == KeyChord::returnKey) {
        return KeyBinding::returnKey();
    }
    if (input.character == Keymap::escape) {
        return KeyBinding::escapeKey();
    }
    return std::nullopt;
}

} // namespace

EffectiveKeymap::EffectiveKeymap(BaseKeymap base, KeyOverrides overrides, ReplyKey replyKey, SendKey sendKey,
                                 std::vector<QuickFile> quickFiles)
    : base_(base), overrides_(std::move(overrides)), replyKey_(replyKey), sendKey_(sendKey),
      baseTable_(kestrova::bindings(base, replyKey)), specialKeys_(CommandTables::specialKeys(base)),
      quickFiles_(QuickFileRules::sorted(std::move(quickFiles))) {
    // Commands check quickFileKeys_ while claiming, so it must be filled before the loop.
    // Command::quickFile is skipped there because its keys are entered by this call.
    claimQuickFileKeys();
    for (Command command : allCases<Command>()) {
        if (command != Command::quickFile) {
            claimCommandKeys(command);
        }
    }
    for (ChordAction action : allCases<ChordAction>()) {
        chords_.push_back(resolvedChord(action));
    }
}

const EffectiveKeymap& EffectiveKeymap::gmail() {
    static const EffectiveKeymap keymap(BaseKeymap::gmail, KeyOverrides::none(), ReplyKey::reply,
                                        SendKey::send, {});
    return keymap;
}

// When two quick files share a key, the first in sorted order keeps it and the later one goes
// without, which hasKey reports. The press tables get only Command::quickFile; quickFile and
// quickFileAfterPrefix then find which one is meant in quickFileKeys_.
void EffectiveKeymap::claimQuickFileKeys() {
    for (const QuickFile& quickFile : quickFiles_) {
        if (quickFileKeys_.contains(quickFile.key) || QuickFileRules::refusal(quickFile.key, {})) {
            continue;
        }
        quickFileKeys_.emplace(quickFile.key, quickFile);
        if (const KeyBinding::Key* single = quickFile.key.asKey()) {
            singles_.emplace(single->character, Command::quickFile);
        } else if (const KeyBinding::Sequence* pair = quickFile.key.asSequence()) {
            prefixes_[pair->prefix].emplace(pair->second, Command::quickFile);
        }
    }
}

// An override replaces the whole base list instead of adding to it, so an empty one leaves the
// Command without keys, Show Help excepted. Refused bindings are dropped silently: Return in an
// override on Gmail disappears, since Gmail has no special keys.
std::vector<KeyBinding> EffectiveKeymap::candidates(Command command) const {
    std::vector<KeyBinding> list;
    const auto overridden = overrides_.bindings.find(command);
    if (overridden == overrides_.bindings.end()) {
        list = listOf(baseTable_, command);
    } else {
        for (const KeyBinding& binding : overridden->second) {
            // Without this, a Command that comes before Show Help could claim its key first.
            const bool helpKeyElsewhere = binding == helpKey && command != Command::showHelp;
            if (!helpKeyElsewhere && !refusal(binding, command, baseTable_, specialKeys_)) {
                list.push_back(binding);
            }
        }
    }
    // "?" always opens help, whatever the overrides say.
    if (command == Command::showHelp && !contains(list, helpKey)) {
        list.push_back(helpKey);
    }
    return list;
}

// Returns whether the Command got the binding. emplace leaves an existing entry alone, so if two
// Commands list e, the second gets false. A prefix entry is created only together with a second
// key, so prefixes_ holds no prefix that leads nowhere.
bool EffectiveKeymap::claim(const KeyBinding& binding, Command command) {
    if (const KeyBinding::Key* single = binding.asKey()) {
        return singles_.emplace(single->character, command).second;
    }
    if (const KeyBinding::Sequence* pair = binding.asSequence()) {
        return prefixes_[pair->prefix].emplace(pair->second, command).second;
    }
    // Return and Escape cannot clash, as the table gives one Command per context. Only this
    // Command's contexts are filled: Superhuman's Return claimed for Reply All sets readingPane
    // and leaves messageList alone.
    const auto byContext = specialKeys_.find(binding);
    if (byContext != specialKeys_.end()) {
        for (const auto& [context, special] : byContext->second) {
            if (special == command) {
                specials_[binding][context] = command;
            }
        }
    }
    return true;
}

void EffectiveKeymap::claimCommandKeys(Command command) {
    std::vector<KeyBinding> accepted;
    for (const KeyBinding& binding : candidates(command)) {
        // claim returns true for a special key every time, so a repeated Return in an override
        // would be listed twice without this check.
        if (contains(accepted, binding)) {
            continue;
        }
        // Recorded instead of just dropped, so that keysTakenByQuickFiles can name the quick file
        // that holds the key.
        if (quickFileKeys_.contains(binding)) {
            takenByQuickFiles_[command].push_back(binding);
            continue;
        }
        if (claim(binding, command)) {
            accepted.push_back(binding);
        }
    }
    if (!accepted.empty()) {
        byCommand_.emplace(command, KeyBinding::sorted(std::move(accepted)));
    }
}

// A Command with a chord takes no key bindings; the one for unsubscribeAndBlock is the exception
// and may have both.
std::optional<BindingRefusal> EffectiveKeymap::chordRefusal(Command command) {
    const std::optional<ChordAction> action = spec(command).chordAction;
    if (action && *action != ChordAction::unsubscribeAndBlock) {
        return BindingRefusal{BindingRefusal::ChordOnly{*action}};
    }
    return std::nullopt;
}

// Gives the reason a Command cannot have a binding, or nothing when it can. The chord rule comes
// first because it applies whatever the binding is. A prefix key is refused on its own, since its
// press has to start a sequence.
std::optional<BindingRefusal> EffectiveKeymap::refusal(const KeyBinding& binding, Command command,
                                                       const BindingTable& base,
                                                       const SpecialKeyTable& specialKeys) {
    using R = BindingRefusal;
    if (auto refused = chordRefusal(command)) {
        return refused;
    }
    if (const KeyBinding::Key* single = binding.asKey()) {
        if (KeyBinding::isPrefixKey(single->character)) {
            return R{R::PrefixAlone{single->character}};
        }
        return KeyBinding::refusal(single->character);
    }
    if (const KeyBinding::Sequence* pair = binding.asSequence()) {
        if (!KeyBinding::isPrefixKey(pair->prefix)) {
            return R{R::NotAPrefixKey{pair->prefix}};
        }
        return KeyBinding::refusal(pair->second);
    }
    // Return and Escape can be taken from their Commands but never given to another.
    if (!specialKeys.contains(binding)) {
        return R{R::ReturnEscapeUnavailable{}};
    }
    // The base list decides who may hold a special key: Superhuman's Return passes this check for
    // Open Message and Reply All but not for Archive.
    if (!contains(listOf(base, command), binding)) {
        return R{R::ReturnEscapeFixed{}};
    }
    return std::nullopt;
}

// A quick file's key answers Command::quickFile; quickFile() gives the entry behind it.
std::optional<Command> EffectiveKeymap::command(const KeyInput& input) const {
    return Keymap::isUnmodified(input) ? optionalCopy(entry(singles_, input.character)) : std::nullopt;
}

std::optional<std::string> EffectiveKeymap::prefix(const KeyInput& input) const {
    if (!Keymap::isUnmodified(input) || !prefixes_.contains(input.character)) {
        return std::nullopt;
    }
    return input.character;
}

std::optional<Command> EffectiveKeymap::commandAfterPrefix(std::string_view prefix,
                                                           const KeyInput& input) const {
    if (!Keymap::isUnmodified(input)) {
        return std::nullopt;
    }
    const SingleKeyTable* seconds = entry(prefixes_, std::string(prefix));
    return seconds ? optionalCopy(entry(*seconds, input.character)) : std::nullopt;
}

std::optional<QuickFile> EffectiveKeymap::quickFile(const KeyInput& input) const {
    if (!Keymap::isUnmodified(input)) {
        return std::nullopt;
    }
    return optionalCopy(entry(quickFileKeys_, KeyBinding::key(input.character)));
}

std::optional<QuickFile> EffectiveKeymap::quickFileAfterPrefix(std::string_view prefix,
                                                               const KeyInput& input) const {
    if (!Keymap::isUnmodified(input)) {
        return std::nullopt;
    }
    return optionalCopy(entry(quickFileKeys_, KeyBinding::sequence(std::string(prefix), input.character)));
}

bool EffectiveKeymap::isSpecialKey(const KeyInput& input) const {
    const std::optional<KeyBinding> binding = specialBinding(input);
    return binding && specials_.contains(*binding);
}

std::optional<Command> EffectiveKeymap::commandForSpecial(const KeyInput& input,
                                                          CommandContext context) const {
    const std::optional<KeyBinding> binding = specialBinding(input);
    const auto byContext = binding ? specials_.find(*binding) : specials_.end();
    if (byContext == specials_.end()) {
        return std::nullopt;
    }
    // The special-key table has no row for the message window, which borrows the reading pane's.
    // allows is still asked about the real context, so a borrowed Command the window does not
    // permit gives nothing.
    const CommandContext tableContext =
        context == CommandContext::messageWindow ? CommandContext::readingPane : context;
    const auto found = byContext->second.find(tableContext);
    if (found == byContext->second.end() || !allows(context, found->second)) {
        return std::nullopt;
    }
    return found->second;
}

// Judges key and context alone, so a plain Escape in the message list gives true even in a keymap
// that binds nothing to it.
bool EffectiveKeymap::needsSeveralSelected(const KeyInput& input, CommandContext context) const {
    const std::optional<KeyBinding> binding = specialBinding(input);
    return binding && binding->isEscape() && context == CommandContext::messageList;
}

std::vector<KeyBinding> EffectiveKeymap::bindings(Command command) const {
    return listOf(byCommand_, command);
}

std::vector<KeyBinding> EffectiveKeymap::baseBindings(Command command) const {
    return listOf(baseTable_, command);
}

std::optional<Command> EffectiveKeymap::commandBound(const KeyBinding& binding) const {
    if (const KeyBinding::Key* single = binding.asKey()) {
        return optionalCopy(entry(singles_, single->character));
    }
    if (const KeyBinding::Sequence* pair = binding.asSequence()) {
        const SingleKeyTable* seconds = entry(prefixes_, pair->prefix);
        return seconds ? optionalCopy(entry(*seconds, pair->second)) : std::nullopt;
    }
    // A special key can belong to several Commands, as Superhuman's Return does; the first one in
    // byCommand_ is returned.
    for (const auto& [command, list] : byCommand_) {
        if (contains(list, binding)) {
            return command;
        }
    }
    return std::nullopt;
}

std::optional<QuickFile> EffectiveKeymap::quickFileBound(const KeyBinding& binding) const {
    return optionalCopy(entry(quickFileKeys_, binding));
}

// Compares ids because another quick file may hold the same key.
bool EffectiveKeymap::hasKey(const QuickFile& quickFile) const {
    const std::optional<QuickFile> holder = quickFileBound(quickFile.key);
    return holder && holder->id == quickFile.id;
}

std::vector<std::pair<KeyBinding, QuickFile>> EffectiveKeymap::keysTakenByQuickFiles(Command command) const {
    std::vector<std::pair<KeyBinding, QuickFile>> pairs;
    for (const KeyBinding& binding : listOf(takenByQuickFiles_, command)) {
        pairs.emplace_back(binding, quickFileKeys_.at(binding));
    }
    return pairs;
}

std::set<std::string> EffectiveKeymap::characters() const {
    std::set<std::string> result;
    for (const auto& [character, command] : singles_) {
        result.insert(character);
    }
    for (const auto& [prefix, seconds] : prefixes_) {
        result.insert(prefix);
        for (const auto& [second, command] : seconds) {
            result.insert(second);
        }
    }
    return result;
}

// True as soon as an override is stored, even one that equals the base list.
bool EffectiveKeymap::isChanged(Command command) const {
    return overrides_.bindings.contains(command);
}

bool EffectiveKeymap::isFixed(ChordAction action) const {
    return action == kestrova::action(sendKey_);
}

// Both send actions share one stored override, filed under sendAndArchive, which applies to
// whichever of them ⌘Return does not perform. With SendKey::sendAndArchive, send gives
// sendAndArchive and sendAndArchive gives nothing, so the custom chord passes to the other action
// when the option is switched.
std::optional<ChordAction> EffectiveKeymap::chordStorageKey(ChordAction action) const {
    if (isFixed(action)) {
        return std::nullopt;
    }
    const bool isSendAction = action == ChordAction::send || action == ChordAction::sendAndArchive;
    return isSendAction ? ChordAction::sendAndArchive : action;
}

KeyChord EffectiveKeymap::defaultChord(ChordAction action) const {
    if (isFixed(action)) {
        return commandReturn();
    }
    if (action == ChordAction::send || action == ChordAction::sendAndArchive) {
        return commandShiftReturn();
    }
    return kestrova::defaultChord(action);
}

// A fixed action has no storage key, so no override can displace its ⌘Return.
KeyChord EffectiveKeymap::resolvedChord(ChordAction action) const {
    const std::optional<ChordAction> storageKey = chordStorageKey(action);
    const auto overridden = storageKey ? overrides_.chords.find(*storageKey) : overrides_.chords.end();
    return overridden == overrides_.chords.end() ? defaultChord(action) : overridden->second;
}

bool EffectiveKeymap::isChanged(ChordAction action) const {
    const std::optional<ChordAction> storageKey = chordStorageKey(action);
    return storageKey && overrides_.chords.contains(*storageKey);
}

// Compares results, not overrides: keymaps whose overrides differ but lead to the same lists and
// chords are equal, even where isChanged answers differently.
bool EffectiveKeymap::operator==(const EffectiveKeymap& other) const {
    return base_ == other.base_ && replyKey_ == other.replyKey_ && sendKey_ == other.sendKey_ &&
           byCommand_ == other.byCommand_ && quickFiles_ == other.quickFiles_ && chords_ == other.chords_;
}

} // namespace kestrova
