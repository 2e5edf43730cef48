// The two real dialogs at the display's dpi: every rectangle and font scaled by dpi / 96,
// no caption wider than its control, and a move to a monitor of another dpi. e2e_wine.py runs
// it ("dpi") once per LogPixels value and names the value in MORRAVIX_EXPECTED_DPI.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "AboutDlg/TAboutBox.h"
#include "MvSet/TMorravixPramSet.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Text.h"

namespace morravix::win32 {
namespace {

UINT expectedDpi() {
    const char* text = std::getenv("MORRAVIX_EXPECTED_DPI");
    return text ? static_cast<UINT>(std::strtoul(text, nullptr, 10)) : 96;
}

int scaledBy(UINT dpi, int pixels) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

std::wstring classOf(HWND window) {
    wchar_t name[64];
    return std::wstring(name, static_cast<std::size_t>(GetClassNameW(window, name, 64)));
}

std::wstring textOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The window's rectangle in the dialog's client area.
RECT rectIn(HWND dialog, HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

BOOL CALLBACK noteChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

// Every control below the dialog, panels' children included, in creation order.
std::vector<HWND> controlsOf(HWND dialog) {
    std::vector<HWND> found;
    EnumChildWindows(dialog, &noteChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

struct Extent {
    SIZE text{};          // of the caption in the control's own font
    TEXTMETRICW metrics{};
    int inkBottom = 0;    // below the lowest row the caption's glyphs touch, drawn at the top
};

Extent measure(HWND control) {
    Extent extent;
    HDC screen = GetDC(control);
    HDC context = CreateCompatibleDC(screen);
    HGDIOBJ previousFont = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    const std::wstring text = textOf(control);
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &extent.text);
    GetTextMetricsW(context, &extent.metrics);

    // Ink, not the line's box: a kanji leaves the descent empty, a "y" does not.
    const int width = extent.text.cx + extent.metrics.tmMaxCharWidth;
    const int height = extent.metrics.tmHeight * 2;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP surface = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previousBitmap = SelectObject(context, surface);
    const RECT all{0, 0, width, height};
    FillRect(context, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(context, RGB(0, 0, 0));
    SetBkMode(context, TRANSPARENT);
    TextOutW(context, 0, 0, text.c_str(), static_cast<int>(text.size()));
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((pixels[y * width + x] & 0xFFFFFFu) != 0xFFFFFFu) extent.inkBottom = y + 1;
        }
    }
    SelectObject(context, previousBitmap);
    DeleteObject(surface);
    SelectObject(context, previousFont);
    DeleteDC(context);
    ReleaseDC(control, screen);
    return extent;
}

// The width a control leaves its caption, as the standard controls draw it: a check box
// or radio button its box and a gap first, a push button its edges, a group box an
// indent at each side of its title, a label all of it.
int roomForCaption(HWND control, const Extent& extent) {
    RECT client{};
    GetClientRect(control, &client);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (classOf(control) != L"Button") return client.right;
    switch (style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
    case BS_AUTORADIOBUTTON:
        return client.right - extent.metrics.tmHeight - extent.metrics.tmAveCharWidth / 2;
    case BS_GROUPBOX: return client.right - 2 * extent.metrics.tmAveCharWidth;
    default: return client.right - 2 * GetSystemMetrics(SM_CXEDGE);
    }
}

// A client area of width x height at 96 dpi, scaled to `dpi`, give or take the rounding.
void expectClientScaled(HWND window, int width, int height, UINT dpi) {
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_NEAR(client.right, width * static_cast<double>(dpi) / 96, 2) << "at " << dpi << " dpi";
    EXPECT_NEAR(client.bottom, height * static_cast<double>(dpi) / 96, 2) << "at " << dpi << " dpi";
}

class NoBoxes : public Win32System {
public:
    void showErrorBox(const std::string&, const std::string&) override {}
};

struct Made {
    NoBoxes system;
    Win32Application application{system};
    TMorravixPramSet settings{application, "C:\\nowhere\\morravix.ini"};
};

void expectEveryCaptionFits(HWND dialog, const char* which) {
    int measured = 0;
    for (HWND control : controlsOf(dialog)) {
        if (textOf(control).empty() || classOf(control) == L"Edit") continue;
        const Extent extent = measure(control);
        RECT client{};
        GetClientRect(control, &client);
        ++measured;
        EXPECT_LE(extent.text.cx, roomForCaption(control, extent))
            << which << ": \"" << utf8FromWide(textOf(control)) << "\" is " << extent.text.cx << " px wide in a "
            << client.right << " px control";
        // A label draws from its top; the other controls centre their caption.
        const bool label = classOf(control) == L"Static";
        EXPECT_LE(label ? extent.inkBottom : extent.text.cy, client.bottom)
            << which << ": \"" << utf8FromWide(textOf(control)) << "\" reaches " << extent.inkBottom
            << " px down (line " << extent.text.cy << " px) in a " << client.bottom << " px control";
    }
    EXPECT_GT(measured, 5) << which;
}

TEST(Win32DialogDpi, TheSettingsDialogScalesEveryRectangleAndFont) {
    Made made;
    auto& form = static_cast<Win32DialogForm&>(
        made.application.createDialogForm(MorravixPramSetLayout(), made.settings, 0));
    const UINT dpi = expectedDpi();
    ASSERT_EQ(form.dpi(), dpi);
    HWND dialog = form.window();
    expectClientScaled(dialog, 350, 284, dpi);

    // Each control of the table at its place and size times the factor.
    const DialogLayout& layout = MorravixPramSetLayout();
    int checked = 0;
    for (HWND control : controlsOf(dialog)) {
        const std::string caption = utf8FromWide(textOf(control));
        for (const ControlSpec& entry : layout.controls) {
            if (caption.empty() || entry.caption != caption || entry.kind == ControlKind::RadioGroup) continue;
            const ControlSpec* parent = entry.parent.empty() ? nullptr : findControl(layout, entry.parent);
            const int left = entry.left + (parent ? parent->left : 0);
            const int top = entry.top + (parent ? parent->top : 0);
            const RECT rect = rectIn(dialog, control);
            EXPECT_EQ(rect.left, scaledBy(dpi, left)) << caption;
            EXPECT_EQ(rect.top, scaledBy(dpi, top)) << caption;
            EXPECT_EQ(rect.right, scaledBy(dpi, left + entry.width)) << caption;
            EXPECT_EQ(rect.bottom, scaledBy(dpi, top + entry.height)) << caption;
            LOGFONTW font{};
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
            EXPECT_EQ(font.lfHeight, -scaledBy(dpi, layout.font.pixelHeight)) << caption;
            ++checked;
        }
    }
    EXPECT_GE(checked, 15);
    expectEveryCaptionFits(dialog, "settings");
}

TEST(Win32DialogDpi, TheAboutBoxScalesAndShowsItsTitleWhole) {
    Made made;
    Win32DialogForm box(made.application, TAboutBox::Layout(), nullptr, nullptr, Win32DialogForm::Role::ModalBox,
                        {});
    const UINT dpi = expectedDpi();
    ASSERT_EQ(box.dpi(), dpi);
    expectClientScaled(box.window(), 294, 229, dpi);
    expectEveryCaptionFits(box.window(), "about box");
}

TEST(Win32DialogDpi, AMoveToAMonitorOfAnotherDpiLaysTheDialogOutAgain) {
    Made made;
    auto& form = static_cast<Win32DialogForm&>(
        made.application.createDialogForm(MorravixPramSetLayout(), made.settings, 0));
    HWND dialog = form.window();
    const UINT next = form.dpi() * 2;
    // The frame the system suggests: the client area doubled, at a place of its choosing.
    RECT suggested{300, 200, 0, 0};
    RECT frame{0, 0, scaledBy(next, 350), scaledBy(next, 284)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
    suggested.right = suggested.left + frame.right - frame.left;
    suggested.bottom = suggested.top + frame.bottom - frame.top;
    SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));

    EXPECT_EQ(form.dpi(), next);
    RECT placed{};
    GetWindowRect(dialog, &placed);
    EXPECT_EQ(placed.left, 300);
    EXPECT_EQ(placed.top, 200);
    expectClientScaled(dialog, 350, 284, next);
    HWND ok = nullptr;
    for (HWND control : controlsOf(dialog)) {
        if (textOf(control) == L"OK") ok = control;
    }
    ASSERT_NE(ok, nullptr);
    const RECT rect = rectIn(dialog, ok);
    EXPECT_EQ(rect.left, scaledBy(next, 24));
    EXPECT_EQ(rect.top, scaledBy(next, 240));
    EXPECT_EQ(rect.right - rect.left, scaledBy(next, 103) - scaledBy(next, 24));
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(ok, WM_GETFONT, 0, 0)), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -scaledBy(next, 12));
}

} // namespace
} // namespace morravix::win32
