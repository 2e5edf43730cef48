// The main of the test binaries. The tests assert the program's texts exactly, so they run
// with Japanese selected whatever the machine's language; a test about English selects it.
#include <gmock/gmock.h>

#include <cstdlib>

int main(int argc, char** argv) {
#ifdef _WIN32
    ::_putenv_s("MORRAVIX_LANG", "ja");
#else
    ::setenv("MORRAVIX_LANG", "ja", 1);
#endif
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
