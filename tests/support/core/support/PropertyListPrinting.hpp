/*
 * Writes a property list to a stream as readable text, descending through arrays and dictionaries
 * by calling itself, so that a failed GoogleTest comparison shows the contents.
 */
#pragma once

// Readable property-list values in test failure messages.

#include "core/support/PropertyList.hpp"

#include <ostream>

namespace kestrova {

inline void PrintTo(const PropertyList& value, std::ostream* out) {
    struct Printer {
        std::ostream* out;
        void operator()(bool flag) const { *out << (flag ? "true" : "false"); }
        void operator()(std::int64_t number) const { *out << number; }
        // The suffix tells a real from an integer: the stream writes 2.0 as 2, so it prints as 2r.
        void operator()(double number) const { *out << number << 'r'; }
        void operator()(const std::string& text) const { *out << '"' << text << '"'; }
        // Only the length shows, so different data of the same size print alike.
        void operator()(const PropertyList::Data& bytes) const { *out << "<" << bytes.size() << " bytes>"; }
        void operator()(PropertyList::Date date) const { *out << "date(" << date.secondsSince1970 << ")"; }
        void operator()(const PropertyList::Array& items) const {
            *out << '[';
            // The separator follows the last item too: 1 and 2 print as [1, 2, ].
            for (const auto& item : items) {
                PrintTo(item, out);
                *out << ", ";
            }
            *out << ']';
        }
        void operator()(const PropertyList::Dictionary& entries) const {
            *out << '{';
            for (const auto& [key, entry] : entries) {
                *out << key << ": ";
                PrintTo(entry, out);
                *out << ", ";
            }
            *out << '}';
        }
    };
    std::visit(Printer{out}, value.value());
}

} // namespace kestrova
