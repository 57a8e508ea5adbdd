#pragma once

#include "app/ports/DistributedNotificationCenter.hpp"
#include "support/app/Journal.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// One notification centre that several copies in a test share: a posting runs every observer of
/// the name at once, in the order they registered, with the texts. Each copy notes into its own
/// journal, each text after the name.
class FakeNotificationCenter {
public:
    /// One copy's view of the centre.
    class Client final : public DistributedNotificationCenter {
    public:
        Client(FakeNotificationCenter& center, Journal& journal) : center_(center), journal_(journal) {}

        bool post(const std::string& name, const std::vector<std::string>& texts) override {
            std::string line = "notifications.post " + name;
            for (const std::string& text : texts) {
                line += " " + text;
            }
            journal_.note(line);
            const std::vector<Handler> observers = center_.observers_[name];
            for (const Handler& handler : observers) {
                handler(texts);
            }
            return !observers.empty();
        }
        void observe(const std::string& name, Handler handler) override {
            journal_.note("notifications.observe " + name);
            center_.observers_[name].push_back(std::move(handler));
        }

    private:
        FakeNotificationCenter& center_;
        Journal& journal_;
    };

private:
    std::map<std::string, std::vector<DistributedNotificationCenter::Handler>> observers_;
};

} // namespace kestrova::fixtures
