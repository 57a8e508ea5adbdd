#pragma once

#include "platform/defaults/UserDefaults.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::fixtures {

/// Other defaults that refuse every write while `refusing` is set, as a settings folder that
/// cannot be written to does: the write answers false and nothing changes. With `writesLeft` set,
/// they refuse every write after that many, as a kill right after them leaves the file.
class RefusingUserDefaults final : public platform::UserDefaults {
public:
    explicit RefusingUserDefaults(std::shared_ptr<platform::UserDefaults> stored)
        : stored_(std::move(stored)) {}

    std::optional<PropertyList> value(const std::string& key) const override { return stored_->value(key); }
    bool setValues(const PropertyList::Dictionary& values,
                   const std::vector<std::string>& removedKeys) override {
        if (refusing || writesLeft == 0) {
            return false;
        }
        if (writesLeft) {
            --*writesLeft;
        }
        return stored_->setValues(values, removedKeys);
    }
    void synchronize() override { stored_->synchronize(); }
    std::optional<double> writtenBeforeOpening() const override { return writtenAt; }
    [[nodiscard]] Observation observe(std::vector<std::string> keys,
                                      std::shared_ptr<platform::WorkQueue> queue,
                                      KeyObserver observer) override {
        return stored_->observe(std::move(keys), std::move(queue), std::move(observer));
    }

    bool refusing = false;
    /// The writes that still go through, when set.
    std::optional<int> writesLeft;
    /// What `writtenBeforeOpening` answers.
    std::optional<double> writtenAt;

private:
    std::shared_ptr<platform::UserDefaults> stored_;
};

} // namespace kestrova::fixtures
