#include "runtime/Errors.h"

#include "runtime/Texts.h"

namespace morravix {

namespace {

std::string ioMessage(int code) {
    switch (code) {
    case 2: return texts::kIoFileNotFound;
    case 3: return texts::kIoInvalidFileName;
    case 4: return texts::kIoTooManyOpenFiles;
    case 5: return texts::kIoAccessDenied;
    case 100: return texts::kIoReadPastEnd;
    case 101: return texts::kIoDiskFull;
    case 106: return texts::kIoNotNumeric;
    default: return formatMessage(texts::kIoOther, code);
    }
}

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

std::string formatMessageWith(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    const std::string_view* next = args.begin();
    for (std::size_t at = 0; at < pattern.size();) {
        if (next != args.end() && pattern.substr(at, 2) == "%s") {
            out += *next++;
            at += 2;
        } else {
            out += pattern[at++];
        }
    }
    return out;
}

} // namespace morravix
