// The error type of the program: its message is exactly the text the user sees.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/Texts.h"

namespace morravix {

// A recoverable failure raised by a platform operation (files, bitmaps, image list,
// settings, number conversion). Broken invariants are asserts, never an Error.
class Error : public std::runtime_error {
public:
    // what() is the message in the user's language.
    explicit Error(Message message) : std::runtime_error(message.text()), message_(std::move(message)) {}
    Error(Text text, std::string arg) : Error(Message(text, {std::move(arg)})) {}
    std::string message() const { return what(); }
    // The message in another language.
    std::string message(Language language) const { return message_.text(language); }

private:
    Message message_;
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

} // namespace morravix
