#pragma once

#include <vector>

namespace kestrova {

/// A list's lines from its rows: a heading before the first row and before each row whose section
/// differs from the row above it, then the row. No rows give no lines.
template <typename Line, typename Row> std::vector<Line> sectionedLines(const std::vector<Row>& rows) {
    std::vector<Line> result;
    result.reserve(rows.size() + 4);
    const Row* previous = nullptr;
    for (const Row& row : rows) {
        if (!previous || previous->section != row.section) {
            result.push_back(Line::heading(row.section));
        }
        result.push_back(Line::row(row));
        previous = &row;
    }
    return result;
}

} // namespace kestrova
