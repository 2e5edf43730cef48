/*
 * Picks the message for a runtime I/O error code and fills the placeholder of a message pattern.
 */
#include "runtime/Errors.h"

namespace morravix {

namespace {

Message ioMessage(int code) {
    switch (code) {
    case 2: return &Texts::ioFileNotFound;
    case 3: return &Texts::ioInvalidFileName;
    case 4: return &Texts::ioTooManyOpenFiles;
    case 5: return &Texts::ioAccessDenied;
    case 100: return &Texts::ioReadPastEnd;
    case 101: return &Texts::ioDiskFull;
    case 106: return &Texts::ioNotNumeric;
    // A code without a text of its own is passed along as the argument, so the number is not lost.
    default: return {&Texts::ioOther, {std::to_string(code)}};
    }
}

// The inserted text is not searched again, so an arg that itself contains the marker stays as it
// is. A pattern without the marker comes back unchanged.
std::string replaceFirst(std::string_view pattern, std::string_view marker, std::string_view arg) {
    std::string out(pattern);
    const auto at = out.find(marker);
    if (at != std::string::npos) out.replace(at, marker.size(), arg);
    return out;
}

} // namespace

IoError::IoError(int code) : Error(ioMessage(code)), code_(code) {}

std::string formatMessage(std::string_view pattern, std::string_view arg) {
    return replaceFirst(pattern, "%s", arg);
}

std::string formatMessage(std::string_view pattern, long long number) {
    return replaceFirst(pattern, "%d", std::to_string(number));
}


} // namespace morravix
