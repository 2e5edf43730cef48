#include "runtime/native/posix/ShiftJis.h"

#include <iconv.h>

#include <memory>

namespace morravix::native {

namespace {

// A character takes at most three bytes in either encoding and one at least.
constexpr std::size_t kMaxGrowth = 3;

std::optional<std::string> convert(std::string_view text, const char* to, const char* from) {
    const iconv_t converter = ::iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    const std::unique_ptr<void, int (*)(iconv_t)> closing(converter, &::iconv_close);
    std::string out(text.size() * kMaxGrowth, '\0');
    // iconv's interface takes non-const input; it only reads it.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* next = out.data();
    std::size_t outLeft = out.size();
    if (::iconv(converter, &in, &inLeft, &next, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

std::optional<std::string> utf8FromShiftJis(std::string_view text) {
    return convert(text, "UTF-8", "CP932");
}

std::optional<std::string> shiftJisFromUtf8(std::string_view text) {
    return convert(text, "CP932", "UTF-8");
}

} // namespace morravix::native
