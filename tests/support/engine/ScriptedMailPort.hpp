#pragma once

// A Mail port answered from a script, for exact tests of the mail actions: menu items by
// identifier with their title, enabled state and press outcome, Mail's strings, the selection's
// unread states and the filing menus. Every question is written to `calls` in order, so a test
// sees which checks ran and which did not. Its clock is manual: a sleep moves it and runs what a
// test scheduled for that time, such as Mail changing a title or the user cancelling.

#include "engine/mail/MailPort.hpp"
#include "engine/mail/MailboxSource.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kestrova {

/// The actions' clock on a time line of its own: sleeping moves it and runs what falls due.
class FakeActionClock final : public ActionClock {
public:
    AbsoluteTime now() const override { return AbsoluteTime{now_}; }

    void sleep(Duration span) override {
        const double seconds = span.inSeconds();
        slept_ += seconds > 0 ? seconds : 0;
        const double until = now_ + (seconds > 0 ? seconds : 0);
        while (!due_.empty() && due_.begin()->first <= until) {
            auto next = due_.extract(due_.begin());
            now_ = std::max(now_, next.key());
            next.mapped()();
        }
        now_ = until;
    }

    /// Runs `action` once the clock reaches `secondsFromNow` past the present.
    void after(double secondsFromNow, std::function<void()> action) {
        due_.emplace(now_ + secondsFromNow, std::move(action));
    }

    /// Seconds slept in all.
    double slept() const { return slept_; }

private:
    double now_ = 1000;
    double slept_ = 0;
    std::multimap<double, std::function<void()>> due_;
};

class ScriptedMailPort final : public MailPort {
public:
    struct Node final : MailNode {
        explicit Node(std::string identifier) : identifier(std::move(identifier)) {}
        std::string identifier;
    };

    struct Item {
        std::optional<std::string> title;
        std::optional<bool> enabled = true;
        PressOutcome outcome = PressOutcome::pressed;
        /// What Mail does when the item is pressed.
        std::function<void()> onPress{};
    };

    /// Answers every look-up of `identifier` with this item.
    Item& item(const std::string& identifier) { return item(identifier, Item{}); }
    Item& item(const std::string& identifier, Item item) {
        menu_[identifier] = std::move(item);
        return std::get<Item>(menu_[identifier]);
    }
    Item& itemNamed(const std::string& identifier) { return std::get<Item>(menu_.at(identifier)); }
    /// Every look-up of `identifier` fails with `reason`.
    void failLookUps(const std::string& identifier, FailureReason reason) { menu_[identifier] = reason; }
    /// Look-ups of `identifier` find nothing.
    void remove(const std::string& identifier) { menu_.erase(identifier); }

    std::optional<MailStrings> mailStrings;
    std::optional<std::vector<std::optional<bool>>> rowsUnread;
    MailboxLookup mailboxAnswer{MailboxLookup::Found{true}};
    MailboxSource::Result fileAnswer = MailboxSource::Result::success();
    /// Every question in order: "look up <id>", "press <id>", "strings", "rows", "mailbox", "file <id>".
    std::vector<std::string> calls;
    /// Told each call as it is made, before it is answered: a test cancels or changes Mail here.
    std::function<void(const std::string& call)> onCall;
    FakeActionClock manualClock;

    /// The identifiers pressed, in order.
    std::vector<std::string> presses() const {
        std::vector<std::string> pressed;
        for (const std::string& call : calls) {
            if (call.rfind("press ", 0) == 0) {
                pressed.push_back(call.substr(6));
            }
        }
        return pressed;
    }

    MenuItemLookup menuItem(const MailMenuItemSpec& spec) override {
        record("look up " + spec.identifier);
        const auto found = menu_.find(spec.identifier);
        if (found == menu_.end()) {
            return {MenuItemLookup::Missing{}};
        }
        if (const auto* reason = std::get_if<FailureReason>(&found->second)) {
            return {MenuItemLookup::Failed{*reason}};
        }
        const Item& scripted = std::get<Item>(found->second);
        return {MenuItemLookup::Found{
            MenuItem{std::make_shared<Node>(spec.identifier), scripted.title, scripted.enabled}}};
    }

    PressOutcome press(const std::shared_ptr<MailNode>& item) override {
        const std::string identifier = dynamic_cast<const Node&>(*item).identifier;
        record("press " + identifier);
        const auto found = menu_.find(identifier);
        if (found == menu_.end() || !std::holds_alternative<Item>(found->second)) {
            return PressOutcome::failed;
        }
        const Item pressed = std::get<Item>(found->second);
        if (pressed.outcome == PressOutcome::pressed && pressed.onPress) {
            pressed.onPress();
        }
        return pressed.outcome;
    }

    std::optional<MailStrings> strings() override {
        record("strings");
        return mailStrings;
    }

    MailboxLookup mailbox(const std::shared_ptr<MailNode>& below, const std::vector<std::string>&,
                          bool) override {
        record("mailbox below " + dynamic_cast<const Node&>(*below).identifier);
        return mailboxAnswer;
    }

    MailboxSource::Result pressMailbox(const MailboxEntry&, const MailMenuItemSpec& menuItem,
                                       AbsoluteTime) override {
        record("file " + menuItem.identifier);
        return fileAnswer;
    }

    std::optional<std::vector<std::optional<bool>>> selectedRowsUnread(std::optional<bool>) override {
        record("rows");
        return rowsUnread;
    }

    // The window side belongs to the workflows; the actions under test never ask it.
    std::shared_ptr<MailNode> focusedWindow() override { return nullptr; }
    std::shared_ptr<MailNode> viewerWindow(const std::shared_ptr<MailNode>&) override { return nullptr; }
    std::shared_ptr<MailNode> messageList(const std::shared_ptr<MailNode>&, Duration) override {
        return nullptr;
    }
    std::optional<std::vector<SelectedRow>> selectedRows(const std::shared_ptr<MailNode>&,
                                                         Duration) override {
        return std::nullopt;
    }
    ComposeHeaders composeHeaders(const std::shared_ptr<MailNode>&, Duration) override { return {}; }
    SendAndArchive::CloseLook closeLook(const std::shared_ptr<MailNode>&) override {
        return SendAndArchive::CloseLook::open;
    }
    std::optional<ComposeTie> tie(const std::shared_ptr<MailNode>&) override { return std::nullopt; }
    void forgetTie(const std::shared_ptr<MailNode>&) override {}
    bool isOpen(const std::shared_ptr<MailNode>&) override { return false; }
    std::optional<std::string> title(const std::shared_ptr<MailNode>&) override { return std::nullopt; }
    void raise(const std::shared_ptr<MailNode>&) override {}
    bool isSame(const std::shared_ptr<MailNode>& first, const std::shared_ptr<MailNode>& second) override {
        return first == second;
    }

    ActionClock& clock() override { return manualClock; }

private:
    void record(std::string call) {
        calls.push_back(call);
        if (onCall) {
            onCall(call);
        }
    }

    std::map<std::string, std::variant<Item, FailureReason>> menu_;
};

} // namespace kestrova
