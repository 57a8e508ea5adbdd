/*
 * Keeps a fake accessibility tree in step with the mail model, touching only elements whose
 * description differs from the last one shown. A model change runs sync(), which copies the state
 * for show(); that starts or ends the application and hands the wanted element groups to apply(),
 * which removes, makes, prepares and links elements and then posts notices. Links between elements
 * are held as keys and resolved through a shared registry whenever they are read. One mutex lets a
 * single sync run at a time, a second guards the published state and the listeners, and the
 * registry has its own.
 */
#include "sim/mail/MailFacade.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace kestrova::sim {

using platform::AXValue;

MailFacade::MailFacade(FakeAX& fake, MailModel& model, MailTreeQuirks quirks, std::vector<Layer> layers)
    : fake_(fake), model_(model), quirks_(quirks), layers_(std::move(layers)) {
    // Registered before the first sync, so that a change made between the two still reaches the
    // tree.
    model_.addListener([this] { sync(); });
    sync();
}

std::optional<FakeAXNodeId> MailFacade::node(const std::string& key) const {
    // The registry, not the shown elements: preparers ask for nodes in the middle of a sync.
    std::lock_guard lock(registry_->mutex);
    const auto found = registry_->nodes.find(key);
    return found == registry_->nodes.end() ? std::nullopt : std::optional(found->second);
}

// The preparer runs at once for elements already shown, and again in later syncs that make new
// ones. It runs with mutex_ held, so it finds its nodes through node(), which takes the registry's
// lock instead.
void MailFacade::addPreparer(Preparer prepare) {
    std::lock_guard lock(mutex_);
    prepare(model_.state());
    preparers_.push_back(std::move(prepare));
}

// Gives 0 while Mail is not running, and waits for a sync in progress to finish.
FakeAXNodeId MailFacade::application() const {
    std::lock_guard lock(mutex_);
    return application_;
}

void MailFacade::addListener(Listener listener) {
    std::lock_guard lock(shownStateMutex_);
    listeners_.push_back(std::move(listener));
}

// A copy of the last state whose tree is complete: during a sync this still answers the state
// before it.
MailState MailFacade::shownState() const {
    std::lock_guard lock(shownStateMutex_);
    return shownState_;
}

void MailFacade::sync() {
    {
        // One sync at a time, each from the state of its own moment, so the last one wins.
        std::lock_guard lock(mutex_);
        MailState state = model_.state();
        {
            // Nothing Mail shows changed: the tree stays as it is, and nobody needs telling.
            std::lock_guard shownLock(shownStateMutex_);
            // synced_ makes the first sync go through even when the model's state equals the
            // initial shownState_; without it the tree would never be started in that case.
            if (synced_ && state == shownState_) {
                return;
            }
        }
        synced_ = true;
        show(state);
        // Published after show() has returned, so that a reader who sees the new state also finds
        // the tree that belongs to it.
        std::lock_guard shownLock(shownStateMutex_);
        shownState_ = std::move(state);
    }
    // Copied so that the calls below run with no lock of the facade held: a listener may read
    // shownState(), add another listener or change the model, which syncs again.
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(shownStateMutex_);
        listeners = listeners_;
    }
    for (const Listener& listener : listeners) {
        listener();
    }
}

void MailFacade::show(const MailState& state) {
    // A new pid while Mail runs counts as a relaunch: going from 500 to 612 ends the old
    // application here, and a fresh one is made further down in the same sync.
    if (application_ != 0 && (!state.running || state.pid != pid_)) {
        end();
    }
    if (!state.running) {
        fake_.setAttribute(fake_.systemWide(), "AXFocusedApplication", fake_.element(otherApplication()));
        return;
    }
    if (application_ == 0) {
        pid_ = state.pid;
        application_ = fake_.addApplication(pid_);
    }
    MailNodeGroups groups = MailTree::windows(state, quirks_, rows_);
    // Layers come after the window groups because their elements may hang from those, and a parent
    // must be shown before its child is made. Each layer is a new group object every time, so
    // apply() compares its elements one by one.
    for (std::size_t index = 0; index < layers_.size(); ++index) {
        groups.push_back(std::make_shared<const MailNodeGroup>(
            MailNodeGroup{fmt::format("layer{}", index), layers_[index](state)}));
    }
    apply(state, groups);
    fake_.setAttribute(fake_.systemWide(), "AXFocusedApplication",
                       fake_.element(state.frontmost ? application_ : otherApplication()));
}

// Everything remembered about the tree goes together. Were groups_ kept, apply() could take a
// group for already shown although its nodes are destroyed; groupOrder_ points into groups_ and
// cannot outlive its entries. Getters still held elsewhere find no nodes once the registry is
// empty.
void MailFacade::end() {
    fake_.destroy(application_);
    application_ = 0;
    shown_.clear();
    groups_.clear();
    groupOrder_.clear();
    outsideParents_.clear();
    rows_ = {};
    std::lock_guard registryLock(registry_->mutex);
    registry_->nodes.clear();
}

// Takes the focus when Mail is not frontmost or not running. It is made on first need, with the
// pid one above Mail's at that moment, and survives end().
FakeAXNodeId MailFacade::otherApplication() {
    if (otherApplication_ == 0) {
        otherApplication_ = fake_.addApplication(pid_ + 1);
    }
    return otherApplication_;
}

namespace {

const platform::AXValue* attribute(const MailNodeSpec& spec, const std::string& name) {
    const auto found = spec.attributes.find(name);
    return found == spec.attributes.end() ? nullptr : &found->second;
}

// A missing name gives an empty value, so an absent list and an empty one compare equal and cause
// no notice.
template <typename Map> auto entry(const Map& map, const std::string& name) {
    const auto found = map.find(name);
    return found == map.end() ? typename Map::mapped_type{} : found->second;
}

// Needs the attribute on both sides: one that has just appeared or gone is not a change of value.
bool changed(const MailNodeSpec& before, const MailNodeSpec& after, const std::string& name) {
    const AXValue* old = attribute(before, name);
    const AXValue* now = attribute(after, name);
    return old && now && !(*old == *now);
}

/// Where an element stands within its window: moving a window moves nothing inside it.
std::optional<platform::AXPoint> placeInWindow(const MailNodeSpec& spec, const MailNodeSpec* window) {
    const AXValue* position = attribute(spec, "AXPosition");
    const AXValue* origin = window ? attribute(*window, "AXPosition") : nullptr;
    const auto* point = position ? position->as<platform::AXPoint>() : nullptr;
    const auto* corner = origin ? origin->as<platform::AXPoint>() : nullptr;
    if (!point) {
        return std::nullopt;
    }
    // With the window at (100, 50), an element at (120, 80) stands at (20, 30). Move both right by
    // 200 and it still stands at (20, 30). Without a window position the element's own position is
    // used.
    return corner ? platform::AXPoint{point->x - corner->x, point->y - corner->y} : *point;
}

} // namespace

std::vector<std::string> MailFacade::noticesOf(const MailNodeSpec& before, const MailNodeSpec& after,
                                               const std::map<std::string, const MailNodeSpec*>& now) const {
    std::vector<std::string> notices;
    const AXValue* role = attribute(after, "AXRole");
    const bool isWindow = role && *role == AXValue("AXWindow");
    if (entry(before.elementLists, "AXSelectedRows") != entry(after.elementLists, "AXSelectedRows")) {
        notices.emplace_back("AXSelectedRowsChanged");
    }
    // Compares counts alone: one row replaced by another leaves the number as it was and gives no
    // notice.
    if (entry(before.elementLists, "AXRows").size() != entry(after.elementLists, "AXRows").size()) {
        notices.emplace_back("AXRowCountChanged");
    }
    if (entry(before.elements, "AXFocusedWindow") != entry(after.elements, "AXFocusedWindow")) {
        notices.emplace_back("AXFocusedWindowChanged");
    }
    if (entry(before.elements, "AXFocusedUIElement") != entry(after.elements, "AXFocusedUIElement")) {
        notices.emplace_back("AXFocusedUIElementChanged");
    }
    if (changed(before, after, "AXValue")) {
        notices.emplace_back("AXValueChanged");
    }
    // A window is compared by its plain position, anything else by its place within its window, so
    // dragging a window gives one AXWindowMoved and no AXMoved for its contents.
    if (isWindow ? changed(before, after, "AXPosition") : movedInWindow(before, after, now)) {
        notices.emplace_back(isWindow ? "AXWindowMoved" : "AXMoved");
    }
    if (changed(before, after, "AXSize")) {
        notices.emplace_back(isWindow ? "AXWindowResized" : "AXResized");
    }
    return notices;
}

// Takes the window's old position from shown_ and its new one from `now`, so it must run before
// apply() writes the new specs into shown_.
bool MailFacade::movedInWindow(const MailNodeSpec& before, const MailNodeSpec& after,
                               const std::map<std::string, const MailNodeSpec*>& now) const {
    const std::string window = entry(after.elements, "AXWindow");
    const auto shownWindow = shown_.find(window);
    const auto newWindow = now.find(window);
    const auto old = placeInWindow(before, shownWindow == shown_.end() ? nullptr : &shownWindow->second.spec);
    // A window this sync leaves as it was stands where it stood.
    const MailNodeSpec* windowNow = newWindow != now.end()        ? newWindow->second
                                    : shownWindow != shown_.end() ? &shownWindow->second.spec
                                                                  : nullptr;
    const auto current = placeInWindow(after, windowNow);
    return old && current && !(*old == *current);
}

void MailFacade::apply(const MailState& state, const MailNodeGroups& groups) {
    // A group built anew builds the same elements in the same order as before, but for what
    // changed: only the elements that differ from the last build at their place are looked at.
    struct Change {
        ShownGroup* shown;
        std::vector<const MailNodeSpec*> touched{};
        /// Elements came, went or moved: the group's children are worked out again.
        bool reshaped = false;
    };
    std::vector<Change> changes;
    // The groups shown before, alive until every element of theirs is dealt with.
    std::vector<std::shared_ptr<const MailNodeGroup>> before;
    std::unordered_set<std::string_view> present;
    std::set<std::string> arriving;
    std::set<std::string> departing;
    for (const auto& group : groups) {
        present.insert(group->key);
        ShownGroup& shown = groups_[group->key];
        // The same group object means the same elements, so the whole group is skipped without
        // comparing any.
        if (shown.group == group) {
            continue;
        }
        static const std::vector<MailNodeSpec> none;
        const std::vector<MailNodeSpec>& old = shown.group ? shown.group->specs : none;
        const std::vector<MailNodeSpec>& now = group->specs;
        Change change{&shown};
        change.reshaped = !shown.group || old.size() != now.size();
        // Compares place by place. Rows A, B, C becoming A, C differ at the second place (B
        // against C) and the third (C against nothing), so B and C depart while C also arrives.
        for (std::size_t index = 0; index < std::max(old.size(), now.size()); ++index) {
            const MailNodeSpec* was = index < old.size() ? &old[index] : nullptr;
            const MailNodeSpec* is = index < now.size() ? &now[index] : nullptr;
            if (was && is && *was == *is) {
                continue;
            }
            if (was) {
                departing.insert(was->key);
            }
            if (is) {
                arriving.insert(is->key);
                change.touched.push_back(is);
            }
            // A change of attributes alone leaves the parent and child lists as they are; a
            // different key or parent at a place does not.
            change.reshaped =
                change.reshaped || !was || !is || was->key != is->key || was->parent != is->parent;
        }
        if (shown.group) {
            before.push_back(shown.group);
        }
        shown.group = group;
        changes.push_back(std::move(change));
    }
    for (auto found = groups_.begin(); found != groups_.end();) {
        if (present.contains(found->first)) {
            ++found;
            continue;
        }
        for (const MailNodeSpec& spec : found->second.group->specs) {
            departing.insert(spec.key);
        }
        found = groups_.erase(found);
    }
    std::set<std::string> leaving;
    // A key that both departs and arrives has merely shifted its place or group and keeps its
    // node. In the example above only B is left to remove.
    std::ranges::set_difference(departing, arriving, std::inserter(leaving, leaving.end()));
    remove(leaving);
    std::set<std::string> parents;
    for (const Change& change : changes) {
        if (!change.reshaped) {
            continue;
        }
        ShownGroup& shown = *change.shown;
        shown.children.clear();
        shown.roots.clear();
        std::set<std::string_view> inside;
        for (const MailNodeSpec& spec : shown.group->specs) {
            inside.insert(spec.key);
            parents.insert(spec.key);
            if (spec.key == MailTree::applicationKey) {
                continue;
            }
            // `inside` grows along the walk, so a parent must come before its children in a group.
            // A spec whose parent is not among those already seen becomes a root, joined to that
            // parent in setChildren().
            if (inside.contains(spec.parent)) {
                shown.children[spec.parent].push_back(spec.key);
            } else {
                shown.roots.emplace_back(spec.parent, spec.key);
            }
        }
    }
    // Rebuilt on every pass: the erasing above may have dropped entries it pointed to, and the
    // order of groups decides the order of children that come from several of them.
    groupOrder_.clear();
    for (const auto& group : groups) {
        groupOrder_.push_back(&groups_.at(group->key));
    }

    // Told once the tree shows the change, so that whoever hears reads it.
    std::vector<std::pair<FakeAXNodeId, std::string>> notices;
    std::map<std::string, const MailNodeSpec*> now;
    for (const Change& change : changes) {
        for (const MailNodeSpec* spec : change.touched) {
            now.emplace(spec->key, spec);
        }
    }
    // Worked out while shown_ still holds the old specs, which the next loop overwrites. An
    // element not shown before has nothing to compare with and gives no notice.
    for (const auto& [key, spec] : now) {
        if (const auto found = shown_.find(key); found != shown_.end() && !(found->second.spec == *spec)) {
            for (std::string& notice : noticesOf(found->second.spec, *spec, now)) {
                notices.emplace_back(found->second.node, std::move(notice));
            }
        }
    }
    std::vector<std::pair<Shown*, MailNodeSpec>> relinked;
    bool made = false;
    for (const Change& change : changes) {
        for (const MailNodeSpec* spec : change.touched) {
            Shown& shown = shown_[spec->key];
            // Recorded even when the spec is unchanged, since the element may have moved to
            // another group and setChildren() looks up its children by this key.
            shown.group = change.shown->group->key;
            if (shown.node != 0 && shown.spec == *spec) {
                continue;
            }
            made = made || shown.node == 0;
            // setAttributes() reads the new spec from `shown` and the old one from `was`. For a
            // new element `was` is empty, so every attribute counts as added.
            MailNodeSpec was = std::exchange(shown.spec, *spec);
            setAttributes(shown, was);
            if (was.elements != spec->elements || was.elementLists != spec->elementLists) {
                relinked.emplace_back(&shown, std::move(was));
            }
        }
    }
    {
        // Brought up to date before the preparers run, because they look up new elements through
        // node().
        std::lock_guard registryLock(registry_->mutex);
        for (const std::string& key : leaving) {
            registry_->nodes.erase(key);
        }
        for (const auto& [key, spec] : now) {
            registry_->nodes.insert_or_assign(key, shown_.at(key).node);
        }
    }
    // Preparers give each element what it does when it first shows.
    if (made) {
        // One new element is enough to run all preparers with the whole state, so a preparer must
        // cope with elements it has already prepared.
        for (const Preparer& prepare : preparers_) {
            prepare(state);
        }
    }
    for (auto& [shown, before] : relinked) {
        setElementAttributes(*shown, before);
    }
    setChildren(parents);
    for (const auto& [node, notice] : notices) {
        fake_.postNotification(node, notice);
    }
}

void MailFacade::setElementAttributes(Shown& shown, const MailNodeSpec& before) {
    const MailNodeSpec& spec = shown.spec;
    // Only new or altered links are set; names that vanished were already taken away by
    // setAttributes().
    for (const auto& [name, target] : spec.elements) {
        if (const auto old = before.elements.find(name);
            old == before.elements.end() || old->second != target) {
            fake_.setGetter(shown.node, name, elementGetter({target}, true));
        }
    }
    for (const auto& [name, targets] : spec.elementLists) {
        if (const auto old = before.elementLists.find(name);
            old == before.elementLists.end() || old->second != targets) {
            fake_.setGetter(shown.node, name, elementGetter(targets, false));
        }
    }
}

// Resolves keys at the time of reading, so a link keeps working when its target's node is
// replaced. Keys without a node are left out: A, B, C with B gone answers A and C. A single link
// without a target answers noValue, a list answers success with an empty array. Once the registry
// is gone, nothing is found.
FakeAX::Getter MailFacade::elementGetter(std::vector<std::string> keys, bool single) const {
    return [registry = std::weak_ptr<Registry>(registry_), fake = &fake_, keys = std::move(keys),
            single]() -> platform::AXValueAnswer {
        AXValue::Array elements;
        if (const auto shared = registry.lock()) {
            std::lock_guard lock(shared->mutex);
            for (const std::string& key : keys) {
                if (const auto found = shared->nodes.find(key); found != shared->nodes.end()) {
                    elements.emplace_back(fake->element(found->second));
                }
            }
        }
        if (!single) {
            return {platform::AXErrorCode::success, AXValue(std::move(elements))};
        }
        if (elements.empty()) {
            return {platform::AXErrorCode::noValue, std::nullopt};
        }
        return {platform::AXErrorCode::success, std::move(elements.front())};
    };
}

void MailFacade::setChildren(std::set<std::string> parents) {
    std::map<std::string, std::vector<std::string>> outside;
    for (const ShownGroup* group : groupOrder_) {
        for (const auto& [parent, root] : group->roots) {
            outside[parent].push_back(root);
        }
    }
    for (const auto& [parent, roots] : outside) {
        parents.insert(parent);
    }
    // Parents that had children from other groups last time are looked at again, so that they lose
    // those whose group has gone.
    parents.insert(outsideParents_.begin(), outsideParents_.end());
    outsideParents_.clear();
    for (const auto& [parent, roots] : outside) {
        outsideParents_.insert(parent);
    }
    for (const std::string& key : parents) {
        const auto found = shown_.find(key);
        if (found == shown_.end()) {
            continue;
        }
        Shown& shown = found->second;
        std::vector<std::string> children;
        const ShownGroup& group = groups_.at(shown.group);
        if (const auto inside = group.children.find(key); inside != group.children.end()) {
            children = inside->second;
        }
        // Children from the element's own group come first, then those from other groups in group
        // order: a, b inside and x from a layer give a, b, x.
        if (const auto roots = outside.find(key); roots != outside.end()) {
            children.insert(children.end(), roots->second.begin(), roots->second.end());
        }
        if (children == shown.children) {
            continue;
        }
        // The old children stay until here, so that a new element shows only once it is prepared;
        // an element that lost all its children shows none.
        if (children.empty()) {
            fake_.removeAttribute(shown.node, "AXChildren");
        } else {
            fake_.setGetter(shown.node, "AXChildren", elementGetter(children, false));
        }
        shown.children = std::move(children);
    }
}

void MailFacade::remove(const std::set<std::string>& keys) {
    for (const std::string& key : keys) {
        const auto found = shown_.find(key);
        if (found == shown_.end()) {
            continue;
        }
        // A subtree goes with its root: destroy only roots of what leaves.
        const std::string& parent = found->second.spec.parent;
        if (parent.empty() || !keys.contains(parent)) {
            fake_.destroy(found->second.node);
        }
    }
    // A key that comes back later must find no entry here, or it would take up its destroyed node
    // again.
    for (const std::string& key : keys) {
        shown_.erase(key);
    }
}

void MailFacade::setAttributes(Shown& shown, const MailNodeSpec& before) {
    const MailNodeSpec& spec = shown.spec;
    if (spec.key == MailTree::applicationKey) {
        // show() has already made the application's node, so it is adopted here and not added
        // under a parent.
        shown.node = application_;
    } else if (shown.node == 0) {
        shown.node = fake_.addChild(shown_.at(spec.parent).node);
    }
    for (const auto& [name, value] : spec.attributes) {
        if (const auto old = before.attributes.find(name);
            old == before.attributes.end() || !(old->second == value)) {
            fake_.setAttribute(shown.node, name, value);
        }
    }
    // A name is removed only if none of the three maps has it now: one that turned from a plain
    // value into a link stays, and setElementAttributes() replaces it later.
    const auto takeAway = [&](const auto& names) {
        for (const auto& [name, value] : names) {
            if (!spec.attributes.contains(name) && !spec.elements.contains(name) &&
                !spec.elementLists.contains(name)) {
                fake_.removeAttribute(shown.node, name);
            }
        }
    };
    takeAway(before.attributes);
    takeAway(before.elements);
    takeAway(before.elementLists);
}

} // namespace kestrova::sim
