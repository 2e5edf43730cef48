// The Windows backend against the real calls: registry, libraries, windows, dialogs, text
// conversions. Needs a display; e2e_wine.py runs it under Wine with Xvfb ("backend").
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AboutDlg/TAboutBox.h"
#include "MvSet/TMorravixPramSet.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32DialogForm.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Text.h"

namespace morravix::win32 {
namespace {

// The real system, but error boxes are noted instead of shown.
class NotingSystem : public Win32System {
public:
    // Keeps a test from hanging on a modal box. Caption and message are joined with "|", so one
    // string comparison checks both, as the error test does with "Morravix|...".
    void showErrorBox(const std::string& caption, const std::string& message) override {
        boxes.push_back(caption + "|" + message);
    }
    std::vector<std::string> boxes;
};

// The result keeps its last backslash, so a file name can be appended directly: "C:\t\a.exe" gives
// "C:\t\". Were there no backslash, npos + 1 would wrap to 0 and the result would be empty.
std::string folderOfThisProgram() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

TEST(Win32Text, Utf8RoundTripsThroughWide) {
    for (const std::string text : {"", "Morravix", "Morravix パラメータ設定", "ﾊﾞｰｼﾞｮﾝ情報", "'x' は整数ではありません"}) {
        EXPECT_EQ(utf8FromWide(wideFromUtf8(text)), text);
    }
    // The round trip alone would also pass if both directions made the same mistake, so one wide
    // result is pinned to its exact code units.
    EXPECT_EQ(wideFromUtf8("高速"), std::wstring(L"\u9AD8\u901F"));
}

TEST(Win32Text, AnsiConversionTellsWhenACharacterIsLost) {
    // Starts false, so the first call has to set it. The second call then begins with it true, so
    // a false answer there has to be written by the conversion itself.
    bool exact = false;
    EXPECT_EQ(ansiFromWide(L"C:\\scripts\\walk.mvs", &exact), "C:\\scripts\\walk.mvs");
    EXPECT_TRUE(exact);
    // A character of a script no code page holds at once with Latin and kana.
    const bool cyrillicAndKanaFit = GetACP() == 65001;
    ansiFromWide(L"\u0416\u30A2", &exact);
    EXPECT_EQ(exact, cyrillicAndKanaFit);
}

// The ANSI path is judged by what it opens, not by its spelling: the file is made through the wide
// calls, then opened with CreateFileA and its content compared.
TEST(Win32Text, AChosenPathOutsideTheCodePageStillNamesTheFile) {
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns 0 on failure. Otherwise the length leaves out the terminator and the
    // path ends in a backslash, so the folder name can follow directly.
    ASSERT_GT(length, 0u);
    // Katakana and Cyrillic: no single ANSI code page holds both.
    const std::wstring folder = std::wstring(temp, length) + L"\u30C6\u30B9\u30C8\u0416";
    const std::wstring file = folder + L"\\walk.mvs";
    // The result is ignored because the folder may already exist from an earlier run;
    // CREATE_ALWAYS below empties an old file in the same way.
    CreateDirectoryW(folder.c_str(), nullptr);
    // Share mode 0 shuts out any other open while this handle lives, so it has to be closed before
    // CreateFileA tries the same file.
    HANDLE created = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // Eight bytes are the text without its terminator.
    WriteFile(created, "[PtnDef]", 8, &written, nullptr);
    CloseHandle(created);

    const std::string ansi = ansiPathFromWide(file);
    HANDLE opened = CreateFileA(ansi.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(opened, INVALID_HANDLE_VALUE) << ansi;
    // Zeroed, and read one byte short of its size, so the content stays terminated. If the open
    // failed it is still empty and the comparison below fails cleanly.
    char content[16] = {};
    DWORD read = 0;
    if (opened != INVALID_HANDLE_VALUE) {
        ReadFile(opened, content, sizeof(content) - 1, &read, nullptr);
        CloseHandle(opened);
    }
    EXPECT_STREQ(content, "[PtnDef]");
    // A name the code page holds stays as it is.
    EXPECT_EQ(ansiPathFromWide(L"C:\\scripts\\walk.mvs"), "C:\\scripts\\walk.mvs");

    // The file goes first, since RemoveDirectoryW removes only an empty folder.
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(Win32System, FullPathsAreTheOnlyOnesTheLoaderGets) {
    struct Case {
        const char* path;
        bool full;
    };
    // Full means a drive with a colon and a backslash, or a server with a share. "C:PASSWORD.CPL"
    // depends on the drive's current folder, "\windows\x.dll" on the current drive, and the last
    // row has an empty server name.
    const Case cases[] = {
        {"C:\\windows\\system32\\PASSWORD.CPL", true}, {"z:\\x.dll", true},     {"\\\\server\\share\\x.dll", true},
        {"PASSWORD.CPL", false},                        {"C:PASSWORD.CPL", false}, {"\\windows\\x.dll", false},
        {"..\\x.dll", false},                           {"", false},               {"\\\\\\x.dll", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isFullPath(c.path), c.full) << c.path;

    Win32System system;
    EXPECT_EQ(system.loadLibrary("PASSWORD.CPL"), nullptr);
    // kernel32.dll is already loaded in a Windows process, so the system's own loader would find
    // it by its bare name. A null result shows that the name itself is refused.
    EXPECT_EQ(system.loadLibrary("kernel32.dll"), nullptr);
}

// "Seven" and "Binary" hold the same four bytes and differ only in type, while "Qword" is a number
// of the wrong size, so both the type and the length have to be checked.
TEST(Win32System, RegistryDwordOnlyWhenStoredAsFourByteDword) {
    const char* key = "Software\\MorravixBackendTest";
    HKEY opened = nullptr;
    // Opens the key if an earlier run left it behind. The ASSERT stops here on failure, because
    // the writes below need the handle.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    const DWORD seven = 7;
    // With all bits set the value must come back whole as an unsigned number, and must not be
    // taken for a failure.
    const DWORD minusOne = 0xFFFFFFFF;
    const unsigned long long wide = 1;
    RegSetValueExA(opened, "Seven", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), sizeof(seven));
    RegSetValueExA(opened, "MinusOne", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&minusOne), sizeof(minusOne));
    // The size of 2 counts the terminator, as REG_SZ data should.
    RegSetValueExA(opened, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
    RegSetValueExA(opened, "Binary", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&seven), sizeof(seven));
    RegSetValueExA(opened, "Qword", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&wide), sizeof(wide));
    RegCloseKey(opened);

    struct Case {
        const char* key;
        const char* value;
        RegistryStatus status;
        std::uint32_t number;
    };
    // A value missing from an existing key is ValueUnreadable, whereas a missing key is
    // KeyMissing. The number is 0 in each row that is not Found.
    const Case cases[] = {
        {key, "Seven", RegistryStatus::Found, 7},
        {key, "MinusOne", RegistryStatus::Found, 0xFFFFFFFF},
        {key, "Text", RegistryStatus::ValueUnreadable, 0},
        {key, "Binary", RegistryStatus::ValueUnreadable, 0},
        {key, "Qword", RegistryStatus::ValueUnreadable, 0},
        {key, "Missing", RegistryStatus::ValueUnreadable, 0},
        {"Software\\MorravixBackendTest\\Missing", "Seven", RegistryStatus::KeyMissing, 0},
    };
    Win32System system;
    // EXPECT rather than ASSERT, so a failing row does not skip the other rows or the removal of
    // the key below.
    for (const auto& c : cases) {
        const RegistryDword read = system.readUserDword(c.key, c.value);
        EXPECT_EQ(read.status, c.status) << c.value;
        EXPECT_EQ(read.value, c.number) << c.value;
    }
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
}

TEST(Win32System, ProviderEntryPointsAreCalledOrReportedMissing) {
    Win32System system;
    const std::string provider = folderOfThisProgram() + "PASSWORD.CPL";
    // Removed before and after the calls so that a count file from an earlier run cannot upset the
    // refuse-then-accept order expected here.
    DeleteFileA((provider + ".count").c_str());
    {
        // The inner block ends the life of this variable before the count file is deleted again.
        auto library = system.loadLibrary(provider);
        ASSERT_NE(library, nullptr);
        // The test provider refuses once, then accepts.
        EXPECT_EQ(library->callVerifyScreenSavePwd(0), std::optional<std::uint32_t>(0));
        // Both 0 and 1 are answers from the provider. They are kept apart from an empty optional,
        // which further down stands for an entry point the library does not have.
        EXPECT_EQ(library->callVerifyScreenSavePwd(0), std::optional<std::uint32_t>(1));
        EXPECT_FALSE(library->callPwdChangePasswordA("SCRSAVE", 0, 0, 0));
    }
    DeleteFileA((provider + ".count").c_str());

    // A library that loads but does not export the password check: loading succeeds and the call
    // reports nullopt instead of an answer.
    auto kernel = system.loadLibrary(system.systemDirectory() + "\\kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(kernel->callVerifyScreenSavePwd(0), std::nullopt);
    EXPECT_EQ(system.loadLibrary(system.systemDirectory() + "\\no-such-library.dll"), nullptr);
}

TEST(Win32System, SnapshotHasTheVirtualScreenSizeAndNoTopByte) {
    Win32System system;
    const Rect screen = system.screenRect();
    // The virtual screen starts at a negative coordinate when a monitor stands left of or above
    // the primary one, so the right edge is origin plus width: left -1280 and width 3200 give
    // right 1920.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    EXPECT_EQ(screen, (Rect{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            top + GetSystemMetrics(SM_CYVIRTUALSCREEN)}));
    const Bitmap snapshot = system.snapshotScreen();
    ASSERT_EQ(snapshot.width(), screen.width());
    ASSERT_EQ(snapshot.height(), screen.height());
    // ASSERT ends the test at the first bad pixel; EXPECT could print one failure for each pixel
    // of the screen.
    for (const Pixel pixel : snapshot.pixels()) ASSERT_EQ(pixel & 0xFF000000u, 0u);
}

// Saver events that note what happened and act as a script says.
class NotedSaver : public SaverFormEvents {
public:

    // Runs before the window exists, so the style and parent set here decide how it is made. With
    // a preview parent the popup bit has to go, since Windows does not allow WS_POPUP and WS_CHILD
    // together.
    void SetCreationParams(CreationParams& params) override {
        notes.push_back("SetCreationParams");
        if (previewParent) {
            params.style = (params.style & ~kWsPopup) | kWsChild;
            params.parent = previewParent;
        }
        // Copied after the changes, so tests see the parameters as they are handed back.
        paramsSeen = params;
    }
    // Runs inside createSaverForm, before SaverRun::create has set the form pointer, so the window
    // is looked up by its class name instead.
    void FormCreate(SaverForm&) override {
        notes.push_back("FormCreate");
        // Find the window as the system sees it.
        HWND parent = reinterpret_cast<HWND>(static_cast<UINT_PTR>(previewParent));
        // FindWindowW searches top-level windows only, so a preview child has to be looked for
        // beneath its parent.
        HWND window = previewParent ? FindWindowExW(parent, nullptr, L"TDesktopWindow", nullptr)
                                    : FindWindowW(L"TDesktopWindow", nullptr);
        RECT client{};
        GetClientRect(window, &client);
        // A client rectangle starts at 0,0, so its right and bottom are the width and height.
        sizeAtCreate = {client.right, client.bottom};
        visibleAtCreate = IsWindowVisible(window) != FALSE;
    }
    void FormPaint(Canvas& canvas) override {
        // Paints are counted apart from the notes because their number depends on the system; as
        // notes they would break the exact sequences the tests compare.
        ++paints;
        const Size size = form->clientSize();
        canvas.fillRect({0, 0, size.width, size.height}, kBlack);
    }
    void FormKeyDown() override {
        // Noted before the throw, so a failing key still shows in the sequence. A key that throws
        // does not reach close() and the window stays open.
        notes.push_back("FormKeyDown");
        if (keyThrows) throw Error(&Texts::invalidBitmap);
        if (keyCloses) form->close();
    }
    void FormMouseMove() override { ++mouseMoves; }
    void FormClick() override { notes.push_back("FormClick"); }
    void FormCloseQuery(bool& canClose) override {
        notes.push_back("FormCloseQuery");
        // The answer to a request to close: with grantClose false the window stays and a session
        // end is refused.
        canClose = grantClose;
    }
    bool HandleSysCommand(std::uint32_t commandCode) override {
        notes.push_back("HandleSysCommand");
        // Windows uses the low four bits of the command itself, so they are masked off:
        // SC_SCREENSAVE | 0x7 still matches. True claims the command; SC_CLOSE gets false and goes
        // on to the close query.
        return (commandCode & 0xFFF0u) == SC_SCREENSAVE;
    }
    void FormDestroy() override { notes.push_back("FormDestroy"); }

    // Set by SaverRun::create once the form exists. Painting and closing by key both go through
    // it, so it must be set before the loop runs.
    SaverForm* form = nullptr;
    NativeHandle previewParent = 0;
    bool keyThrows = false;
    // True by default, so a plain WM_KEYDOWN is enough to end a run.
    bool keyCloses = true;
    bool grantClose = true;
    std::vector<std::string> notes;
    CreationParams paramsSeen;
    Size sizeAtCreate;
    // Starts true, so the false that the test expects can only come from FormCreate having looked.
    bool visibleAtCreate = true;
    int paints = 0;
    int mouseMoves = 0;
};

// Runs the loop with `steps` as idle work, one step per idle call; the loop ends when the
// steps close the window, or after the last step at the latest.
void runSteps(Application& application, std::vector<std::function<void()>> steps) {
    // The handler refers to this counter and to the steps by reference, so it may be called only
    // while run() below is still going.
    std::size_t next = 0;
    application.setIdleHandler([&](IdleCall& call) {
        if (next < steps.size()) {
            // The counter has moved on before the step runs. With two steps, the first idle call
            // runs one, the second the other, and a third ends the loop if neither closed the
            // window.
            steps[next++]();
            // Asks for a further idle call, with a wait of 50 ms, so that messages a step posted
            // can be handled before the next step looks at the outcome.
            call.done = false;
            call.wakeAfterMs = 50;
        } else {
            // Keeps a test from running on forever when its steps fail to close the window.
            application.terminate();
        }
    });
    application.run();
}

struct SaverRun {
    // The application is built on a reference to the system, so the system must be declared first:
    // members are built in this order and destroyed in reverse.
    NotingSystem system;
    Win32Application application{system};
    NotedSaver events;
    SaverForm* form = nullptr;

    // Separate from construction, so a test can set events.previewParent before SetCreationParams
    // reads it.
    void create() {
        form = &application.createSaverForm(events);
        events.form = form;
    }
};

HWND windowOf(const SaverForm& form) { return reinterpret_cast<HWND>(form.handle()); }

// Creation and display are checked apart: size and visibility are noted during FormCreate, then
// read again from the first idle step once the loop is running.
TEST(Win32SaverForm, IsCreatedHiddenAtTheDesignSizeThenShownFullScreenAndTopMost) {
    SaverRun run;
    run.create();
    HWND window = windowOf(*run.form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(run.events.sizeAtCreate, Application::kSaverDesignSize);
    EXPECT_FALSE(run.events.visibleAtCreate);
    wchar_t className[64];
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(className, L"TDesktopWindow");
    EXPECT_EQ(run.events.paramsSeen.parent, run.application.applicationWindow());
    // For a top-level popup the parent given at creation becomes its owner, so the same handle is
    // confirmed through GW_OWNER.
    EXPECT_EQ(GetWindow(window, GW_OWNER), reinterpret_cast<HWND>(run.application.applicationWindow()));
    EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(FindWindowA("TDesktopWindow", nullptr), nullptr);

    Size shownSize;
    bool visible = false;
    Pixel drawn = 0;
    runSteps(run.application, {
        [&] {
            shownSize = run.form->clientSize();
            visible = IsWindowVisible(window) != FALSE;
            // Three different bytes, so swapped red and blue would show. A COLORREF keeps red
            // lowest, so this colour is read from the screen as 0x563412 and turned back to
            // 0x123456.
            Bitmap square(4, 4, 0x123456);
            run.form->canvas().drawBitmap(10, 20, square);
            HDC context = GetDC(window);
            // The 4 by 4 square put at 10,20 covers 10 to 13 and 20 to 23, so 12,22 lies inside
            // it.
            drawn = pixelFromColorRef(GetPixel(context, 12, 22));
            ReleaseDC(window, context);
        },
        [&] { SendMessageW(window, WM_KEYDOWN, 'A', 0); },
    });
    EXPECT_EQ(shownSize, (Size{GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)}));
    EXPECT_TRUE(visible);
    EXPECT_EQ(drawn, Pixel{0x123456});
    EXPECT_GE(run.events.paints, 1);
    // The key calls close(), which asks the close query and, once granted, destroys the window.
    // The steps add no further notes.
    const std::vector<std::string> expected{"SetCreationParams", "FormCreate", "FormKeyDown", "FormCloseQuery",
                                            "FormDestroy"};
    EXPECT_EQ(run.events.notes, expected);
    EXPECT_EQ(FindWindowA("TDesktopWindow", nullptr), nullptr);
}

// Squares built in the sections the canvas hands out reach the window where they are
// put; each size keeps its section, so a second square of a size fills the same memory.
TEST(Win32SaverForm, SquaresBuiltInTheirSectionsShowWhereTheyArePut) {
    SaverRun run;
    run.create();
    HWND window = windowOf(*run.form);
    std::vector<Pixel> seen;
    // Kept only to compare addresses after the run; the pixels are not read through them.
    std::vector<const Pixel*> memory;
    runSteps(run.application, {
        [&] {
            Canvas& canvas = run.form->canvas();
            struct Put {
                std::int32_t width, height, x, y;
                Pixel colour;
            };
            // The third square has the size of the first but another colour and place, so it shows
            // both that the memory is shared and that it is filled afresh.
            const Put puts[] = {{5, 4, 10, 20, 0x123456}, {9, 9, 40, 20, 0xFEDCBA}, {5, 4, 70, 20, 0x00FF80}};
            for (const Put& put : puts) {
                Bitmap& square = canvas.squareTarget(put.width, put.height);
                ASSERT_EQ(square.width(), put.width);
                ASSERT_EQ(square.height(), put.height);
                square.fillRect({0, 0, put.width, put.height}, put.colour);
                // A different colour in the last corner shows that the full extent arrives the
                // right way round: for the first square that is the window's pixel 14,23.
                square.setPixel(put.width - 1, put.height - 1, 0x0000FF);
                memory.push_back(square.row(0));
                canvas.presentSquare(put.x, put.y);
            }
            HDC context = GetDC(window);
            // Read back after the last square is put, so reusing the first square's memory for the
            // third must not disturb what already stands in the window.
            for (const Put& put : puts) {
                seen.push_back(pixelFromColorRef(GetPixel(context, put.x, put.y)));
                seen.push_back(pixelFromColorRef(GetPixel(context, put.x + put.width - 1, put.y + put.height - 1)));
            }
            ReleaseDC(window, context);
        },
        [&] { SendMessageW(window, WM_KEYDOWN, 'A', 0); },
    });
    const std::vector<Pixel> expected{0x123456, 0x0000FF, 0xFEDCBA, 0x0000FF, 0x00FF80, 0x0000FF};
    EXPECT_EQ(seen, expected);
    // An ASSERT that fails inside a step leaves that step alone, not the test, so the count is
    // checked again before indexing.
    ASSERT_EQ(memory.size(), 3u);
    EXPECT_EQ(memory[2], memory[0]);
    EXPECT_NE(memory[1], memory[0]);
}

// Each step takes one road into the window and leaves its mark in the notes; the sequence at the
// end tells whether each message reached the right events and no others.
TEST(Win32SaverForm, SystemCommandsCloseAndErrorsTakeTheirRoads) {
    SaverRun run;
    run.create();
    HWND window = windowOf(*run.form);
    // Both results start at -1, so the expected 0 and FALSE have to come from the window's
    // replies.
    LRESULT screenSave = -1;
    LRESULT queryEndSession = -1;
    runSteps(run.application, {
        [&] { screenSave = SendMessageW(window, WM_SYSCOMMAND, SC_SCREENSAVE | 0x7, 0); },
        [&] {
            // SendMessageW returns after the window has handled the message, so the flag covers
            // this one key. The exception must not reach the step; it has to end as an error box.
            run.events.keyThrows = true;
            SendMessageW(window, WM_SYSKEYDOWN, VK_MENU, 0);
            run.events.keyThrows = false;
        },
        [&] {
            run.events.grantClose = false;
            // WM_CLOSE and WM_QUERYENDSESSION each ask the close query, which gives two notes in a
            // row. Refused, the first leaves the window open and the second answers FALSE.
            SendMessageW(window, WM_CLOSE, 0, 0);
            queryEndSession = SendMessageW(window, WM_QUERYENDSESSION, 0, 0);
        },
        [&] {
            // Pressed inside, released outside: no click.
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            // MAKELPARAM packs -3 as the low word 0xFFFD, which as a signed coordinate lies left
            // of the window.
            SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(-3, 5));
        },
        [&] {
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        },
        [&] {
            // The right button leaves no note, so the sequence goes straight from the left click
            // to the closing command.
            SendMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
            SendMessageW(window, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
        },
        [&] {
            run.events.grantClose = true;
            // HandleSysCommand does not claim SC_CLOSE, so the command goes on to the close query,
            // now granted, and ends the loop.
            SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        },
    });
    EXPECT_EQ(screenSave, 0);
    EXPECT_EQ(queryEndSession, FALSE);
    // In step order: the screen saver command, the throwing key, the two refused closes, the one
    // left click, then the closing command with its query and destruction. The press released
    // outside adds nothing.
    const std::vector<std::string> expected{
        "SetCreationParams", "FormCreate",  "HandleSysCommand", "FormKeyDown",    "FormCloseQuery", "FormCloseQuery",
        "FormClick",         "HandleSysCommand", "FormCloseQuery", "FormDestroy"};
    EXPECT_EQ(run.events.notes, expected);
    // The thrown error is shown once, under the program's name, with a full stop added to its
    // text.
    EXPECT_EQ(run.system.boxes, std::vector<std::string>{"Morravix|" + std::string(kJapaneseTexts.invalidBitmap) + "."});
}

TEST(Win32SaverForm, AltF4ClosesThroughTheCloseQueryWhenTheKeyDoesNot) {
    SaverRun run;
    run.create();
    HWND window = windowOf(*run.form);
    run.events.keyCloses = false;
    // Bit 29 of a key message says that Alt is held, which is what makes the system's default
    // handling turn F4 into SC_CLOSE. The 1 added below is the repeat count.
    constexpr LPARAM kAltDown = LPARAM{1} << 29;
    // The empty second step gives a posted close command time to be handled before the third step
    // reports a failure.
    runSteps(run.application, {
        [&] { SendMessageW(window, WM_SYSKEYDOWN, VK_F4, kAltDown | 1); },
        [] {},
        [&] { ADD_FAILURE() << "Alt+F4 did not close the window"; },
    });
    // HandleSysCommand between the key and the query shows that the close came by way of the
    // system command and not from FormKeyDown.
    const std::vector<std::string> expected{"SetCreationParams", "FormCreate",     "FormKeyDown",
                                            "HandleSysCommand",  "FormCloseQuery", "FormDestroy"};
    EXPECT_EQ(run.events.notes, expected);
}

// Windows asks first with WM_QUERYENDSESSION and then tells with WM_ENDSESSION. The form has to be
// destroyed during the second message, since a process may be ended soon after it returns.
TEST(Win32SaverForm, AGrantedSessionEndRestoresTheSystemAtOnce) {
    SaverRun run;
    run.create();
    HWND window = windowOf(*run.form);
    LRESULT queryEndSession = -1;
    runSteps(run.application, {
        [&] {
            queryEndSession = SendMessageW(window, WM_QUERYENDSESSION, 0, 0);
            SendMessageW(window, WM_ENDSESSION, TRUE, 0);
            // No step after this one runs: the session end ended the loop.
        },
        [&] { ADD_FAILURE() << "the loop went on after the session ended"; },
    });
    EXPECT_EQ(queryEndSession, TRUE);
    // One FormCloseQuery for two messages: the granted answer is not asked for again when the
    // session ends.
    const std::vector<std::string> expected{"SetCreationParams", "FormCreate", "FormCloseQuery", "FormDestroy"};
    EXPECT_EQ(run.events.notes, expected);
}

// Two savers share one host in turn: the first is closed by a key and leaves the host standing,
// the second loses its host while its loop is running.
TEST(Win32SaverForm, PreviewChildFillsItsParentAndEndsWhenTheParentGoes) {
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 300, 200, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host, nullptr);
    SaverRun run;
    // Has to be set before create(), because the window is made a child while it is being created.
    run.events.previewParent = reinterpret_cast<UINT_PTR>(host);
    run.create();
    HWND window = windowOf(*run.form);
    EXPECT_EQ(GetParent(window), host);
    EXPECT_EQ(FindWindowA("TDesktopWindow", nullptr), nullptr); // a child is not a full-screen saver
    RECT hostClient{};
    GetClientRect(host, &hostClient);
    Size shown;
    Pixel drawn = 0;
    runSteps(run.application, {
        [&] {
            shown = run.form->clientSize();
            run.form->canvas().fillRect({5, 5, 9, 9}, 0x00FF80);
            HDC context = GetDC(window);
            // The pixel 6,6 lies inside the filled rectangle, clear of its edges.
            drawn = pixelFromColorRef(GetPixel(context, 6, 6));
            ReleaseDC(window, context);
        },
        [&] { SendMessageW(window, WM_KEYDOWN, VK_SPACE, 0); }, // the preview's events decide; here it closes
    });
    // Compared with the host's client area, which is smaller than the 300 by 200 given above
    // because that size includes the frame.
    EXPECT_EQ(shown, (Size{hostClient.right, hostClient.bottom}));
    EXPECT_EQ(drawn, Pixel{0x00FF80});

    SaverRun second;
    second.events.previewParent = reinterpret_cast<UINT_PTR>(host);
    second.create();
    // Destroying the host destroys its child windows too. That must be enough to end the loop,
    // with no key and no close message sent to the saver.
    runSteps(second.application, {
        [&] { DestroyWindow(host); },
        [&] { ADD_FAILURE() << "the loop went on after the host window went"; },
    });
    EXPECT_EQ(second.events.notes.back(), "FormDestroy");
}

// A small table with every kind of control the dialogs use.
DialogLayout testLayout() {
    using K = ControlKind;
    // The tests below lean on these numbers and captions: the scroll range 5 to 200 starting at
    // 50, the two radio items, the check box's caption and the 64 pixel title font. Change them
    // together.
    return {
        .name = "TestDialog",
        .caption = "Morravix パラメータ設定",
        .clientWidth = 350,
        .clientHeight = 284,
        .left = 200,
        .top = 107,
        .font = {.family = "ＭＳ Ｐゴシック", .pixelHeight = 12},
        .controls = {
            {.name = "GroupBox1", .kind = K::GroupBox, .caption = "Speed", .left = 8, .top = 8, .width = 329, .height = 41},
            {.name = "Label8", .kind = K::Label, .caption = "高速", .parent = "GroupBox1",
             .left = 16, .top = 19, .width = 24, .height = 12},
            {.name = "SpeedSB", .kind = K::ScrollBar, .parent = "GroupBox1", .left = 48, .top = 16, .width = 233,
             .height = 17, .minimum = 5, .maximum = 200, .position = 50},
            {.name = "StopOnKeyCbx", .kind = K::CheckBox, .caption = "キー操作", .left = 16, .top = 60, .width = 81, .height = 17},
            {.name = "OkBtn", .kind = K::Button, .caption = "OK", .left = 24, .top = 240, .width = 79, .height = 33,
             .isDefault = true},
            {.name = "DspModeRG", .kind = K::RadioGroup, .caption = "Type", .left = 8, .top = 104, .width = 177,
             .height = 33, .items = {"Type-A", "Type-B"}, .columns = 2},
            {.name = "ScriptFileEd", .kind = K::Edit, .left = 80, .top = 150, .width = 225, .height = 20},
            {.name = "Panel1", .kind = K::Panel, .left = 8, .top = 180, .width = 277, .height = 50, .loweredBevel = true},
            {.name = "ProductName", .kind = K::Label, .caption = "Morravix", .parent = "Panel1", .left = 8, .top = 4,
             .width = 257, .height = 40, .align = TextAlign::Center,
             .font = FontSpec{.family = "Times New Roman", .pixelHeight = 64, .bold = true, .italic = true}},
        },
    };
}

class NotedDialog : public DialogEvents {
public:
    void FormCreate(DialogForm&) override { notes.push_back("FormCreate"); }
    void ButtonClick(std::string_view control) override {
        notes.push_back(std::string(control));
        // Any button closes the dialog and so ends the loop. The pointer is null until the test
        // sets it, which is after FormCreate has been called.
        if (form) form->close();
    }
    DialogForm* form = nullptr;
    std::vector<std::string> notes;
};

// Looks by class name alone, so the result is certain only while a single dialog of this class is
// open.
HWND dialogWindow() { return FindWindowW(L"MorravixDialog", nullptr); }

// Goes through the dialog's direct children and not their children. A caption is cut at 63
// characters before the comparison, and null means that none matched.
HWND controlWithText(HWND dialog, const wchar_t* text) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t caption[64];
        GetWindowTextW(child, caption, 64);
        if (std::wstring(caption) == text) return child;
    }
    return nullptr;
}

TEST(Win32DialogForm, ControlsHoldTheirValuesToTheirRanges) {
    NotingSystem system;
    Win32Application application(system);
    const DialogLayout layout = testLayout();
    NotedDialog events;
    DialogForm& form = application.createDialogForm(layout, events, 0);
    events.form = &form;

    EXPECT_EQ(form.scrollPosition("SpeedSB"), 50);
    struct ScrollCase {
        std::int32_t set, shown;
    };
    // Values outside the range move to the nearer end, 3 to 5 and 500 to 200, while the ends and
    // 31 stay as they are.
    for (const ScrollCase c : {ScrollCase{3, 5}, {500, 200}, {31, 31}, {5, 5}, {200, 200}}) {
        form.setScrollPosition("SpeedSB", c.set);
        EXPECT_EQ(form.scrollPosition("SpeedSB"), c.shown) << c.set;
    }
    struct RadioCase {
        std::int32_t set, shown;
    };
    // Two items make 1 the highest index, so 5 becomes 1. Below zero, -4 becomes -1, which stands
    // for no choice.
    for (const RadioCase c : {RadioCase{0, 0}, {1, 1}, {5, 1}, {-4, -1}}) {
        form.setRadioIndex("DspModeRG", c.set);
        EXPECT_EQ(form.radioIndex("DspModeRG"), c.shown) << c.set;
    }
    for (const bool value : {true, false}) {
        form.setChecked("StopOnKeyCbx", value);
        EXPECT_EQ(form.checked("StopOnKeyCbx"), value);
    }
    form.setText("ScriptFileEd", "C:\\scripts\\walk.mvs");
    EXPECT_EQ(form.text("ScriptFileEd"), "C:\\scripts\\walk.mvs");

    HWND dialog = dialogWindow();
    ASSERT_NE(dialog, nullptr);
    RECT client{};
    GetClientRect(dialog, &client);
    // The layout's width and height are those of the client area, while its left and top place the
    // outer frame; hence the two different rectangles.
    EXPECT_EQ(client.right, 350);
    EXPECT_EQ(client.bottom, 284);
    RECT frame{};
    GetWindowRect(dialog, &frame);
    EXPECT_EQ(frame.left, 200);
    EXPECT_EQ(frame.top, 107);
    wchar_t caption[64];
    GetWindowTextW(dialog, caption, 64);
    EXPECT_EQ(utf8FromWide(caption), "Morravix パラメータ設定");
    // Setting the scroll bar, radio group, check box and text must not come back as a button
    // click.
    EXPECT_EQ(events.notes, std::vector<std::string>{"FormCreate"});

    // A child of a group box lies at the box's place plus its own.
    HWND label = controlWithText(dialog, L"\u9AD8\u901F");
    ASSERT_NE(label, nullptr);
    RECT labelRect{};
    GetWindowRect(label, &labelRect);
    // GetWindowRect answers in screen coordinates. The rectangle is passed as two points to turn
    // both corners into the dialog's own coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&labelRect), 2);
    EXPECT_EQ(labelRect.left, 8 + 16);
    EXPECT_EQ(labelRect.top, 8 + 19);

    // The about box's title font, asked for by the control itself.
    HWND productPanelLabel = nullptr;
    // The panel is a window with its own child, unlike the group box, whose label was found above
    // among the dialog's direct children. So a child that has a child leads to the product label.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (HWND inner = GetWindow(child, GW_CHILD)) productPanelLabel = inner;
    }
    ASSERT_NE(productPanelLabel, nullptr);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(productPanelLabel, WM_GETFONT, 0, 0)), sizeof(font), &font);
    // A negative height asks for the height of the characters without the extra leading of the
    // cell, so 64 pixels in the layout become -64.
    EXPECT_EQ(font.lfHeight, -64);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_TRUE(font.lfItalic);
}

TEST(Win32DialogForm, ScrollRequestsStepByOneAndEnterPressesTheDefaultButton) {
    NotingSystem system;
    Win32Application application(system);
    const DialogLayout layout = testLayout();
    NotedDialog events;
    DialogForm& form = application.createDialogForm(layout, events, 0);
    events.form = &form;
    HWND dialog = dialogWindow();
    ASSERT_NE(dialog, nullptr);
    HWND scrollBar = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t kind[32];
        GetClassNameW(child, kind, 32);
        // The scroll bar has no caption to search for, so it is found by class, ignoring case
        // because the system's spelling of the name may differ.
        if (_wcsicmp(kind, L"ScrollBar") == 0) scrollBar = child;
    }
    ASSERT_NE(scrollBar, nullptr);

    struct Step {
        WORD request;
        std::int32_t expected;
    };
    // From 50 the requests lead to 51, 52, 51 and 50, a page counting as one step too. SB_LEFT and
    // SB_RIGHT jump to 5 and 200, and a further step there stays at the end.
    const Step steps[] = {{SB_LINERIGHT, 51}, {SB_PAGERIGHT, 52}, {SB_LINELEFT, 51}, {SB_PAGELEFT, 50},
                          {SB_LEFT, 5},       {SB_LINELEFT, 5},   {SB_RIGHT, 200},   {SB_LINERIGHT, 200}};
    std::vector<std::int32_t> seen;
    std::vector<std::function<void()>> work;
    for (const Step& step : steps) {
        // The step is copied, the rest is held by reference. The work runs later, inside runSteps,
        // while the form and the list of results are still alive.
        work.push_back([&, step] {
            // The message goes to the dialog, as a scroll bar control notifies its parent, and
            // names the bar in its last argument.
            SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(step.request, 0), reinterpret_cast<LPARAM>(scrollBar));
            seen.push_back(form.scrollPosition("SpeedSB"));
        });
    }
    work.push_back([&] {
        // Enter on the focused check box goes to the default button through IsDialogMessageW.
        HWND check = controlWithText(dialog, L"\u30AD\u30FC\u64CD\u4F5C");
        SetFocus(check);
        // Posted, not sent: a sent message would go straight to the check box and bypass the loop,
        // where the dialog keys are handled.
        PostMessageW(check, WM_KEYDOWN, VK_RETURN, 0);
    });
    // Gives the loop one more turn to take the posted Enter; without it the next idle call would
    // end the loop.
    work.push_back([] {});
    runSteps(application, work);
    std::vector<std::int32_t> expected;
    for (const Step& step : steps) expected.push_back(step.expected);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(events.notes, (std::vector<std::string>{"FormCreate", "OkBtn"}));
}

TEST(Win32DialogForm, TheLayoutFontWhereInstalledElseTheSystemDialogFont) {
    NONCLIENTMETRICSW metrics{};
    // The call fails unless the size of the structure is filled in first.
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    // The face expected when the layout names a family that is not installed.
    const std::wstring systemFace = metrics.lfMessageFont.lfFaceName;
    struct Case {
        std::string_view family;
        std::wstring face; // the test prefix maps the Japanese faces onto an installed font
    };
    const Case cases[] = {
        {"ＭＳ Ｐゴシック", L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"},
        {"MS Shell Dlg", L"MS Shell Dlg"},
        {"MS Shell Dlg 2", L"MS Shell Dlg 2"}, // a face the system substitutes counts as installed
        {"No Such Family Anywhere", systemFace},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that the dialog found by its class belongs to the font
        // being tested.
        NotingSystem system;
        Win32Application application(system);
        DialogLayout layout = testLayout();
        layout.font.family = c.family;
        NotedDialog events;
        application.createDialogForm(layout, events, 0);
        // The check box names no font of its own, so it shows which one the layout's setting led
        // to.
        HWND check = controlWithText(dialogWindow(), L"\u30AD\u30FC\u64CD\u4F5C");
        ASSERT_NE(check, nullptr);
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(check, WM_GETFONT, 0, 0)), sizeof(font), &font);
        EXPECT_EQ(std::wstring(font.lfFaceName), c.face) << c.family;
        // The height must hold for the fallback face too: 12 pixels give -12 whichever family is
        // used.
        EXPECT_EQ(font.lfHeight, -12) << c.family;
    }
}

// The pixels a control leaves its caption, as the system's controls draw them: a group's
// title starts past its corner, a check box's past its box, a button's inside its edges.
int captionRoom(HWND control, int clientWidth) {
    wchar_t kind[32];
    GetClassNameW(control, kind, 32);
    // Windows of other classes, such as labels, give their caption the full client width.
    if (std::wstring(kind) != L"Button") return clientWidth;
    // Group boxes, check boxes, radio buttons and push buttons share the class "Button". The mask
    // leaves the kind and drops the other style bits, which would spoil the comparisons.
    const LONG style = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    // Eight pixels are taken off each end, so a box 100 wide leaves 84 for its title.
    if (style == BS_GROUPBOX) return clientWidth - 2 * 8;
    if (style == BS_AUTOCHECKBOX || style == BS_AUTORADIOBUTTON) return clientWidth - (GetSystemMetrics(SM_CXMENUCHECK) + 4);
    // With a system edge of 2 pixels, 3 are lost on each side, so a button 79 wide leaves 73.
    return clientWidth - 2 * (GetSystemMetrics(SM_CXEDGE) + 1);
}

BOOL CALLBACK noteChild(HWND child, LPARAM children) {
    // Returning TRUE keeps the enumeration going. EnumChildWindows also visits children of
    // children, so labels inside a panel are collected too.
    reinterpret_cast<std::vector<HWND>*>(children)->push_back(child);
    return TRUE;
}

// English texts in the face Windows gives English dialogs, where a backslash is a backslash;
// Japanese ones in ＭＳ Ｐゴシック. The about box's lines too, but for the product name's own face.
TEST(Win32DialogForm, EachLanguageInItsDialogFace) {
    NotingSystem system;
    Win32Application application(system);
    const std::pair<Language, std::wstring> cases[] = {
        {Language::English, L"MS Shell Dlg 2"},
        {Language::Japanese, L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"},
    };
    for (const auto& [language, face] : cases) {
        // The checks below compare addresses to recognise the about box, which relies on Layout
        // returning the same object each time for a language.
        for (const DialogLayout* layout : {&MorravixPramSetLayout(language), &TAboutBox::Layout(language)}) {
            Win32DialogForm form(application, *layout, nullptr, nullptr, Win32DialogForm::Role::ModalBox, {});
            ASSERT_NE(form.window(), nullptr);
            std::vector<HWND> children;
            EnumChildWindows(form.window(), &noteChild, reinterpret_cast<LPARAM>(&children));
            int withText = 0, inFace = 0;
            for (HWND child : children) {
                const auto handle = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
                if (!handle) continue; // a scroll bar draws no text
                ++withText;
                LOGFONTW font{};
                GetObjectW(handle, sizeof(font), &font);
                if (std::wstring(font.lfFaceName) == face) ++inFace;
            }
            // Every control that draws text but the about box's product name.
            EXPECT_EQ(inFace, withText - (layout == &TAboutBox::Layout(language) ? 1 : 0))
                << layout->name << " in " << utf8FromWide(face);
            // Without a lower bound the comparison above would also pass if no control had been
            // counted, as 0 equals 0.
            EXPECT_GE(inFace, 6) << layout->name;
        }
    }
}

// Every caption of both layouts, in both languages, within the room its control gives it.
TEST(Win32DialogForm, EveryCaptionFitsItsControlInBothLanguages) {
    NotingSystem system;
    Win32Application application(system);
    for (const Language language : {Language::Japanese, Language::English}) {
        for (const DialogLayout* layout : {&MorravixPramSetLayout(language), &TAboutBox::Layout(language)}) {
            Win32DialogForm form(application, *layout, nullptr, nullptr, Win32DialogForm::Role::ModalBox, {});
            ASSERT_NE(form.window(), nullptr);
            std::vector<HWND> children;
            EnumChildWindows(form.window(), &noteChild, reinterpret_cast<LPARAM>(&children));
            // Counts the captions actually measured, so a control that lost its text or was
            // skipped fails the total below instead of passing unseen.
            int measured = 0;
            for (HWND child : children) {
                wchar_t caption[128];
                const int length = GetWindowTextW(child, caption, 128);
                if (length == 0) continue;
                wchar_t kind[32];
                GetClassNameW(child, kind, 32);
                // An edit box holds text for the user to change and can scroll it, so its width is
                // no limit.
                if (std::wstring(kind) == L"Edit") continue;
                ++measured;
                RECT client{};
                GetClientRect(child, &client);
                HDC dc = GetDC(child);
                // A fresh device context carries the system's default font, so the control's own
                // must be selected or the width would be that of another face.
                HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
                SIZE extent{};
                GetTextExtentPoint32W(dc, caption, length, &extent);
                // The old font goes back before the context is released, so the control's font is
                // not left selected in it.
                SelectObject(dc, old);
                ReleaseDC(child, dc);
                EXPECT_LE(extent.cx, captionRoom(child, client.right))
                    << layout->name << " \"" << utf8FromWide(std::wstring(caption, length)) << "\"";
            }
            EXPECT_EQ(measured, layout == &TAboutBox::Layout(language) ? 6 : 18) << layout->name;
        }
    }
}

struct CaptionSearch {
    // The caption is what to look for and found is the answer. Both travel through the callback's
    // one argument, so the struct and the string must outlive the enumeration.
    const std::wstring* caption;
    HWND found;
};

// An EnumChildWindows callback (stdcall on 32-bit Windows): the child with that caption.
BOOL CALLBACK findCaption(HWND child, LPARAM data) {
    auto* wanted = reinterpret_cast<CaptionSearch*>(data);
    wchar_t text[128];
    GetWindowTextW(child, text, 128);
    // Compares the characters, not the pointers. The first match stops the enumeration; without
    // one, found stays null as the caller set it.
    if (*wanted->caption != text) return TRUE;
    wanted->found = child;
    return FALSE;
}

// Each line of the about box under the font Windows gives it: the text's box fits its label,
// so no descender is cut off.
TEST(Win32DialogForm, AboutBoxTextFitsItsLabels) {
    NotingSystem system;
    Win32Application application(system);
    NotedDialog events;
    application.createDialogForm(TAboutBox::Layout(), events, 0);
    HWND box = dialogWindow();
    ASSERT_NE(box, nullptr);
    int labels = 0;
    for (const ControlSpec& control : TAboutBox::Layout().controls) {
        if (control.kind != ControlKind::Label) continue;
        ++labels;
        const std::wstring caption = wideFromUtf8(control.caption);
        // The window is looked up by its text because the layout's names are not at hand here, so
        // each label needs a caption of its own.
        CaptionSearch search{&caption, nullptr};
        EnumChildWindows(box, &findCaption, reinterpret_cast<LPARAM>(&search));
        ASSERT_NE(search.found, nullptr) << control.name;
        RECT client{};
        GetClientRect(search.found, &client);
        HDC dc = GetDC(search.found);
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(search.found, WM_GETFONT, 0, 0)));
        RECT text{0, 0, client.right, 0};
        // DT_CALCRECT draws nothing and sets the bottom of the rectangle to the height of the
        // line. DT_NOPREFIX keeps an ampersand as a character and not as an underline mark.
        DrawTextW(dc, caption.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(search.found, dc);
        EXPECT_LE(text.bottom, client.bottom) << control.name;
    }
    // Guards against a loop that finds no labels and so checks nothing.
    EXPECT_EQ(labels, 5);
}

} // namespace
} // namespace morravix::win32
