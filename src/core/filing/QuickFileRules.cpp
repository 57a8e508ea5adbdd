/*
 * Orders filing shortcuts, decides whether a key may be given to one and checks whether a mailbox
 * path still exists. A refusal is looked for first in the key's own form, then in whether it can
 * be stored, then among the other shortcuts, and the first reason found is the answer. No state is
 * kept here, so each result rests on the arguments alone.
 */
#include "core/filing/QuickFileRules.hpp"

#include "core/mail/MenuTitleMatch.hpp"

#include <algorithm>
#include <tuple>

namespace kestrova::QuickFileRules {
namespace {

// A menu may show a long title cut short with an ellipsis, and a file system hands names out
// decomposed; such a title still names the mailbox.
std::vector<std::string> normalizedPath(const std::vector<std::string>& path) {
    std::vector<std::string> result;
    result.reserve(path.size());
    for (const std::string& title : path) {
        result.push_back(MenuTitleMatch::normalize(title));
    }
    return result;
}

std::optional<BindingRefusal> keyRefusal(const KeyBinding& key) {
    using R = BindingRefusal;
    if (key.isSpecial()) {
        return R{R::ReturnEscapeUnavailable{}};
    }
    if (const KeyBinding::Sequence* pair = key.asSequence()) {
        if (!KeyBinding::isPrefixKey(pair->prefix)) {
            return R{R::NotAPrefixKey{pair->prefix}};
        }
        // The prefix has passed, so the second key alone decides.
        return KeyBinding::refusal(pair->second);
    }
    // Dereferenced unchecked: what is neither special nor a sequence must be a plain key.
    const std::string& character = key.asKey()->character;
    if (KeyBinding::isPrefixKey(character)) {
        return R{R::PrefixAlone{character}};
    }
    if (character == "?") {
        return R{R::HelpNeedsQuestionMark{}};
    }
    return KeyBinding::refusal(character);
}

} // namespace

std::vector<QuickFile> sorted(std::vector<QuickFile> quickFiles) {
    std::stable_sort(quickFiles.begin(), quickFiles.end(), [](const QuickFile& left, const QuickFile& right) {
        // With equal created times the id decides, so the result doesn't hang on the order the
        // shortcuts came in.
        return std::tie(left.created, left.id) < std::tie(right.created, right.id);
    });
    return quickFiles;
}

std::optional<BindingRefusal> refusal(const KeyBinding& key, const std::vector<QuickFile>& others) {
    if (auto refused = keyRefusal(key)) {
        return refused;
    }
    if (auto refused = key.storageRefusal()) {
        return refused;
    }
    // A shortcut whose key is being edited has to be left out of others, or its own key would
    // count as taken.
    const auto holder =
        std::find_if(others.begin(), others.end(), [&](const QuickFile& other) { return other.key == key; });
    if (holder != others.end()) {
        return BindingRefusal{BindingRefusal::UsedByQuickFile{holder->title()}};
    }
    return std::nullopt;
}

bool isListed(const std::vector<std::string>& path, const std::vector<MailboxEntry>& entries) {
    const std::vector<std::string> wanted = normalizedPath(path);
    // With no entries this is false, so an empty mailbox list makes a path look missing.
    return std::any_of(entries.begin(), entries.end(),
                       [&](const MailboxEntry& entry) { return normalizedPath(entry.path) == wanted; });
}

std::string takenNote(const KeyBinding& key, const QuickFile& quickFile) {
    return key.label() + " is used by " + quickFile.title();
}

std::string missingNote(const QuickFile& quickFile) {
    return quickFile.shortTitle() + " isn’t in Mail any more.";
}

} // namespace kestrova::QuickFileRules
