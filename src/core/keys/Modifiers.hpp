#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace kestrova {

/// The modifier keys of one key press, as a set held in one byte.
class Modifiers {
public:
    static const Modifiers shift;
    static const Modifiers control;
    static const Modifiers option;
    static const Modifiers command;
    /// Fn held while the key types text; only the layout fallback sets it.
    static const Modifiers function;
    /// Caps Lock held while VoiceOver runs; only the layout fallback sets it.
    static const Modifiers capsLock;
    /// Every member but `shift`: the modifiers that make a press a chord.
    static const Modifiers chord;

    constexpr Modifiers() = default;
    constexpr explicit Modifiers(std::uint8_t rawValue) : rawValue_(rawValue) {}
    /// The union of the listed members.
    constexpr Modifiers(std::initializer_list<Modifiers> members) {
        for (Modifiers member : members) {
            rawValue_ |= member.rawValue_;
        }
    }

    constexpr std::uint8_t rawValue() const { return rawValue_; }

    constexpr Modifiers unionWith(Modifiers other) const { return bits(rawValue_ | other.rawValue_); }
    constexpr Modifiers intersection(Modifiers other) const { return bits(rawValue_ & other.rawValue_); }
    constexpr Modifiers symmetricDifference(Modifiers other) const {
        return bits(rawValue_ ^ other.rawValue_);
    }
    constexpr Modifiers subtracting(Modifiers other) const { return bits(rawValue_ & ~other.rawValue_); }

    constexpr void formUnion(Modifiers other) { *this = unionWith(other); }
    constexpr void formIntersection(Modifiers other) { *this = intersection(other); }
    constexpr void formSymmetricDifference(Modifiers other) { *this = symmetricDifference(other); }
    constexpr void subtract(Modifiers other) { *this = subtracting(other); }
    /// Adds `member`; true when it was not there before.
    constexpr bool insert(Modifiers member) {
        const bool isNew = !contains(member);
        formUnion(member);
        return isNew;
    }
    /// Removes `member`; what of it was there, or nothing.
    constexpr Modifiers remove(Modifiers member) {
        const Modifiers removed = intersection(member);
        subtract(member);
        return removed;
    }
    /// Adds `member`; what of it was already there, or nothing.
    constexpr Modifiers update(Modifiers member) {
        const Modifiers present = intersection(member);
        formUnion(member);
        return present;
    }

    constexpr bool contains(Modifiers member) const { return isSuperset(member); }
    constexpr bool isEmpty() const { return rawValue_ == 0; }
    constexpr bool isSubset(Modifiers other) const { return subtracting(other).isEmpty(); }
    constexpr bool isSuperset(Modifiers other) const { return other.isSubset(*this); }
    constexpr bool isDisjoint(Modifiers other) const { return intersection(other).isEmpty(); }

    constexpr bool operator==(const Modifiers&) const = default;

private:
    static constexpr Modifiers bits(int rawValue) { return Modifiers(static_cast<std::uint8_t>(rawValue)); }

    std::uint8_t rawValue_ = 0;
};

inline constexpr Modifiers Modifiers::shift{std::uint8_t{1}};
inline constexpr Modifiers Modifiers::control{std::uint8_t{2}};
inline constexpr Modifiers Modifiers::option{std::uint8_t{4}};
inline constexpr Modifiers Modifiers::command{std::uint8_t{8}};
inline constexpr Modifiers Modifiers::function{std::uint8_t{16}};
inline constexpr Modifiers Modifiers::capsLock{std::uint8_t{32}};
inline constexpr Modifiers Modifiers::chord{std::uint8_t{62}};

} // namespace kestrova

template <> struct std::hash<kestrova::Modifiers> {
    std::size_t operator()(kestrova::Modifiers modifiers) const noexcept {
        return std::hash<std::uint8_t>{}(modifiers.rawValue());
    }
};
