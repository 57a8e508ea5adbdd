#pragma once

// Recording stand-ins for the small output ports: the beeper, the announcer and the system
// preferences a test sets.

#include "app/ports/Announcer.hpp"
#include "app/ports/Beeper.hpp"
#include "app/ports/SystemPreferences.hpp"

#include <string>
#include <utility>
#include <vector>

namespace kestrova::fixtures {

class RecordingBeeper final : public Beeper {
public:
    int beeps = 0;

    void beep() override { ++beeps; }
};

class RecordingAnnouncer final : public Announcer {
public:
    std::vector<std::pair<std::string, int>> announcements;

    void announce(const std::string& text, int priority) override {
        announcements.emplace_back(text, priority);
    }
};

class FakeSystemPreferences final : public SystemPreferences {
public:
    bool reducesMotion = false;

    bool reduceMotion() const override { return reducesMotion; }
};

} // namespace kestrova::fixtures
