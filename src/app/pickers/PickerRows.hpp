#pragma once

// A picker's list for one keystroke, drawn by index. The panel learns how many lines there are and
// asks for each line it draws; a line is made on that first ask and kept until the next keystroke
// replaces the list, so a keystroke over thousands of matches makes only the lines on screen.
// Main thread only: asking for a line may make and store it.

#include <cstddef>
#include <memory>
#include <vector>

namespace kestrova {

template <typename Line> class PickerRows {
public:
    virtual ~PickerRows() = default;
    PickerRows(const PickerRows&) = delete;
    PickerRows& operator=(const PickerRows&) = delete;

    std::size_t size() const { return made_.size(); }
    bool empty() const { return made_.empty(); }
    /// The line at `index`, which lies below `size()`.
    const Line& operator[](std::size_t index) const {
        std::unique_ptr<const Line>& line = made_.at(index);
        if (!line) {
            line = std::make_unique<const Line>(make(index));
        }
        return *line;
    }

protected:
    PickerRows() = default;
    /// Sets how many lines there are, none made yet.
    void count(std::size_t lines) { made_.resize(lines); }

private:
    virtual Line make(std::size_t index) const = 0;

    mutable std::vector<std::unique_ptr<const Line>> made_;
};

} // namespace kestrova
