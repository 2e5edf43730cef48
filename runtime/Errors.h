// The error type of the program: its message is exactly the text the user sees.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morravix {

// A recoverable failure raised by a platform operation (files, bitmaps, image list,
// settings, number conversion). Broken invariants are asserts, never an Error.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// The I/O error of the runtime, with the message that belongs to its code.
class IoError : public Error {
public:
    explicit IoError(int code);
    int code() const { return code_; }

private:
    int code_;
};

// "pattern" with its first "%s" replaced by arg (or "%d" by the number).
std::string formatMessage(std::string_view pattern, std::string_view arg);
std::string formatMessage(std::string_view pattern, long long number);
// "pattern" with each "%s" replaced by the next of `args`, in one pass: an argument's own
// "%s" stays as it is.
std::string formatMessageWith(std::string_view pattern, std::initializer_list<std::string_view> args);

} // namespace morravix
