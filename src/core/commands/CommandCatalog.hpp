#pragma once

#include "core/commands/Command.hpp"

#include <string>
#include <vector>

namespace kestrova {

/// The human side of the Command list: every Command's title and the order in which Commands are
/// shown, in seven sections. Every title and order shown to the user comes from here.
namespace CommandCatalog {

struct Section {
    std::string title;
    std::vector<Command> commands;

    bool operator==(const Section&) const = default;
};

/// The seven sections in display order; every Command but `quickFile` is listed once.
const std::vector<Section>& sections();

/// The Command's title, also its description wherever it is shown.
std::string title(Command command);
/// The title of the section listing the Command; empty for `quickFile`.
std::string section(Command command);

} // namespace CommandCatalog

} // namespace kestrova
