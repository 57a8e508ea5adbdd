/*
 * The first `set` of a name saves what the process had, and the destructor writes each saved name
 * back, so a second `set` of the same name does not replace the original.
 */
#pragma once

// Sets or clears environment variables for one test and puts the old values back.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace kestrova {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& name, const char* value) {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            // Unset is saved as nullopt, apart from an empty string, so that the destructor unsets
            // the variable again.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        assign(name, value);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            assign(name, value ? value->c_str() : nullptr);
        }
    }

private:
    static void assign(const std::string& name, const char* value) {
        if (value) {
            ::setenv(name.c_str(), value, 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace kestrova
