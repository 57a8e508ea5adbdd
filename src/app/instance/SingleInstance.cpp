/*
 * Settles whether a starting process runs or leaves its request to the copy already running. The
 * arguments become one notification, for links if there are some and for Settings otherwise;
 * settle then tries the lock and the post in turn until one succeeds or patience ends. The running
 * copy listens through the two observing functions, under names built by the same functions the
 * sender uses, so both sides need the same bundle identifier to meet. No state is kept here
 * between calls.
 */
#include "app/instance/SingleInstance.hpp"

#include "app/links/MessageLinks.hpp"
#include "core/support/ReadNumber.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <iterator>
#include <limits>

namespace kestrova::SingleInstance {

namespace {

std::optional<std::int32_t> readPID(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    const std::optional<std::int64_t> magnitude = readNumber(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size()))));
    if (!magnitude) {
        return std::nullopt;
    }
    // The sign goes back on before the range check, in 64 bits: "-2147483648" is accepted though
    // its magnitude does not fit 32 bits, while "2147483648" is refused.
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::string showSettings(const BundleFacts& bundle) {
    return bundle.identifier.value_or(std::string(fallbackBundleIdentifier)) + ".showSettings";
}

std::string openURLs(const BundleFacts& bundle) {
    return bundle.identifier.value_or(std::string(fallbackBundleIdentifier)) + ".openURLs";
}

std::vector<std::string> requestNames(const BundleFacts& bundle) {
    return {showSettings(bundle), openURLs(bundle)};
}

std::vector<std::string> urlArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> urls;
    std::ranges::copy_if(arguments, std::back_inserter(urls),
                         [](const std::string& argument) { return MessageLinks::isOwnURL(argument); });
    return urls;
}

std::optional<std::int32_t> replacedPID(const std::vector<std::string>& arguments) {
    const auto flag = std::find(arguments.begin(), arguments.end(), replacingArgument);
    // The flag as the last argument has no value to read, and the second test keeps the end from
    // being dereferenced.
    if (flag == arguments.end() || std::next(flag) == arguments.end()) {
        return std::nullopt;
    }
    return readPID(*std::next(flag));
}

std::optional<platform::RunningApplication> otherInstance(const ProcessFacts& process,
                                                          RunningApplications& applications) {
    const std::optional<std::int32_t> replaced = replacedPID(process.arguments);
    for (const platform::RunningApplication& application :
         applications.running(process.bundle.identifier.value_or(""))) {
        // An empty `replaced` is unequal to every process id, so without a replaced copy that test
        // excludes nothing.
        if (application.pid != process.pid && application.pid != replaced && !application.isTerminated) {
            return application;
        }
    }
    return std::nullopt;
}

HandOver request(const ProcessFacts& process) {
    const std::vector<std::string> urls = urlArguments(process.arguments);
    HandOver handed;
    if (urls.empty()) {
        handed.request = NotificationMessage::Message{showSettings(process.bundle)};
        // A token that cannot travel is dropped alone; the Settings request still goes out without
        // it.
        if (process.activationToken && NotificationMessage::isValidText(*process.activationToken)) {
            handed.request->texts.push_back(*process.activationToken);
        }
    } else {
        std::vector<std::string> travelling;
        for (const std::string& url : urls) {
            // The limit counts accepted links, so a refused one uses no place. If the most were 3
            // and the second of five links were invalid, the first, third and fourth would travel,
            // and the second and fifth be left out.
            if (NotificationMessage::isValidText(url) && travelling.size() < NotificationMessage::maxTexts) {
                travelling.push_back(url);
            } else {
                handed.leftOut.push_back(url);
            }
        }
        // When no link can travel the request stays empty. It does not turn into a Settings
        // request, and leftOut tells the caller why.
        if (!travelling.empty()) {
            handed.request = NotificationMessage::Message{openURLs(process.bundle), std::move(travelling)};
        }
    }
    return handed;
}

HandOver handOver(const ProcessFacts& process, DistributedNotificationCenter& notifications) {
    HandOver handed = request(process);
    if (handed.request) {
        notifications.post(handed.request->name, handed.request->texts);
    }
    return handed;
}

Settled settle(const ProcessFacts& process, const HandOver& handed, const SettlePorts& ports) {
    const std::optional<std::int32_t> replaced = replacedPID(process.arguments);
    // Patience counts from the end of the wait for the replaced copy, however long that copy
    // takes to end: a relaunch must never leave no copy running.
    Duration patienceFrom;
    while (true) {
        // The lock is tried first in each round, so a start takes over when the holder has ended
        // since the last try. A lock that is unavailable lets the process run as well, as no
        // holder is known.
        if (ports.takeLock() != LockAttempt::held) {
            return Settled::runs;
        }
        // Tested after the lock: a start with nothing to send still runs when the lock is free,
        // and quits only while another copy holds it.
        if (!handed.request) {
            return Settled::handedOver;
        }
        // While the replaced copy runs nothing is posted, so the request is not spent on the copy
        // being replaced. Each round moves the start of patience forward: if that copy is last
        // seen at 20 seconds, failing posts go on until about 25.
        if (replaced && ports.isRunning(*replaced)) {
            patienceFrom = ports.elapsed();
        } else if (ports.notifications.post(handed.request->name, handed.request->texts)) {
            return Settled::handedOver;
        } else if (ports.elapsed() - patienceFrom >= settlePatience) {
            return Settled::unanswered;
        }
        ports.pause(settleRetry);
    }
}

std::string leftOutNote(const HandOver& handOver) {
    if (handOver.leftOut.empty()) {
        return {};
    }
    std::string note = fmt::format(
        "kestrova: {} {} not handed over to the running copy, which takes at most {} links of at most {} "
        "bytes without control characters:\n",
        handOver.leftOut.size(), handOver.leftOut.size() == 1 ? "link was" : "links were",
        NotificationMessage::maxTexts, NotificationMessage::maxTextSize);
    // Taken by value because the replacement below edits the text; the links in `handOver` keep
    // their bytes.
    for (std::string link : handOver.leftOut) {
        // Shown, not obeyed, by the terminal.
        std::ranges::replace_if(link, NotificationMessage::isControl, '?');
        note += "  " + link + "\n";
    }
    return note;
}

void onShowSettingsRequest(DistributedNotificationCenter& center, const BundleFacts& bundle,
                           std::function<void(const std::optional<std::string>& activationToken)> handler) {
    center.observe(showSettings(bundle),
                   [handler = std::move(handler)](const std::vector<std::string>& texts) {
                       // The sender puts the activation token first, as the sole text, and sends
                       // no text without one; the handler then gets nothing.
                       handler(texts.empty() ? std::nullopt : std::optional(texts.front()));
                   });
}

void onOpenURLsRequest(DistributedNotificationCenter& center, const BundleFacts& bundle,
                       std::function<void(const std::vector<std::string>& urls)> handler) {
    center.observe(openURLs(bundle), std::move(handler));
}

} // namespace kestrova::SingleInstance
