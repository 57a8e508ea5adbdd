#include "sim/mail/MailFacade.hpp"

#include <algorithm>

namespace kestrova::sim {

using platform::AXValue;

MailFacade::MailFacade(FakeAX& fake, MailModel& model, MailTreeQuirks quirks, std::vector<Layer> layers)
    : fake_(fake), model_(model), quirks_(quirks), layers_(std::move(layers)) {
    model_.addListener([this] { sync(); });
    sync();
}

std::optional<FakeAXNodeId> MailFacade::node(const std::string& key) const {
    // The registry, not the shown elements: preparers ask for nodes in the middle of a sync.
    std::lock_guard lock(registry_->mutex);
    const auto found = registry_->nodes.find(key);
    return found == registry_->nodes.end() ? std::nullopt : std::optional(found->second);
}

void MailFacade::addPreparer(Preparer prepare) {
    std::lock_guard lock(mutex_);
    prepare(model_.state());
    preparers_.push_back(std::move(prepare));
}

FakeAXNodeId MailFacade::application() const {
    std::lock_guard lock(mutex_);
    return application_;
}

void MailFacade::addListener(Listener listener) {
    std::lock_guard lock(shownStateMutex_);
    listeners_.push_back(std::move(listener));
}

MailState MailFacade::shownState() const {
    std::lock_guard lock(shownStateMutex_);
    return shownState_;
}

void MailFacade::sync() {
    {
        // One sync at a time, each from the state of its own moment, so the last one wins.
        std::lock_guard lock(mutex_);
        MailState state = model_.state();
        show(state);
        std::lock_guard shownLock(shownStateMutex_);
        shownState_ = std::move(state);
    }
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
    std::vector<MailNodeSpec> specs = MailTree::windows(state, quirks_);
    for (const Layer& layer : layers_) {
        std::ranges::move(layer(state), std::back_inserter(specs));
    }
    apply(state, specs);
    fake_.setAttribute(fake_.systemWide(), "AXFocusedApplication",
                       fake_.element(state.frontmost ? application_ : otherApplication()));
}

void MailFacade::end() {
    fake_.destroy(application_);
    application_ = 0;
    shown_.clear();
    std::lock_guard registryLock(registry_->mutex);
    registry_->nodes.clear();
}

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

template <typename Map> auto entry(const Map& map, const std::string& name) {
    const auto found = map.find(name);
    return found == map.end() ? typename Map::mapped_type{} : found->second;
}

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
    if (entry(before.elementLists, "AXRows").size() != entry(after.elementLists, "AXRows").size()) {
        notices.emplace_back("AXRowCountChanged");
    }
    if (entry(before.elements, "AXFocusedUIElement") != entry(after.elements, "AXFocusedUIElement")) {
        notices.emplace_back("AXFocusedUIElementChanged");
    }
    if (changed(before, after, "AXValue")) {
        notices.emplace_back("AXValueChanged");
    }
    if (isWindow ? changed(before, after, "AXPosition") : movedInWindow(before, after, now)) {
        notices.emplace_back(isWindow ? "AXWindowMoved" : "AXMoved");
    }
    if (changed(before, after, "AXSize")) {
        notices.emplace_back(isWindow ? "AXWindowResized" : "AXResized");
    }
    return notices;
}

bool MailFacade::movedInWindow(const MailNodeSpec& before, const MailNodeSpec& after,
                               const std::map<std::string, const MailNodeSpec*>& now) const {
    const std::string window = entry(after.elements, "AXWindow");
    const auto shownWindow = shown_.find(window);
    const auto newWindow = now.find(window);
    const auto old = placeInWindow(before, shownWindow == shown_.end() ? nullptr : &shownWindow->second.spec);
    const auto current = placeInWindow(after, newWindow == now.end() ? nullptr : newWindow->second);
    return old && current && !(*old == *current);
}

void MailFacade::apply(const MailState& state, const std::vector<MailNodeSpec>& specs) {
    std::set<std::string> keys;
    std::map<std::string, std::vector<std::string>> children;
    for (const MailNodeSpec& spec : specs) {
        keys.insert(spec.key);
        if (spec.key != MailTree::applicationKey) {
            children[spec.parent].push_back(spec.key);
        }
    }
    removeUnshown(keys);
    // Told once the tree shows the change, so that whoever hears reads it.
    std::vector<std::pair<FakeAXNodeId, std::string>> notices;
    std::map<std::string, const MailNodeSpec*> now;
    for (const MailNodeSpec& spec : specs) {
        now.emplace(spec.key, &spec);
    }
    for (const MailNodeSpec& spec : specs) {
        if (const auto found = shown_.find(spec.key); found != shown_.end()) {
            for (std::string& notice : noticesOf(found->second.spec, spec, now)) {
                notices.emplace_back(found->second.node, std::move(notice));
            }
        }
    }
    for (const MailNodeSpec& spec : specs) {
        Shown& shown = shown_[spec.key];
        setAttributes(shown, spec);
        shown.spec = spec;
    }
    {
        std::lock_guard registryLock(registry_->mutex);
        registry_->nodes.clear();
        for (const auto& [key, shown] : shown_) {
            registry_->nodes.emplace(key, shown.node);
        }
    }
    for (const Preparer& prepare : preparers_) {
        prepare(state);
    }
    for (const MailNodeSpec& spec : specs) {
        setElementAttributes(shown_.at(spec.key), spec, children);
    }
    for (const auto& [node, notice] : notices) {
        fake_.postNotification(node, notice);
    }
}

void MailFacade::setElementAttributes(Shown& shown, const MailNodeSpec& spec,
                                      const std::map<std::string, std::vector<std::string>>& children) {
    const std::weak_ptr<Registry> registry = registry_;
    FakeAX* fake = &fake_;
    const auto elementsOf = [registry, fake](const std::vector<std::string>& keys) {
        AXValue::Array elements;
        if (const auto shared = registry.lock()) {
            std::lock_guard lock(shared->mutex);
            for (const std::string& key : keys) {
                if (const auto found = shared->nodes.find(key); found != shared->nodes.end()) {
                    elements.emplace_back(fake->element(found->second));
                }
            }
        }
        return elements;
    };
    const auto single = [elementsOf](std::vector<std::string> keys) {
        return [elementsOf, keys]() -> platform::AXValueAnswer {
            AXValue::Array elements = elementsOf(keys);
            if (elements.empty()) {
                return {platform::AXErrorCode::noValue, std::nullopt};
            }
            return {platform::AXErrorCode::success, std::move(elements.front())};
        };
    };
    const auto list = [elementsOf](std::vector<std::string> keys) {
        return [elementsOf, keys]() -> platform::AXValueAnswer {
            return {platform::AXErrorCode::success, AXValue(elementsOf(keys))};
        };
    };
    for (const auto& [name, target] : spec.elements) {
        fake_.setGetter(shown.node, name, single({target}));
        shown.attributes.insert(name);
    }
    for (const auto& [name, targets] : spec.elementLists) {
        fake_.setGetter(shown.node, name, list(targets));
        shown.attributes.insert(name);
    }
    // The old children stay until here, so that a new element shows only once it is prepared; an
    // element that lost all its children shows none.
    if (const auto ordered = children.find(spec.key); ordered != children.end()) {
        fake_.setGetter(shown.node, "AXChildren", list(ordered->second));
    } else {
        fake_.removeAttribute(shown.node, "AXChildren");
    }
}

void MailFacade::removeUnshown(const std::set<std::string>& keys) {
    std::vector<std::string> gone;
    for (const auto& [key, shown] : shown_) {
        if (!keys.contains(key)) {
            gone.push_back(key);
        }
    }
    for (const std::string& key : gone) {
        const Shown& shown = shown_.at(key);
        // A subtree goes with its root: destroy only roots of what leaves.
        const bool parentLeaves = !shown.parent.empty() && !keys.contains(shown.parent);
        if (!parentLeaves) {
            fake_.destroy(shown.node);
        }
    }
    for (const std::string& key : gone) {
        shown_.erase(key);
    }
}

FakeAXNodeId MailFacade::place(const MailNodeSpec& spec) {
    return fake_.addChild(shown_.at(spec.parent).node);
}

void MailFacade::setAttributes(Shown& shown, const MailNodeSpec& spec) {
    if (spec.key == MailTree::applicationKey) {
        shown.node = application_;
    } else if (shown.node == 0) {
        shown.node = place(spec);
    }
    shown.parent = spec.parent;
    std::set<std::string> stale = std::move(shown.attributes);
    shown.attributes.clear();
    for (const auto& [name, value] : spec.attributes) {
        fake_.setAttribute(shown.node, name, value);
        shown.attributes.insert(name);
        stale.erase(name);
    }
    for (const auto& [name, target] : spec.elements) {
        stale.erase(name);
    }
    for (const auto& [name, targets] : spec.elementLists) {
        stale.erase(name);
    }
    for (const std::string& name : stale) {
        fake_.removeAttribute(shown.node, name);
    }
}

} // namespace kestrova::sim
