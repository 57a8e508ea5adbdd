#pragma once

#include "app/ports/Screens.hpp"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova::fixtures {

/// Screens a test lays out; the main screen is the first unless the test names another.
class FakeScreens final : public Screens {
public:
    std::vector<Screen> all;
    std::optional<std::size_t> mainIndex = 0;

    std::vector<Screen> screens() const override { return all; }
    std::optional<Screen> mainScreen() const override {
        if (!mainIndex || *mainIndex >= all.size()) {
            return std::nullopt;
        }
        return all[*mainIndex];
    }
};

/// A screen whose visible frame leaves `menuBar` points at its top.
inline Screen screenAt(double x, double y, double width, double height, double menuBar = 0) {
    return {{{x, y}, {width, height}}, {{x, y}, {width, height - menuBar}}};
}

} // namespace kestrova::fixtures
