#pragma once

#include <string>
#include <vector>

namespace kestrova {

/// Message links of the application's own scheme, as the application delegate uses them.
class MessageLinks {
public:
    virtual ~MessageLinks() = default;

    /// Opens the messages the links among `urls` name; other URLs are ignored.
    virtual void handle(const std::vector<std::string>& urls) = 0;
};

} // namespace kestrova
