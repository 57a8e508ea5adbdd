#pragma once

#include "app/ports/DistributedNotificationCenter.hpp"
#include "support/app/Journal.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// One notification centre that several copies in a test share: a posting runs every observer of
/// the name at once, in the order they registered. Each copy notes into its own journal.
class FakeNotificationCenter {
public:
    /// One copy's view of the centre.
    class Client final : public DistributedNotificationCenter {
    public:
        Client(FakeNotificationCenter& center, Journal& journal) : center_(center), journal_(journal) {}

        void post(const std::string& name) override {
            journal_.note("notifications.post " + name);
            for (const std::function<void()>& handler : std::vector(center_.observers_[name])) {
                handler();
            }
        }
        void observe(const std::string& name, std::function<void()> handler) override {
            journal_.note("notifications.observe " + name);
            center_.observers_[name].push_back(std::move(handler));
        }

    private:
        FakeNotificationCenter& center_;
        Journal& journal_;
    };

private:
    std::map<std::string, std::vector<std::function<void()>>> observers_;
};

} // namespace kestrova::fixtures
