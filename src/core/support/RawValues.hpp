#pragma once

// Enumerations that are stored or logged use their case names as raw values. Each such
// enumeration specialises `RawValues` with one table listing every case in declaration order;
// `rawValue`, `fromRawValue` and `allCases` then work from that single table, and refuse to
// compile when the table is out of order or misses a case.
//
//   enum class FlagColor { red, orange };
//   template <> struct RawValues<FlagColor> {
//       static constexpr std::array table{RawValue{FlagColor::red, "red"},
//                                         RawValue{FlagColor::orange, "orange"}};
//   };

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace kestrova {

template <typename Enum> struct RawValue {
    Enum value;
    std::string_view text;
};
// Spelled out because clang 14 does not deduce an aggregate's arguments by itself.
template <typename Enum> RawValue(Enum, std::string_view) -> RawValue<Enum>;

template <typename Enum> struct RawValues;

namespace detail {
/// The compiler's spelling of this function, which names the template argument: as its case
/// ("kestrova::Sample::first") when `Value` is a declared case, as a cast ("(kestrova::Sample)2")
/// when it is not. g++ and clang agree on this much.
template <auto Value> constexpr std::string_view spelledArgument() {
    constexpr std::string_view function = __PRETTY_FUNCTION__;
    constexpr std::string_view marker = "Value = ";
    static_assert(function.find(marker) != std::string_view::npos, "unknown compiler spelling");
    constexpr std::size_t start = function.find(marker) + marker.size();
    return function.substr(start, function.find_first_of(";]", start) - start);
}

/// Whether `Value` is one of its enumeration's declared cases.
template <auto Value> constexpr bool isDeclaredCase() {
    constexpr std::string_view spelled = spelledArgument<Value>();
    constexpr std::size_t number = spelled.find_last_not_of("-0123456789");
    return number == std::string_view::npos || spelled[number] != ')';
}

/// Cases are numbered from zero without gaps, so a table in declaration order misses a case
/// exactly when the number after its last entry is still a case.
template <typename Enum> constexpr bool tableIsComplete() {
    constexpr auto size = RawValues<Enum>::table.size();
    return !isDeclaredCase<static_cast<Enum>(size)>();
}

template <typename Enum> constexpr bool tableFollowsDeclarationOrder() {
    const auto& table = RawValues<Enum>::table;
    for (std::size_t index = 0; index < table.size(); ++index) {
        if (static_cast<std::size_t>(table[index].value) != index) {
            return false;
        }
    }
    return true;
}

template <typename Enum> constexpr bool checkedTable() {
    static_assert(std::is_enum_v<Enum>);
    static_assert(tableFollowsDeclarationOrder<Enum>(),
                  "a raw-value table must list every case in declaration order, starting at zero");
    static_assert(tableIsComplete<Enum>(), "a raw-value table must list every case of its enumeration");
    return true;
}
} // namespace detail

/// The case name of `value`.
template <typename Enum> constexpr std::string_view rawValue(Enum value) {
    static_assert(detail::checkedTable<Enum>());
    return RawValues<Enum>::table[static_cast<std::size_t>(value)].text;
}

/// The case whose name is exactly `text` (case-sensitive); unknown text gives nothing.
template <typename Enum> constexpr std::optional<Enum> fromRawValue(std::string_view text) {
    static_assert(detail::checkedTable<Enum>());
    for (const auto& entry : RawValues<Enum>::table) {
        if (entry.text == text) {
            return entry.value;
        }
    }
    return std::nullopt;
}

/// Every case, in declaration order.
template <typename Enum> constexpr auto allCases() {
    static_assert(detail::checkedTable<Enum>());
    constexpr auto& table = RawValues<Enum>::table;
    std::array<Enum, table.size()> cases{};
    for (std::size_t index = 0; index < table.size(); ++index) {
        cases[index] = table[index].value;
    }
    return cases;
}

template <typename Enum> constexpr std::size_t caseCount() {
    return RawValues<Enum>::table.size();
}

} // namespace kestrova
