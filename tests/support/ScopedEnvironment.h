// An environment variable set for the life of an object.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace morravix::testing {

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(name, value);
    }
    ~ScopedEnvironment() { set(name_, old_.value_or("")); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // An empty value stands for an unset one, as the program reads it.
    static void set(const char* name, const std::string& value) {
#ifdef _WIN32
        ::_putenv_s(name, value.c_str());
#else
        if (value.empty()) ::unsetenv(name);
        else ::setenv(name, value.c_str(), 1);
#endif
    }

    const char* name_;
    std::optional<std::string> old_;
};

} // namespace morravix::testing
