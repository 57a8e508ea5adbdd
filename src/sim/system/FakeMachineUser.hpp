#pragma once

// The installation and user the program runs as, as the test sets them.

#include "platform/system/MachineUser.hpp"

#include <utility>

namespace kestrova::sim {

class FakeMachineUser final : public platform::MachineUser {
public:
    FakeMachineUser(std::optional<std::string> machine, std::uint32_t user)
        : machine(std::move(machine)), user(user) {}

    std::optional<std::string> machine;
    std::uint32_t user;

    std::optional<std::string> machineID() const override { return machine; }
    std::uint32_t userID() const override { return user; }
};

} // namespace kestrova::sim
