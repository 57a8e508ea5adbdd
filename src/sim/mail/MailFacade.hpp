#pragma once

// Keeps a FakeAX tree in step with a MailModel. Each element keeps its identity for as long as
// what it shows exists (windows by id, list rows by Message-ID, sidebar rows by mailbox path, menu
// items by identifier or path); an element whose thing is gone is destroyed, never reused, so old
// objects of it answer -25202. When Mail quits every element goes; a launch builds all anew.
// An element that stays posts Mail's notifications of what changed on it: selected rows, row
// count, focused element, value, and a move or resize (of a window or another element).
// A change gives anew only the elements it changed, as Mail's own do: every other element keeps
// its attributes as they were, and a list row whose message, place and selection stay is not even
// looked at. A change that changes nothing Mail shows (a scroll to a row in view) changes nothing.
// Syncs run one at a time, so the tree can trail the model by a change made while another sync
// ran; whoever draws Mail draws the state the tree shows, told after each sync, and so never shows
// what Mail does not report yet.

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
#include <unordered_map>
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
    /// Runs `prepare` now and at every sync that shows new elements, once they exist and before
    /// the tree links them, so that nobody reaches an element before it can do what Mail's can.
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
        /// The key of its group.
        std::string group;
        /// What the element showed at the last sync, to tell what changed since.
        MailNodeSpec spec{};
        /// Its children, as "AXChildren" answers them.
        std::vector<std::string> children{};
    };
    struct ShownGroup {
        std::shared_ptr<const MailNodeGroup> group;
        /// The children of its elements from within the group, by parent.
        std::map<std::string, std::vector<std::string>> children{};
        /// Its elements whose parents lie outside it, with those parents.
        std::vector<std::pair<std::string, std::string>> roots{};
    };
    /// The node of each shown key, shared with the attributes whose values are elements: they
    /// look their elements up at each read, so that elements never hold each other.
    struct Registry {
        std::mutex mutex;
        std::map<std::string, FakeAXNodeId> nodes;
    };

    /// Brings the tree in step with `state`.
    void show(const MailState& state);
    void apply(const MailState& state, const MailNodeGroups& groups);
    /// Destroys the elements of `keys` that are shown, each subtree through its root.
    void remove(const std::set<std::string>& keys);
    /// Makes the node of the shown element when it is new, and gives it the plain attributes that
    /// changed since `before`; takes away those it no longer has.
    void setAttributes(Shown& shown, const MailNodeSpec& before);
    /// Gives the shown element the attributes whose values are elements, where they changed since
    /// `before`.
    void setElementAttributes(Shown& shown, const MailNodeSpec& before);
    /// Answers the elements shown for `keys` at each read: the first alone when `single`.
    FakeAX::Getter elementGetter(std::vector<std::string> keys, bool single) const;
    /// Gives the elements of `parents`, and every element with children from another group, the
    /// children the groups now give them.
    void setChildren(std::set<std::string> parents);
    /// The notifications Mail posts on an element shown as `before` at the last sync and as
    /// `after` now; `now` holds the elements this sync changes, by key.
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
    /// Groups by key, and in the order of the last sync.
    std::unordered_map<std::string, ShownGroup> groups_;
    std::vector<const ShownGroup*> groupOrder_;
    /// The elements whose children came from other groups at the last sync.
    std::set<std::string> outsideParents_;
    MailTreeRows rows_;
    bool synced_ = false;
    /// Apart from `mutex_`, which a sync holds throughout.
    mutable std::mutex shownStateMutex_;
    MailState shownState_;
    std::vector<Listener> listeners_;
    std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
};

} // namespace kestrova::sim
