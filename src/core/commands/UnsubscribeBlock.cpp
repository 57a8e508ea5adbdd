#include "core/commands/UnsubscribeBlock.hpp"

#include "core/support/Text.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace kestrova::UnsubscribeBlock {
namespace {

/// "a", "a and b", "a, b and c".
std::string list(const std::vector<std::string>& items) {
    if (items.size() < 2) {
        return items.empty() ? std::string() : items.front();
    }
    return fmt::format("{} and {}", fmt::join(items.begin(), items.end() - 1, ", "), items.back());
}

std::string withFirstCharacterUppercased(const std::string& text) {
    const std::vector<std::string> characters = text::characters(text);
    if (characters.empty()) {
        return text;
    }
    return text::uppercased(characters.front()) + text.substr(characters.front().size());
}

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
    if (result.unsubscribe == UnsubscribeOutcome::unsubscribed && result.block != BlockOutcome::blocked) {
        return "unsubscribed from " + name;
    }
    return fmt::format("{} {}", list(done), name);
}

} // namespace

Sender::Sender(std::string_view address, std::optional<std::string> name)
    : address(text::lowercased(address)), name(std::move(name)) {}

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
    std::string toast = result.unsubscribe == UnsubscribeOutcome::noLink ? "No unsubscribe link: " + head
                                                                         : withFirstCharacterUppercased(head);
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
    std::string toast = report.results.size() == 1 ? oneToast(report.results.front(), archived)
                                                   : severalToast(report.results, archived);
    if (archiveFailed) {
        toast += " · couldn't archive";
    }
    return toast;
}

std::string text(const Failure& failure) {
    struct Texts {
        std::string operator()(const TooManySenders& failure) const {
            return fmt::format("{} senders selected: Unsubscribe & Block takes at most {}", failure.count,
                               senderCap);
        }
        std::string operator()(const NotArchived& failure) const { return toast(failure.report, true); }
        std::string operator()(const OnlyOwnMessages&) const { return "These messages are yours"; }
        std::string operator()(const MailAsked&) const {
            return "Mail is asking something: answer it in Mail";
        }
        std::string operator()(const NothingDone&) const { return "Can't unsubscribe and block"; }
    };
    return std::visit(Texts{}, failure);
}

} // namespace kestrova::UnsubscribeBlock
