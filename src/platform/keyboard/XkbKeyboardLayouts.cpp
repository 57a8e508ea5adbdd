/*
 * Turns xkb keymaps into plain tables of keysyms and translates key presses from those tables. A
 * keymap is compiled from a name or handed in by a follower; `groupsOf` makes a `Layout` of each
 * of its groups, and `use` is the one place that replaces the current layout and tells the
 * observers. `mutex_` guards the current state and the list of observers, while compiling is done
 * before it is taken. `translate` needs no lock: it reads the `Layout` it is given, which no
 * longer changes, and the caller keeps the dead key between calls.
 */
#include "platform/keyboard/XkbKeyboardLayouts.hpp"

#include "platform/keyboard/MacKeyCodes.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <unicode/unistr.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace kestrova::platform {
namespace {

// Compose sequences come from this locale whatever the process's locale is.
constexpr const char* composeLocale = "en_US.UTF-8";
// An xkb keycode is the evdev code plus 8: the A key, evdev 30, is keycode 38.
constexpr std::uint32_t evdevOffset = 8;
// Composed with a dead key, the space gives the accent alone.
constexpr xkb_keysym_t space = 0x20;
constexpr std::int32_t paramErr = -50;

/// The descriptions of the xkb data's layouts and variants, from its list (`rules/evdev.lst`) in the
/// first of the context's include paths that has one.
XkbKeyboardLayouts::Descriptions descriptions(xkb_context* context) {
    // Maps each description to its layout and variant, the reverse of the list's own order,
    // because a compiled keymap carries only the description of a group.
    XkbKeyboardLayouts::Descriptions described;
    const unsigned int paths = context != nullptr ? xkb_context_num_include_paths(context) : 0;
    for (unsigned int path = 0; path < paths && described.empty(); ++path) {
        std::ifstream list(std::string(xkb_context_include_path_get(context, path)) + "/rules/evdev.lst");
        std::string section;
        for (std::string line; std::getline(list, line);) {
            // A line such as "! layout" opens a section; the lines up to the next one belong to
            // it.
            if (line.starts_with("! ")) {
                section = line.substr(2);
                continue;
            }
            // The line "  us   English (US)" gives the name "us" and the text "English (US)". On a
            // blank line each search finds nothing, `npos` carries through to `textStart`, and the
            // line is skipped.
            const std::size_t nameStart = line.find_first_not_of(' ');
            const std::size_t nameEnd = line.find(' ', nameStart);
            const std::size_t textStart = line.find_first_not_of(' ', nameEnd);
            if (textStart == std::string::npos) {
                continue;
            }
            const std::string name = line.substr(nameStart, nameEnd - nameStart);
            const std::string text = line.substr(textStart);
            if (section == "layout") {
                // `emplace` keeps the first entry when two share a description.
                described.emplace(text, XkbKeyboardLayouts::LayoutName{name, ""});
            } else if (const std::size_t colon = text.find(": ");
                       section == "variant" && colon != text.npos) {
                // A variant's text starts with its layout: "mac" with "us: English (Macintosh)" is
                // stored under "English (Macintosh)" as layout "us", variant "mac".
                described.emplace(text.substr(colon + 2),
                                  XkbKeyboardLayouts::LayoutName{text.substr(0, colon), name});
            }
        }
    }
    return described;
}

bool isDeadKey(xkb_keysym_t keysym) {
    std::array<char, 64> name{};
    // Told by the keysym's name, such as "dead_acute". A keysym without a name gives a length that
    // is not positive and counts as no dead key.
    return xkb_keysym_get_name(keysym, name.data(), name.size()) > 0 &&
           std::string_view(name.data()).starts_with("dead_");
}

/// What the arrow keys type on the designed-for platform, the private-use function-key characters;
/// xkb gives them no text, and Select Mode and the pickers tell them by these.
std::string arrowTextOf(xkb_keysym_t keysym) {
    switch (keysym) {
    case XKB_KEY_Up:
        return "\uF700";
    case XKB_KEY_Down:
        return "\uF701";
    case XKB_KEY_Left:
        return "\uF702";
    case XKB_KEY_Right:
        return "\uF703";
    default:
        return "";
    }
}

std::string textOf(xkb_keysym_t keysym) {
    std::array<char, 16> buffer{};
    // The count includes the closing zero byte: "a" gives 2, and a keysym without text gives 0.
    // Only more than 1 is real text.
    const int written = xkb_keysym_to_utf8(keysym, buffer.data(), buffer.size());
    return written > 1 ? std::string(buffer.data()) : arrowTextOf(keysym);
}

std::u16string utf16(const std::string& utf8, std::size_t maxUnits) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    std::u16string units(text.getBuffer(), static_cast<std::size_t>(text.length()));
    // The limit counts UTF-16 units, not characters; a character outside the basic plane takes
    // two.
    if (units.size() > maxUnits) {
        units.resize(maxUnits);
    }
    return units;
}

constexpr std::uint32_t ansiKeyboardType = 40;
constexpr std::uint32_t isoKeyboardType = 41;
constexpr std::uint32_t jisKeyboardType = 42;

bool isIso(std::uint32_t keyboardType) {
    return keyboardType == isoKeyboardType;
}
bool isJis(std::uint32_t keyboardType) {
    return keyboardType == jisKeyboardType;
}

/// A layout's rules names as they are written: "de(bogus)".
std::string written(const XkbKeyboardLayouts::LayoutName& name) {
    return name.variant.empty() ? name.layout : name.layout + "(" + name.variant + ")";
}

/// The entries of a rules-names list: "ru,us" gives both; an empty text, one empty entry.
std::vector<std::string> listed(const std::string& names) {
    std::vector<std::string> entries;
    for (std::size_t start = 0;;) {
        const std::size_t comma = names.find(',', start);
        // For the last entry `comma` is `npos`, and the huge count is cut at the end of the text.
        // Empty entries are kept, so ",mac" gives "" and "mac" and the variants stay in line with
        // their layouts.
        entries.push_back(names.substr(start, comma - start));
        if (comma == std::string::npos) {
            return entries;
        }
        start = comma + 1;
    }
}

} // namespace

/// One group of a keymap, read once: the keysym of every key the keyboard table knows on each of
/// its four levels, so that a translation, on whatever thread, touches no xkb object.
class XkbKeyboardLayouts::Layout final : public KeyboardLayoutData {
public:
    // Sets the modifiers of each level on a scratch state and notes the keysym each key then
    // gives. The keymap is not kept, so it may be freed once this returns.
    Layout(xkb_keymap& keymap, xkb_layout_index_t group, std::string id) : id_(std::move(id)) {
        const char* name = xkb_keymap_layout_get_name(&keymap, group);
        name_ = name != nullptr ? name : "";
        const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(&keymap),
                                                                           xkb_state_unref);
        // The table stays empty, and each key then gives no symbol.
        if (!state) {
            return;
        }
        const xkb_mod_mask_t shift = modMask(keymap, XKB_MOD_NAME_SHIFT);
        // Where the third level sits: the keymap's own modifier for it, else the usual one.
        const xkb_mod_mask_t third =
            modMask(keymap, "LevelThree") != 0 ? modMask(keymap, "LevelThree") : modMask(keymap, "Mod5");
        for (std::uint16_t keyCode = 0; keyCode < keyCodeCount; ++keyCode) {
            // Keysyms are stored under the evdev code, so the keyboard's shape does not matter
            // here; `translate` brings it in when it looks a key up.
            const auto evdev = MacKeyCodes::evdevCode(keyCode, false);
            if (!evdev) {
                continue;
            }
            Levels& levels = keysyms_[*evdev];
            for (std::size_t level = 0; level < levels.size(); ++level) {
                // Bit 0 of the level is Shift and bit 1 the third level, so level 3 holds both.
                // `keysym` builds its index the same way and must stay in step.
                const xkb_mod_mask_t mods = ((level & 1) != 0 ? shift : 0) | ((level & 2) != 0 ? third : 0);
                // Replaces the whole state, so nothing carries over from the level before; the
                // group goes in as the locked one.
                xkb_state_update_mask(state.get(), mods, 0, 0, 0, 0, group);
                // A key with no symbol on this level, or with several, gives `XKB_KEY_NoSymbol`.
                levels[level] = xkb_state_key_get_one_sym(state.get(), *evdev + evdevOffset);
            }
        }
    }

    /// The same id, name and keys, and the same companion: a keymap read anew that changes nothing.
    bool sameAs(const Layout& other) const {
        // Companions are compared by content, because a keymap read anew makes new objects even
        // when nothing changed.
        const bool sameCompanion = companion_ == nullptr
                                       ? other.companion_ == nullptr
                                       : other.companion_ != nullptr && companion_->sameAs(*other.companion_);
        return id_ == other.id_ && name_ == other.name_ && keysyms_ == other.keysyms_ && sameCompanion;
    }

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    /// The layout Command keys type through.
    const Layout& latinCompanion() const { return companion_ ? *companion_ : *this; }
    void setCompanion(std::shared_ptr<const Layout> companion) { companion_ = std::move(companion); }

    xkb_keysym_t keysym(std::uint32_t evdev, bool shift, bool option) const {
        // A key outside the table gives no symbol and so types nothing. Shift with Option picks
        // index 3.
        const auto found = keysyms_.find(evdev);
        return found == keysyms_.end() ? XKB_KEY_NoSymbol
                                       : found->second[(shift ? 1U : 0U) | (option ? 2U : 0U)];
    }

    /// Whether the letter keys type more than 12 ASCII letters unshifted or shifted.
    bool typesLatin() const {
        // Letters are gathered in lower case, so "a" and "A" count once.
        std::set<char> letters;
        for (std::uint16_t keyCode = 0; keyCode <= 50; ++keyCode) {
            const auto evdev = MacKeyCodes::evdevCode(keyCode, false);
            for (const bool shift : {false, true}) {
                const std::string text = evdev ? textOf(keysym(*evdev, shift, false)) : "";
                // Letters of other scripts take more than one byte in UTF-8 and drop out here: a
                // Cyrillic layout gathers none, a German one passes the limit easily.
                if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]))) {
                    letters.insert(static_cast<char>(std::tolower(static_cast<unsigned char>(text[0]))));
                }
            }
        }
        return letters.size() > 12;
    }

private:
    using Levels = std::array<xkb_keysym_t, 4>;
    static constexpr std::uint16_t keyCodeCount = 128;

    static xkb_mod_mask_t modMask(xkb_keymap& keymap, const char* name) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(&keymap, name);
        // Turns the modifier's index into its bit: index 0 becomes 1, index 7 becomes 128. A
        // modifier the keymap lacks gives 0, and its levels then repeat those without it.
        return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << index;
    }

    std::string id_;
    std::string name_;
    std::map<std::uint32_t, Levels> keysyms_;
    std::shared_ptr<const Layout> companion_;
};

struct XkbKeyboardLayouts::Observer {
    // Cleared when the observation ends and read on the queue, possibly on different threads,
    // hence atomic.
    std::atomic<bool> active{true};
    std::shared_ptr<WorkQueue> queue;
    std::function<void()> changed;
};

XkbKeyboardLayouts::XkbKeyboardLayouts(LayoutName layout, std::uint32_t keyboardType, std::string origin)
    : context_(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref),
      keyboardType_(keyboardType), origin_(std::move(origin)) {
    if (context_) {
        // A layout that fails to compile is answered as one without data, not logged.
        xkb_context_set_log_level(context_.get(), XKB_LOG_LEVEL_CRITICAL);
        // Without a table, composing gives empty text and a dead key yields no accent.
        compose_.reset(
            xkb_compose_table_new_from_locale(context_.get(), composeLocale, XKB_COMPOSE_COMPILE_NO_FLAGS),
            xkb_compose_table_unref);
    }
    // Must come before `select`: `groupsOf` falls back on `us_` for keymaps in which no group
    // types Latin letters.
    const Groups us = compile({"us", "mac"});
    us_ = us.empty() ? nullptr : us.front();
    select(std::move(layout));
}

XkbKeyboardLayouts::~XkbKeyboardLayouts() = default;

// Compiles the named layouts for a fixed rules set and model. An empty result means the name did
// not compile or there is no context; callers put US in its place.
XkbKeyboardLayouts::Groups XkbKeyboardLayouts::compile(const LayoutName& name) const {
    if (!context_) {
        return {};
    }
    // The option puts the third level on the right Alt key, so that the keymap has a modifier for
    // the levels `Layout` reads for Option.
    const xkb_rule_names names{"evdev", "pc105", name.layout.c_str(), name.variant.c_str(),
                               "lv3:ralt_switch"};
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS), xkb_keymap_unref);
    return keymap ? groupsOf(*keymap, name) : Groups{};
}

const XkbKeyboardLayouts::Descriptions& XkbKeyboardLayouts::describedLayouts() {
    // Read from disk on first use and kept for the life of the process. The language makes this
    // initialisation thread-safe, so followers on different threads may arrive together.
    static const Descriptions described = [] {
        const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
            xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref);
        return descriptions(context.get());
    }();
    return described;
}

// Pairs each group with the layout and variant at its position in the lists: "us,ru" with "mac,"
// makes group 0 "xkb:us(mac)" and group 1 "xkb:ru".
XkbKeyboardLayouts::Groups XkbKeyboardLayouts::groupsOf(xkb_keymap& keymap, const LayoutName& names) const {
    const std::vector<std::string> layouts = listed(names.layout);
    const std::vector<std::string> variants = listed(names.variant);
    const Descriptions& described = describedLayouts();
    std::vector<std::shared_ptr<Layout>> made;
    for (xkb_layout_index_t group = 0; group < xkb_keymap_num_layouts(&keymap); ++group) {
        // The lists may be shorter than the keymap has groups; the missing entries count as empty.
        LayoutName given{group < layouts.size() ? layouts[group] : "",
                         group < variants.size() ? variants[group] : ""};
        // Names given beside a keymap they did not make (an X server's, not yet rewritten after a new
        // keymap, or the defaults of a compositor's X server) yield to the group's own description,
        // so that a layout's id and its name are one layout's.
        const char* description = xkb_keymap_layout_get_name(&keymap, group);
        // With the name "us" beside a group described as "Russian", the list's entry for "Russian"
        // wins and the id becomes "xkb:ru". A description not in the list leaves the given names
        // standing.
        const auto found = described.find(std::string_view(description != nullptr ? description : ""));
        if (found != described.end() &&
            (found->second.layout != given.layout || found->second.variant != given.variant)) {
            given = found->second;
        }
        // A group left without a name is numbered from one: the second becomes "xkb:group2".
        std::string id = "xkb:" + (given.layout.empty() ? "group" + std::to_string(group + 1) : given.layout);
        if (!given.variant.empty()) {
            id += "(" + given.variant + ")";
        }
        made.push_back(std::make_shared<Layout>(keymap, group, std::move(id)));
    }
    // A group that types no Latin letters reaches them through the keymap's first one that does.
    const auto latin = std::ranges::find_if(made, [](const auto& layout) { return layout->typesLatin(); });
    // May be null when US did not compile; `latinCompanion` then returns the layout itself.
    const std::shared_ptr<const Layout> companion = latin != made.end() ? *latin : us_;
    Groups groups;
    for (auto& layout : made) {
        // Only groups without Latin letters hold a companion, and the one chosen from this keymap
        // has such letters, so the shared pointers form no cycle.
        if (!layout->typesLatin()) {
            layout->setCompanion(companion);
        }
        groups.push_back(std::move(layout));
    }
    return groups;
}

void XkbKeyboardLayouts::select(LayoutName name) {
    Groups groups = compile(name);
    if (!groups.empty()) {
        std::unique_lock lock(mutex_);
        // `use` releases the lock itself when something changed, so nothing guarded may be touched
        // after it.
        use(lock, std::move(groups), 0, keyboardType_, origin_, name.layout);
        return;
    }
    // A name the xkb data lacks would leave every key typing nothing.
    Groups us = compile({"us", ""});
    std::unique_lock lock(mutex_);
    // Gives for example "de(bogus)", followed by the origin when there is one. If US fails to
    // compile too, `groups` is empty and `use` records a source without data under `name.layout`.
    const std::string named = origin_.empty() ? written(name) : written(name) + " " + origin_;
    use(lock, std::move(us), 0, keyboardType_, origin_, name.layout,
        "in place of " + named + ", which the xkb data lacks");
}

// Switches to another group of the keymap already held, without compiling anything.
void XkbKeyboardLayouts::selectGroup(std::size_t group) {
    std::unique_lock lock(mutex_);
    // A group past the end wraps, as in `use`: 3 of two groups means group 1. Nothing happens when
    // that is the current one.
    if (groups_.empty() || group % groups_.size() == group_) {
        return;
    }
    use(lock, groups_, group, keyboardType_, origin_, "");
}

// The keymap is only read during the call and stays the caller's.
void XkbKeyboardLayouts::follow(xkb_keymap& keymap, const LayoutName& names, std::size_t group,
                                std::uint32_t keyboardType, std::string origin) {
    Groups groups = groupsOf(keymap, names);
    std::unique_lock lock(mutex_);
    use(lock, std::move(groups), group, keyboardType, std::move(origin), names.layout);
}

// Puts US in place of a keymap that could not be read. `origin_` stays as it is; the shown origin
// tells of the replacement.
void XkbKeyboardLayouts::followUncompiled(const std::string& given) {
    Groups us = compile({"us", ""});
    std::unique_lock lock(mutex_);
    use(lock, std::move(us), 0, keyboardType_, origin_, "us",
        "in place of " + given + ", which cannot be compiled");
}

// The last keys stay in use and only the shown origin changes, which is enough for `use` to tell
// the observers.
void XkbKeyboardLayouts::stopFollowing(const std::string& why) {
    std::unique_lock lock(mutex_);
    // Built on the origin shown now, so an earlier "in place of" remark is kept. A second call
    // would append a second reason, so followers call this once, as they end.
    const std::string shown = (current_ ? current_->origin : origin_) + ", no longer followed: " + why;
    use(lock, groups_, group_, keyboardType_, origin_, current_ ? current_->localizedName : "", shown);
}

// Needs `lock` held on `mutex_`. It comes back still locked when nothing changed and unlocked when
// the observers were told. Groups and origin are taken by value, because callers pass the members
// this replaces.
void XkbKeyboardLayouts::use(std::unique_lock<std::mutex>& lock, Groups groups, std::size_t group,
                             std::uint32_t keyboardType, std::string origin, const std::string& missing,
                             std::string shownOrigin) {
    // An empty list would mean a division by zero.
    group = groups.empty() ? 0 : group % groups.size();
    if (shownOrigin.empty()) {
        shownOrigin = origin;
    }
    // A keymap read anew on a notice that changes nothing is no change to tell.
    const bool sameGroups = std::ranges::equal(
        groups, groups_, [](const auto& one, const auto& other) { return one->sameAs(*other); });
    // `current_` is empty until the first call, which therefore always goes through. The shown
    // origin counts too, so a lost connection is told even though the keys are the same.
    if (current_ && sameGroups && group == group_ && keyboardType == keyboardType_ &&
        shownOrigin == current_->origin) {
        return;
    }
    groups_ = std::move(groups);
    group_ = group;
    keyboardType_ = keyboardType;
    origin_ = std::move(origin);
    if (groups_.empty()) {
        // No layout could be made: the source has a name and an origin but null data.
        current_ = KeyboardLayoutSource{"xkb:" + missing, missing, nullptr, shownOrigin};
    } else {
        const auto& layout = groups_[group_];
        current_ = KeyboardLayoutSource{layout->id(), layout->name(), layout, shownOrigin};
    }
    // Strong references gathered under the lock keep the observers alive until their blocks have
    // run; ended ones are left out.
    std::vector<std::shared_ptr<Observer>> told;
    for (const auto& weak : observers_) {
        if (auto observer = weak.lock(); observer && observer->active) {
            told.push_back(std::move(observer));
        }
    }
    // Released before anything is queued, so that a `changed` asking for the current layout does
    // not meet a held mutex.
    lock.unlock();
    for (const auto& observer : told) {
        observer->queue->async([observer] {
            // Asked again, as the observation may have ended between queueing and running.
            if (observer->active) {
                observer->changed();
            }
        });
    }
}

std::uint32_t XkbKeyboardLayouts::keyboardTypeOf(std::string_view model) {
    // Models other than "pc105", an empty one included, count as ANSI.
    return model == "pc105" ? isoKeyboardType : ansiKeyboardType;
}

std::optional<KeyboardLayoutSource> XkbKeyboardLayouts::currentLayout() {
    std::lock_guard lock(mutex_);
    return current_;
}

std::uint32_t XkbKeyboardLayouts::keyboardType() {
    std::lock_guard lock(mutex_);
    return keyboardType_;
}

std::uint32_t XkbKeyboardLayouts::layoutType(std::uint32_t keyboardType) {
    return isIso(keyboardType)   ? KeyboardLayoutType::iso
           : isJis(keyboardType) ? KeyboardLayoutType::jis
                                 : KeyboardLayoutType::ansi;
}

// Returns the text of one key press, or a status alone. `deadKeyState` belongs to the caller and
// carries the keysym of a pending dead key from one call to the next; 0 means none is pending.
KeyTranslation XkbKeyboardLayouts::translate(const KeyboardLayoutData& data, std::uint16_t keyCode,
                                             KeyAction action, std::uint32_t modifierKeyState,
                                             std::uint32_t keyboardType, std::uint32_t options,
                                             std::uint32_t& deadKeyState, std::size_t maxUnits) {
    const auto* layout = dynamic_cast<const Layout*>(&data);
    // Layout data of another kind has no table to read and is answered with an error status.
    if (layout == nullptr) {
        return KeyTranslation{paramErr, {}};
    }
    const auto evdev = MacKeyCodes::evdevCode(keyCode, isIso(keyboardType));
    // A release, or a code no key sends, succeeds with no text and leaves a pending dead key
    // waiting.
    if (action == KeyAction::up || !evdev) {
        return KeyTranslation{};
    }
    const bool command = (modifierKeyState & ModifierKeyState::command) != 0;
    const bool shift = (modifierKeyState & ModifierKeyState::shift) != 0;
    // Command overrides Option: Command-Option-C looks up plain "c". Shift still counts.
    const bool option = !command && (modifierKeyState & ModifierKeyState::option) != 0;
    // With Command on a Cyrillic layout, the companion's Latin letter is typed, so shortcuts still
    // work.
    const Layout& typing = command ? layout->latinCompanion() : *layout;
    const xkb_keysym_t keysym = typing.keysym(*evdev, shift, option);

    // Feeds the two keysyms to a fresh compose state: dead_circumflex and "e" give "ê". A pair the
    // table does not complete gives empty text, which the caller below takes as no match.
    auto compose = [this](xkb_keysym_t dead, xkb_keysym_t next) -> std::string {
        if (!compose_) {
            return "";
        }
        const std::unique_ptr<xkb_compose_state, decltype(&xkb_compose_state_unref)> state(
            xkb_compose_state_new(compose_.get(), XKB_COMPOSE_STATE_NO_FLAGS), xkb_compose_state_unref);
        xkb_compose_state_feed(state.get(), dead);
        xkb_compose_state_feed(state.get(), next);
        if (xkb_compose_state_get_status(state.get()) != XKB_COMPOSE_COMPOSED) {
            return "";
        }
        std::array<char, 64> buffer{};
        xkb_compose_state_get_utf8(state.get(), buffer.data(), buffer.size());
        return buffer.data();
    };

    std::string text;
    if (deadKeyState != 0) {
        // The key after a dead key: the two composed, else the accent alone and then the key.
        text = compose(deadKeyState, keysym);
        if (text.empty()) {
            // Where the table has no pair for dead_circumflex and "q", this gives "^q".
            text = compose(deadKeyState, space) + textOf(keysym);
        }
        // The dead key is used up by this press, whether or not the two composed.
        deadKeyState = 0;
    } else if (isDeadKey(keysym)) {
        if ((options & translateNoDeadKeys) == 0) {
            // The dead key types nothing yet; its keysym waits for the next press.
            deadKeyState = keysym;
            return KeyTranslation{};
        }
        // With dead keys turned off, the accent comes at once, such as "^", and nothing is left
        // pending.
        text = compose(keysym, space);
    } else {
        text = textOf(keysym);
    }
    return KeyTranslation{0, utf16(text, maxUnits)};
}

KeyboardLayouts::Observation XkbKeyboardLayouts::observeInputSourceChanges(std::shared_ptr<WorkQueue> queue,
                                                                           std::function<void()> changed) {
    // The list keeps a weak reference, while the returned observation holds the strong one through
    // its closure.
    auto observer = std::make_shared<Observer>();
    observer->queue = std::move(queue);
    observer->changed = std::move(changed);
    {
        std::lock_guard lock(mutex_);
        // Observers that are gone are cleared out here, when a new one is added.
        std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
        observers_.push_back(observer);
    }
    // Ending the observation stops blocks that are queued but not yet begun; it does not wait for
    // a `changed` already running.
    return Observation([observer] { observer->active = false; });
}

} // namespace kestrova::platform
