/*
 * Works out which texts a pattern's literal parts can match by running a small recursive reader
 * over the pattern itself. Alternations call sequences, sequences call atoms, and an atom that
 * opens a parenthesis calls back into alternation, all moving one shared index forward. A missing
 * result travels up through these calls, so one unsupported character rejects the whole group
 * being read. Of the two entry points, one then skips that group and the other gives up on the
 * pattern.
 */
#include "core/snooze/PatternLiterals.hpp"

namespace kestrova::PatternLiterals {

namespace {

bool isLiteral(char character) {
    return (character >= 'a' && character <= 'z') || (character >= '0' && character <= '9') ||
           character == ' ';
}

bool isWordEdge(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9');
}

/// Reads literals from `index` on, by the grammar of the namespace's comment.
class Reader {
public:
    Reader(std::string_view pattern, std::size_t index) : pattern_(pattern), index_(index) {}

    bool atEnd() const { return index_ == pattern_.size(); }

    std::optional<Texts> alternation() {
        Texts all;
        for (;;) {
            auto texts = sequence();
            if (!texts) {
                return std::nullopt;
            }
            all.insert(all.end(), texts->begin(), texts->end());
            if (!next('|')) {
                return all;
            }
        }
    }

    std::optional<Texts> group() {
        if (!next('(')) {
            return std::nullopt;
        }
        // Capturing and non-capturing groups give the same kind of list, so a list's place in the
        // result is not a capture group's number.
        if (pattern_.substr(index_, 2) == "?:") {
            index_ += 2;
        }
        auto inner = alternation();
        return inner && next(')') ? inner : std::nullopt;
    }

private:
    bool next(char character) {
        if (atEnd() || pattern_[index_] != character) {
            return false;
        }
        ++index_;
        return true;
    }

    // Builds the cross product of the texts so far and the next item: "a(b|c)?" goes from "a" to
    // "ab", "ac", "a". It starts from one empty text because an empty list would leave nothing to
    // extend.
    std::optional<Texts> sequence() {
        Texts texts{u""};
        while (!atEnd() && pattern_[index_] != '|' && pattern_[index_] != ')') {
            auto item = atom();
            if (!item) {
                return std::nullopt;
            }
            if (next('?')) {
                item->emplace_back(); // greedy: the texts with the item come first
            }
            Texts longer;
            for (const auto& start : texts) {
                for (const auto& end : *item) {
                    longer.push_back(start + end);
                }
            }
            texts = std::move(longer);
        }
        return texts;
    }

    std::optional<Texts> atom() {
        const char character = pattern_[index_];
        if (character == '(') {
            return group();
        }
        if (pattern_.substr(index_, 2) == "\\.") {
            index_ += 2;
            return Texts{u"."};
        }
        if (isLiteral(character)) {
            ++index_;
            return Texts{std::u16string(1, static_cast<char16_t>(character))};
        }
        return std::nullopt;
    }

    std::string_view pattern_;
    std::size_t index_;
};

} // namespace

std::vector<Texts> ofGroups(std::string_view pattern) {
    std::vector<Texts> groups;
    // Moves on by one character even after a group was read, so inner groups get their own list:
    // "(a(b|c))" gives "ab", "ac" and then "b", "c".
    for (std::size_t index = 0; index < pattern.size(); ++index) {
        if (pattern[index] == '(' && (index == 0 || pattern[index - 1] != '\\')) {
            if (auto texts = Reader(pattern, index).group()) {
                groups.push_back(std::move(*texts));
            }
        }
    }
    return groups;
}

std::optional<Texts> ofWholeWords(std::string_view pattern) {
    constexpr std::string_view boundary = "\\b";
    if (!pattern.starts_with(boundary) || !pattern.ends_with(boundary) ||
        pattern.size() < 2 * boundary.size()) {
        return std::nullopt;
    }
    const std::string_view inner = pattern.substr(0, pattern.size() - boundary.size());
    Reader reader(inner, boundary.size());
    auto texts = reader.alternation();
    // A sequence stops at ")", so an unmatched one leaves text unread and the pattern is refused.
    if (!texts || !reader.atEnd()) {
        return std::nullopt;
    }
    // After "a." the closing "\b" would hold beside a following letter or digit instead of at the
    // word's end, so such texts are refused.
    for (const auto& text : *texts) {
        if (text.empty() || !isWordEdge(text.front()) || !isWordEdge(text.back())) {
            return std::nullopt;
        }
    }
    return texts;
}

} // namespace kestrova::PatternLiterals
