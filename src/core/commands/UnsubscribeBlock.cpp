/*
 * Turns raw sender texts into distinct senders, words the questions asked before acting,
 * recognises Mail's menu item and alert by their titles, and words the result. Grouping and the
 * later selection check both go through parse, so they compare addresses in the same lowercase
 * form. Results travel as SenderResult values in a Report to toast, which hands them to oneToast
 * or severalToast; a NotArchived failure takes the same path. The functions keep no state between
 * calls.
 */
#include "core/commands/UnsubscribeBlock.hpp"

#include "core/mail/MailTitle.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <iterator>

namespace kestrova::UnsubscribeBlock {
namespace {

// Shared by both questions. The one about several senders adds it only when it also names people
// the user has written to.
constexpr std::string_view alsoBlocksCalls = "This also blocks their calls and messages.";

// Excluding brackets and quotes keeps the remains of a malformed sender text, such as one with an
// unclosed "<", from passing as a bare address.
bool isForbiddenInAddress(char32_t scalar) {
    return text::isWhiteSpace(scalar) || scalar == U'<' || scalar == U'>' || scalar == U'"';
}

/// A name wrapped in double quotes loses them; a name that ends up empty is none.
std::optional<std::string> nameCandidate(std::string_view text) {
    std::vector<std::string> characters = text::characters(text::trimmingWhiteSpace(text));
    // The size check keeps a lone quote from serving as both the opening and the closing one. One
    // pair is removed at most, and white space inside it stays because trimming came first.
    if (characters.size() >= 2 && characters.front() == "\"" && characters.back() == "\"") {
        characters = std::vector<std::string>(characters.begin() + 1, characters.end() - 1);
    }
    if (characters.empty()) {
        return std::nullopt;
    }
    return fmt::to_string(fmt::join(characters, ""));
}

std::string withFirstCharacterUppercased(const std::string& text) {
    const std::vector<std::string> characters = text::characters(text);
    if (characters.empty()) {
        return text;
    }
    // Uppercasing can change the byte length, so the rest is cut by the length of the original
    // first character.
    return text::uppercased(characters.front()) + text.substr(characters.front().size());
}

// Words what was done for one sender. The text starts in lowercase so that oneToast can either put
// it after a prefix or capitalise it. Unsubscribed, blocked and 3 archived gives "unsubscribed,
// blocked and archived 3 from Ann"; with 0 archived it is "unsubscribed and blocked Ann".
std::string oneHead(const SenderResult& result, int archived, const std::vector<std::string>& done) {
    const std::string& name = result.sender.displayName();
    if (archived >= 1) {
        std::vector<std::string> all = done;
        all.push_back(fmt::format("archived {}", archived));
        return fmt::format("{} from {}", list(all), name);
    }
    if (done.empty()) {
        return "nothing done for " + name;
    }
    // "unsubscribed" needs "from" before the name, while a list ending in "blocked" takes the name
    // directly.
    if (result.unsubscribe == UnsubscribeOutcome::unsubscribed && result.block != BlockOutcome::blocked) {
        return "unsubscribed from " + name;
    }
    return fmt::format("{} {}", list(done), name);
}

} // namespace

// Lowercasing here lets senders and selectionIsOnly match addresses by plain string comparison.
// Equality of two Sender values also takes in the name, case included.
Sender::Sender(std::string_view address, std::optional<std::string> name)
    : address(text::lowercased(address)), name(std::move(name)) {}

bool Report::didAnything() const {
    return archived > 0 || std::ranges::any_of(results, [](const SenderResult& result) {
               return result.unsubscribe == UnsubscribeOutcome::unsubscribed ||
                      result.block == BlockOutcome::blocked;
           });
}

bool isAddress(std::string_view text) {
    const std::u32string scalars = text::scalars(text);
    if (std::ranges::any_of(scalars, isForbiddenInAddress)) {
        return false;
    }
    // Checks the shape only: "a@b" passes without a dot, while "@b", "a@" and "a@b@c" fail.
    const auto at = scalars.find(U'@');
    return at != std::u32string::npos && at > 0 && at + 1 < scalars.size() &&
           scalars.find(U'@', at + 1) == std::u32string::npos;
}

std::optional<Sender> parse(std::string_view senderText) {
    const std::vector<std::string> characters = text::characters(text::trimmingWhiteSpace(senderText));
    const auto opening = std::find(characters.rbegin(), characters.rend(), "<");
    // opening.base() is the position just after the "<". With no "<", or no ">" after it, closing
    // is the end and the whole text is tried as a bare address.
    const auto closing =
        opening == characters.rend() ? characters.end() : std::find(opening.base(), characters.end(), ">");
    std::string candidate;
    std::optional<std::string> name;
    if (closing != characters.end()) {
        // Steps back from base() to the "<" itself, which is where the name ends.
        const auto openingAt = std::prev(opening.base());
        candidate = fmt::to_string(fmt::join(opening.base(), closing, ""));
        name = nameCandidate(fmt::to_string(fmt::join(characters.begin(), openingAt, "")));
    } else {
        candidate = fmt::to_string(fmt::join(characters, ""));
    }
    const std::string address = text::trimmingWhiteSpace(candidate);
    if (!isAddress(address)) {
        return std::nullopt;
    }
    // A name that merely repeats the address, in whatever case, is dropped, so displayName falls
    // back to the lowercase address.
    if (name && text::lowercased(*name) == text::lowercased(address)) {
        name.reset();
    }
    return Sender(address, std::move(name));
}

std::vector<SenderGroup> senders(const std::vector<SelectedMessage>& messages,
                                 const std::vector<std::string>& own) {
    // Holds the user's own addresses at first and then each sender accepted, so the one insert
    // below turns away both own and repeated addresses. The own addresses are lowercased but not
    // parsed, so they have to be bare addresses to match.
    std::set<std::string> skipped;
    for (const std::string& address : own) {
        skipped.insert(text::lowercased(address));
    }
    std::vector<SenderGroup> groups;
    for (const SelectedMessage& message : messages) {
        auto sender = parse(message.sender);
        // The first message of a sender supplies both its name and its index: Ann at 1, the user
        // at 2 and Ann at 3 give one group with firstIndex 1. The parse result is tested first
        // because a text without an address has nothing to insert.
        if (sender && skipped.insert(sender->address).second) {
            groups.push_back(SenderGroup{std::move(*sender), message.index});
        }
    }
    return groups;
}

bool rowNames(const std::optional<std::string>& label, const Sender& sender) {
    if (!label) {
        return false;
    }
    const std::string normalized = MailTitle::normalize(*label);
    // A label that normalizes to nothing names nobody.
    if (normalized.empty()) {
        return false;
    }
    return (sender.name && text::equalsIgnoringCase(normalized, *sender.name)) ||
           text::equalsIgnoringCase(normalized, sender.address);
}

bool selectionIsOnly(const std::vector<std::string>& senderTexts, const std::set<std::string>& addresses) {
    std::set<std::string> wanted;
    for (const std::string& address : addresses) {
        wanted.insert(text::lowercased(address));
    }
    // all_of holds for an empty list, so without this check an empty selection would count as
    // matching.
    if (senderTexts.empty() || wanted.empty()) {
        return false;
    }
    // A text that does not parse makes the answer false, since its sender is unknown. The wanted
    // addresses need not all appear in the selection.
    return std::ranges::all_of(senderTexts, [&](const std::string& senderText) {
        const auto sender = parse(senderText);
        return sender && wanted.contains(sender->address);
    });
}

Confirmation oneQuestion(const Sender& sender, std::optional<bool> written) {
    const std::string_view check =
        written ? "You’ve written to them." : "Kestrova couldn’t check whether you’ve written to them.";
    return Confirmation{"Block " + sender.displayName() + "?", fmt::format("{} {}", check, alsoBlocksCalls),
                        "Block"};
}

Confirmation severalQuestion(int count, const std::vector<Sender>& written) {
    std::string message = "Kestrova unsubscribes where it can, blocks them and archives their mail in this "
                          "mailbox.";
    if (!written.empty()) {
        message += fmt::format(" You’ve written to {}. {}", names(written), alsoBlocksCalls);
    }
    // The count goes into a plural wording, so a single sender belongs to oneQuestion.
    return Confirmation{fmt::format("Unsubscribe and block {} senders?", count), std::move(message),
                        "Unsubscribe & Block"};
}

std::string names(const std::vector<Sender>& senders) {
    switch (senders.size()) {
    case 0:
        return {};
    case 1:
        return senders[0].displayName();
    case 2:
        return senders[0].displayName() + " and " + senders[1].displayName();
    // Three has its own case for the singular "other".
    case 3:
        return senders[0].displayName() + ", " + senders[1].displayName() + " and 1 other";
    default:
        // Two senders are named and the rest counted, so five senders end in "and 3 others".
        return fmt::format("{}, {} and {} others", senders[0].displayName(), senders[1].displayName(),
                           senders.size() - 2);
    }
}

BlockItem blockItem(const std::optional<std::string>& title, const std::optional<MailStrings>& strings) {
    if (!strings) {
        return BlockItem::unknown;
    }
    // Mail's strings hold two titles for blocking, and either will do.
    const bool offersBlock =
        strings->matchesAny(title, {MailString::blockSender, MailString::blockSenderNibTitle});
    const bool offersUnblock = strings->matches(title, MailString::unblockSender);
    // Equal flags mean that neither wording matched or that both did. Both cases answer unknown,
    // so that an item which would unblock is not taken for one that blocks.
    if (offersBlock == offersUnblock) {
        return BlockItem::unknown;
    }
    return offersBlock ? BlockItem::block : BlockItem::unblock;
}

bool isUnsubscribeAlert(const std::vector<std::string>& texts, const MailStrings& strings) {
    // One text matching either alert title is enough; the dialog's other texts are ignored.
    return std::ranges::any_of(texts, [&](const std::string& text) {
        return strings.matchesAny(
            text, {MailString::unsubscribeAlertTitle, MailString::unsubscribeICloudAlertTitle});
    });
}

// The result is a position in titles, so a button without a title has to keep its place there as
// an absent entry for the index to fit the buttons.
std::optional<std::size_t> unsubscribeButton(const std::vector<std::optional<std::string>>& titles,
                                             const MailStrings& strings) {
    std::optional<std::size_t> found;
    for (std::size_t index = 0; index < titles.size(); ++index) {
        if (strings.matches(titles[index], MailString::unsubscribeButton)) {
            // With a second match there is no telling which button is meant, so the search ends
            // without an answer.
            if (found) {
                return std::nullopt;
            }
            found = index;
        }
    }
    return found;
}

std::string list(const std::vector<std::string>& items) {
    // Short lists return early: the join below would put a stray " and " before a single item, and
    // an empty list has no last item to take.
    if (items.size() < 2) {
        return items.empty() ? std::string() : items.front();
    }
    return fmt::format("{} and {}", fmt::join(items.begin(), items.end() - 1, ", "), items.back());
}

std::string oneToast(const SenderResult& result, int archived) {
    std::vector<std::string> done;
    std::vector<std::string> failures;
    if (result.unsubscribe == UnsubscribeOutcome::unsubscribed) {
        done.emplace_back("unsubscribed");
    }
    if (result.block == BlockOutcome::blocked) {
        done.emplace_back("blocked");
    }
    if (result.unsubscribe == UnsubscribeOutcome::failed) {
        failures.emplace_back("unsubscribe");
    }
    if (result.block == BlockOutcome::failed) {
        failures.emplace_back("block");
    }
    const std::string head = oneHead(result, archived, done);
    // A missing link is neither done nor failed; it only adds a prefix, after which the head stays
    // in lowercase. No link, blocked and 2 archived gives "No unsubscribe link: blocked and
    // archived 2 from Ann".
    std::string toast = result.unsubscribe == UnsubscribeOutcome::noLink ? "No unsubscribe link: " + head
                                                                         : withFirstCharacterUppercased(head);
    // Failures follow whatever succeeded, as in "Unsubscribed from Ann · couldn't block". When
    // both steps failed they are joined with "or".
    if (!failures.empty()) {
        toast += fmt::format(" · couldn't {}", fmt::join(failures, " or "));
    }
    return toast;
}

std::string severalToast(const std::vector<SenderResult>& results, int archived) {
    const auto unsubscribed = std::ranges::count_if(
        results, [](const SenderResult& r) { return r.unsubscribe == UnsubscribeOutcome::unsubscribed; });
    const auto blocked = std::ranges::count_if(
        results, [](const SenderResult& r) { return r.block == BlockOutcome::blocked; });
    const auto unsubscribeFailed = std::ranges::count_if(
        results, [](const SenderResult& r) { return r.unsubscribe == UnsubscribeOutcome::failed; });
    const auto blockFailed =
        std::ranges::count_if(results, [](const SenderResult& r) { return r.block == BlockOutcome::failed; });

    // Counts of zero are left out. For 3 senders with 2 unsubscribed, 1 unsubscribe failed, 3
    // blocked and none archived, the text is "3 senders: unsubscribed 2, blocked 3 · couldn't
    // unsubscribe 1". Senders without a link add to neither unsubscribe count.
    std::vector<std::string> parts;
    if (unsubscribed > 0) {
        parts.push_back(fmt::format("unsubscribed {}", unsubscribed));
    }
    if (blocked > 0) {
        parts.push_back(fmt::format("blocked {}", blocked));
    }
    if (archived > 0) {
        parts.push_back(fmt::format("archived {}", archived));
    }
    std::string toast =
        fmt::format("{} senders: {}", results.size(),
                    parts.empty() ? std::string("nothing done") : fmt::to_string(fmt::join(parts, ", ")));
    if (unsubscribeFailed > 0) {
        toast += fmt::format(" · couldn't unsubscribe {}", unsubscribeFailed);
    }
    if (blockFailed > 0) {
        toast += fmt::format(" · couldn't block {}", blockFailed);
    }
    return toast;
}

std::string toast(const Report& report, bool archiveFailed) {
    const int archived = archiveFailed ? 0 : report.archived;
    // front() needs a result, so an empty report goes to severalToast and reads "0 senders:
    // nothing done".
    std::string toast = report.results.size() == 1 ? oneToast(report.results.front(), archived)
                                                   : severalToast(report.results, archived);
    if (archiveFailed) {
        toast += " · couldn't archive";
    }
    return toast;
}

std::string text(const Failure& failure) {
    // One overload for each alternative of Failure: std::visit does not compile if a new
    // alternative has no text here.
    struct Texts {
        std::string operator()(const TooManySenders& failure) const {
            return fmt::format("{} senders selected: Unsubscribe & Block takes at most {}", failure.count,
                               senderCap);
        }
        // Passing true shows the archived count as 0, whatever the report holds.
        std::string operator()(const NotArchived& failure) const { return toast(failure.report, true); }
        std::string operator()(const OnlyOwnMessages&) const { return "These messages are yours"; }
        std::string operator()(const MailAsked&) const {
            return "Mail is asking something: answer it in Mail";
        }
        std::string operator()(const NothingDone&) const { return std::string(failedToast); }
    };
    return std::visit(Texts{}, failure);
}

} // namespace kestrova::UnsubscribeBlock
