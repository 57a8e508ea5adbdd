#pragma once

// Keeps a FakeAX tree in step with a MailModel. Each element keeps its identity for as long as
// what it shows exists (windows by id, list rows by Message-ID, sidebar rows by mailbox path, menu
// items by identifier or path); an element whose thing is gone is destroyed, never reused, so old
// objects of it answer -25202. When Mail quits every element goes; a launch builds all anew.
// An element that stays posts Mail's notifications of what changed on it: selected rows, row
// count, focused element, value, and a move or resize (of a window or another element).
// Syncs run one at a time, each slow on a large tree, so the tree can trail the model by a change
// made while another sync ran; whoever draws Mail draws the state the tree shows, told after each
// sync, and so never shows what Mail does not report yet.

#include "sim/ax/FakeAX.hpp"
#include "sim/mail/MailModel.hpp"
#include "sim/mail/MailTree.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova::sim {

class MailFacade {
public:
    /// Extra elements drawn from the state, such as the menu bar, added after the windows.
    using Layer = std::function<std::vector<MailNodeSpec>(const MailState&)>;
    /// Gives the elements of a sync what they do (setters, actions), from the state the sync shows.
    using Preparer = std::function<void(const MailState&)>;
    /// Told after each sync, outside its lock, once the tree shows the sync's state.
    using Listener = std::function<void()>;

    /// Shows `model` through `fake` from now on; both must outlive the façade.
    MailFacade(FakeAX& fake, MailModel& model, MailTreeQuirks quirks = {}, std::vector<Layer> layers = {});
    MailFacade(const MailFacade&) = delete;
    MailFacade& operator=(const MailFacade&) = delete;

    /// The node of the element with `key`, while it is shown.
    std::optional<FakeAXNodeId> node(const std::string& key) const;
    /// Runs `prepare` now and at every sync, once the sync's elements exist and before the tree
    /// links the new ones, so that nobody reaches an element before it can do what Mail's can.
    void addPreparer(Preparer prepare);
    /// The application node; 0 while Mail is not running.
    FakeAXNodeId application() const;
    void addListener(Listener listener);
    /// The state the tree shows: the model's as the last sync read it. Never waits for a sync.
    MailState shownState() const;

    /// Brings the tree in step with the model; the model calls it after every change.
    void sync();

private:
    struct Shown {
        FakeAXNodeId node = 0;
        std::string parent;
        std::set<std::string> attributes;
        /// What the element showed at the last sync, to tell what changed since.
        MailNodeSpec spec{};
    };
    /// The node of each shown key, shared with the attributes whose values are elements: they
    /// look their elements up at each read, so that elements never hold each other.
    struct Registry {
        std::mutex mutex;
        std::map<std::string, FakeAXNodeId> nodes;
    };

    /// Brings the tree in step with `state`.
    void show(const MailState& state);
    void apply(const MailState& state, const std::vector<MailNodeSpec>& specs);
    FakeAXNodeId place(const MailNodeSpec& spec);
    void setAttributes(Shown& shown, const MailNodeSpec& spec);
    void setElementAttributes(Shown& shown, const MailNodeSpec& spec,
                              const std::map<std::string, std::vector<std::string>>& children);
    void removeUnshown(const std::set<std::string>& keys);
    /// The notifications Mail posts on an element shown as `before` at the last sync and as
    /// `after` now; `now` holds every element of this sync by key.
    std::vector<std::string> noticesOf(const MailNodeSpec& before, const MailNodeSpec& after,
                                       const std::map<std::string, const MailNodeSpec*>& now) const;
    bool movedInWindow(const MailNodeSpec& before, const MailNodeSpec& after,
                       const std::map<std::string, const MailNodeSpec*>& now) const;
    /// Mail ended: its elements go with its application node, and none of them comes back.
    void end();
    /// The application in front while Mail is not.
    FakeAXNodeId otherApplication();

    FakeAX& fake_;
    MailModel& model_;
    MailTreeQuirks quirks_;
    std::vector<Layer> layers_;
    std::vector<Preparer> preparers_;
    std::int32_t pid_ = 0;
    FakeAXNodeId application_ = 0;
    FakeAXNodeId otherApplication_ = 0;

    mutable std::mutex mutex_;
    std::map<std::string, Shown> shown_;
    /// Apart from `mutex_`, which a sync holds throughout.
    mutable std::mutex shownStateMutex_;
    MailState shownState_;
    std::vector<Listener> listeners_;
    std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
};

} // namespace kestrova::sim
