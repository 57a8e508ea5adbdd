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
    std::lock_guard lock(mutex_);
    const auto found = shown_.find(key);
    return found == shown_.end() ? std::nullopt : std::optional(found->second.node);
}

FakeAXNodeId MailFacade::application() const {
    return application_;
}

void MailFacade::sync() {
    // One sync at a time, each from the state of its own moment, so the last one wins.
    std::lock_guard lock(mutex_);
    const MailState state = model_.state();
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
    apply(specs);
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

void MailFacade::apply(const std::vector<MailNodeSpec>& specs) {
    std::set<std::string> keys;
    std::map<std::string, std::vector<std::string>> children;
    for (const MailNodeSpec& spec : specs) {
        keys.insert(spec.key);
        if (spec.key != MailTree::applicationKey) {
            children[spec.parent].push_back(spec.key);
        }
    }
    removeUnshown(keys);
    for (const MailNodeSpec& spec : specs) {
        setAttributes(shown_[spec.key], spec);
    }
    {
        std::lock_guard registryLock(registry_->mutex);
        registry_->nodes.clear();
        for (const auto& [key, shown] : shown_) {
            registry_->nodes.emplace(key, shown.node);
        }
    }
    for (const MailNodeSpec& spec : specs) {
        setElementAttributes(shown_.at(spec.key), spec, children);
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
    if (const auto ordered = children.find(spec.key); ordered != children.end()) {
        fake_.setGetter(shown.node, "AXChildren", list(ordered->second));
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
    // The children follow the specs; an element that lost all its children shows none.
    stale.insert("AXChildren");
    for (const std::string& name : stale) {
        fake_.removeAttribute(shown.node, name);
    }
}

} // namespace kestrova::sim
