#pragma once

// What every model behind the Settings window does alike: publish a value only when it changes,
// telling the observer before it is stored, and take an answer only while the model lives.

#include <functional>
#include <memory>
#include <utility>

namespace kestrova {

/// Stores `value` in `field` when it differs, telling `observer` of `property` first.
template <typename Property, typename Value>
void publishChange(const std::function<void(Property)>& observer, Value& field, Value value,
                   Property property) {
    if (field == value) {
        return;
    }
    if (observer) {
        observer(property);
    }
    field = std::move(value);
}

/// A completion that runs `answer` on the model while it lives.
template <typename Answer, typename Model>
std::function<void(const Answer&)> whileAlive(std::weak_ptr<Model> model,
                                              std::function<void(Model&, const Answer&)> answer) {
    return [model = std::move(model), answer = std::move(answer)](const Answer& value) {
        if (const std::shared_ptr<Model> alive = model.lock()) {
            answer(*alive, value);
        }
    };
}

} // namespace kestrova
