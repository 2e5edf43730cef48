// Whether the program runs under AddressSanitizer (GCC and Clang say so differently), whose
// own shadow memory counts in what a process is measured to use.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MORRAVIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORRAVIX_ADDRESS_SANITIZER 1
#endif
#endif
