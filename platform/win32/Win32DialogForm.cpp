/*
 * Builds a dialog window out of a DialogLayout table and keeps it the right size for the dpi of
 * its monitor. The constructor picks a dpi, makes the frame, then creates the controls without a
 * size and places them; a later dpi change runs only the placing again. Coordinates stay in 96 dpi
 * design pixels until scaled() turns them into real ones. Window messages come in through
 * windowProcedure, which finds the form in the window's user data, and go on to onMessage. A
 * control's index in controls_ gives its id, so creation order ties the table to clicks and to the
 * default button.
 */
#include "platform/win32/Win32DialogForm.h"

#include <commctrl.h>

#include <algorithm>
#include <tuple>

#include "platform/win32/Win32EntryPoint.h"
#include "platform/win32/Win32Text.h"

namespace morravix::win32 {

namespace {

constexpr int kFirstId = 100;         // clear of IDOK and IDCANCEL, which Enter and Escape send
constexpr int kFirstChoiceId = 1000;  // radio buttons, after every control of a table
constexpr const wchar_t* kClassName = L"MorravixDialog";
constexpr DWORD kFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
constexpr DWORD kFrameExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The dpi the layouts are drawn for.
constexpr UINT kDesignDpi = 96;

HMODULE user32() { return GetModuleHandleW(L"user32.dll"); }

// GetDpiForSystem and GetDpiForWindow came with Windows 10 1607; before it every window has
// the screen's dpi.
UINT systemDpi() {
    // Looked up at run time: a direct import would keep the program from loading on a Windows
    // without the function.
    if (const auto get = entryPoint<UINT(WINAPI*)()>(user32(), "GetDpiForSystem")) {
        if (const UINT dpi = get()) return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT windowDpi(HWND window) {
    if (const auto get = entryPoint<UINT(WINAPI*)(HWND)>(user32(), "GetDpiForWindow")) {
        // A dpi of 0 means the window is not valid; the system's dpi then stands in.
        if (const UINT dpi = get(window)) return dpi;
    }
    return systemDpi();
}

// The frame around a client area, with the caption and borders of that dpi.
SIZE frameSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi) {
    // The call moves the edges outwards, so left and top turn negative and only the differences
    // give the size. With 3 pixel borders and a 22 pixel caption, a 300 by 200 client becomes {-3,
    // -25, 303, 203}, a frame of 306 by 228.
    RECT outer{0, 0, clientWidth, clientHeight};
    using Adjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    if (const auto adjust = entryPoint<Adjust>(user32(), "AdjustWindowRectExForDpi")) {
        adjust(&outer, style, FALSE, exStyle, dpi);
    } else {
        AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    }
    return {outer.right - outer.left, outer.bottom - outer.top};
}

// Called once for each match, so a single call proves that the family exists; returning 0 ends the
// enumeration there.
int CALLBACK noteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// A face the system maps onto an installed one, as "MS Shell Dlg 2" onto Tahoma.
bool systemSubstitutes(const std::wstring& family) {
    // With no buffer to fill, this asks only whether a string value of that name exists.
    return RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
                        family.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool fontInstalled(const std::wstring& family) {
    // lfFaceName holds LF_FACESIZE characters with its terminator, so a longer name would overrun
    // the copy below; the zeroed LOGFONTW supplies the terminator.
    if (family.empty() || family.size() >= LF_FACESIZE) return false;
    if (systemSubstitutes(family)) return true;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    std::copy(family.begin(), family.end(), query.lfFaceName);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, &noteFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// The face of the system's message boxes, or that of the stock GUI font when the metrics cannot be
// read.
std::wstring systemDialogFamily() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return metrics.lfMessageFont.lfFaceName;
    }
    LOGFONTW fallback{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(fallback), &fallback);
    return fallback.lfFaceName;
}

void registerDialogClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A class brush may be a system colour index plus one, which keeps index 0 apart from "no
    // brush".
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass); // a second registration fails harmlessly
}

} // namespace

// The result of CreateWindowExW is not used: window_ is set by windowProcedure while that call
// still runs. If creation fails, window_ stays null and controls_ empty, so show() does nothing
// and the getters return their defaults.
Win32DialogForm::Win32DialogForm(Application& application, const DialogLayout& layout, DialogEvents* events,
                                 HWND owner, Role role, std::function<void()> onClose)
    : application_(application), layout_(layout), events_(events), onClose_(std::move(onClose)) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    registerDialogClass(instance, &Win32DialogForm::windowProcedure);
    // Set for a hosted dialog alone, which makes ownerTakesInput do nothing for the other roles;
    // runModalBox disables and enables the owner of a modal box itself.
    if (role == Role::HostedMainWindow) hostOwner_ = owner;

    // An owned window gets no taskbar button by default; WS_EX_APPWINDOW gives the main window
    // one.
    const DWORD exStyle = kFrameExStyle | (role == Role::MainWindow ? WS_EX_APPWINDOW : 0);
    // First the dpi of where the dialog is going: its host's monitor, else the system's.
    dpi_ = hostOwner_ ? windowDpi(hostOwner_) : systemDpi();
    // Reads dpi_ at each call, so the same lambda gives the corrected frame once dpi_ has changed.
    const auto framed = [&] {
        return frameSize(scaled(layout.clientWidth), scaled(layout.clientHeight), kFrameStyle, exStyle, dpi_);
    };
    SIZE frame = framed();
    // Over the host, centred; at a given position (that of the frame); else centred on the screen.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (hostOwner_) GetWindowRect(hostOwner_, &area);
    // One missing coordinate is enough to centre both. Left plus right is twice the middle: in a
    // host from 200 to 1000, a frame 400 wide starts at (200 + 1000 - 400) / 2 = 400, with 200
    // free on each side.
    const bool centred = hostOwner_ || !layout.left || !layout.top;
    const int left = centred ? (area.left + area.right - frame.cx) / 2 : scaled(*layout.left);
    const int top = centred ? (area.top + area.bottom - frame.cy) / 2 : scaled(*layout.top);
    CreateWindowExW(exStyle, kClassName, wideFromUtf8(layout.caption).c_str(), kFrameStyle, left, top, frame.cx,
                    frame.cy, owner, nullptr, instance, this);
    if (!window_) return;
    showProgramIcon();
    // The monitor it landed on may have another dpi: the frame keeps its centre.
    if (const UINT actual = windowDpi(window_); actual != dpi_) {
        dpi_ = actual;
        const SIZE before = frame;
        frame = framed();
        // Half the growth goes to each side: from 400 to 600 wide, the left edge moves by (400 -
        // 600) / 2 = -100.
        SetWindowPos(window_, nullptr, left + (before.cx - frame.cx) / 2, top + (before.cy - frame.cy) / 2, frame.cx,
                     frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    createControls();
    placeControls();
}

// The program's icon (resource 1), big for the task switcher and small for the caption and
// the taskbar; a program without one keeps the system's.
void Win32DialogForm::showProgramIcon() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const auto& [which, width, height] : {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON},
                                               std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
        // LR_SHARED leaves the icon with the system, so nothing here may destroy it.
        if (HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(width),
                                     GetSystemMetrics(height), LR_SHARED)) {
            SendMessageW(window_, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
        }
    }
}

// The windows go before the fonts, since the controls use the fonts until they are destroyed.
Win32DialogForm::~Win32DialogForm() {
    destroy();
    for (auto& [key, font] : fonts_) DeleteObject(font);
}

// May be called again: DestroyWindow sends WM_NCDESTROY before it returns, and that clears
// window_. onClose_ does not run from here.
void Win32DialogForm::destroy() {
    ownerTakesInput(true);
    if (window_) DestroyWindow(window_);
}

void Win32DialogForm::ownerTakesInput(bool takes) {
    // The host can vanish while the dialog is up, hence the IsWindow test.
    if (hostOwner_ && IsWindow(hostOwner_)) EnableWindow(hostOwner_, takes ? TRUE : FALSE);
}

int Win32DialogForm::scaled(int designPixels) const {
    // MulDiv rounds to the nearest pixel: 7 at 120 dpi is 8.75 and becomes 9.
    return MulDiv(designPixels, static_cast<int>(dpi_), static_cast<int>(kDesignDpi));
}

void Win32DialogForm::show() {
    if (!window_) return;
    // Modal to the host: it takes no input until the dialog closes.
    ownerTakesInput(false);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    // With no control to start from, this finds the first one that is a tab stop.
    if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) SetFocus(first);
    UpdateWindow(window_);
}

// Returns a font that fonts_ owns; callers must not delete it. The key is built after the fallback
// family and the scaling are settled, so two missing families share one font: a bold 12 pixel
// Tahoma at 144 dpi has the key "Tahoma|18b".
HFONT Win32DialogForm::fontFor(const FontSpec& wanted) {
    std::wstring family = wideFromUtf8(wanted.family);
    if (!fontInstalled(family)) family = systemDialogFamily();
    const int height = scaled(wanted.pixelHeight);
    const std::wstring key = family + L"|" + std::to_wstring(height) + (wanted.bold ? L"b" : L"") +
                             (wanted.italic ? L"i" : L"");
    if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    // A negative height asks for the height of the characters, a positive one for that of the
    // whole cell.
    HFONT font = CreateFontW(-height, 0, 0, 0, wanted.bold ? FW_BOLD : FW_NORMAL,
                             wanted.italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, family.c_str());
    fonts_.emplace(key, font);
    return font;
}

// Goes in table order: a parent must stand before its children, because createControl looks for it
// among the controls already made.
void Win32DialogForm::createControls() {
    controls_.reserve(layout_.controls.size());
    for (const auto& entry : layout_.controls) createControl(entry);
}

// Made with no size: placeControls gives each its rectangle and font.
void Win32DialogForm::createControl(const ControlSpec& entry) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    Control control;
    // Points into layout_, whose controls must therefore not move or change while the window
    // lives.
    control.entry = &entry;
    control.container = window_;
    // Group boxes hold their controls only in the layout: the controls stay the dialog's
    // own children, so their notifications reach it. A panel is a real parent.
    POINT parentOrigin{0, 0};
    // A parent's origin is already counted from the dialog's client area, so nesting adds up: a
    // box at (10, 20) with a child at (8, 16) puts the child at (18, 36). That holds inside a
    // panel too; placeWindow converts later. An unknown parent name leaves the control directly on
    // the dialog.
    if (!entry.parent.empty()) {
        for (const auto& parent : controls_) {
            if (parent.entry->name != entry.parent) continue;
            parentOrigin = parent.origin;
            control.container = parent.entry->kind == ControlKind::Panel ? parent.window : parent.container;
        }
    }
    control.origin = {parentOrigin.x + entry.left, parentOrigin.y + entry.top};

    // onButton and DM_GETDEFID rely on this sum to get from id to index and back, so exactly one
    // entry is added to controls_ per call.
    const int id = kFirstId + static_cast<int>(controls_.size());
    // WS_GROUP on each control keeps the arrow keys from wandering into the next one, and ends the
    // run of radio buttons before it.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_GROUP;
    DWORD exStyle = 0;
    const wchar_t* windowClass = L"STATIC";
    switch (entry.kind) {
    case ControlKind::GroupBox:
    case ControlKind::RadioGroup:
        windowClass = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
    case ControlKind::Label:
        // SS_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
        style |= (entry.align == TextAlign::Center ? SS_CENTER : SS_LEFT) | SS_NOPREFIX;
        break;
    case ControlKind::ScrollBar:
        windowClass = L"SCROLLBAR";
        style |= WS_TABSTOP | (entry.width >= entry.height ? SBS_HORZ : SBS_VERT);
        break;
    case ControlKind::CheckBox:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
    case ControlKind::Button:
        windowClass = L"BUTTON";
        // The style gives only the look of a default button; Enter finds it through DM_GETDEFID.
        style |= WS_TABSTOP | (entry.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
    case ControlKind::Edit:
        windowClass = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
    case ControlKind::Panel:
        style |= WS_CLIPCHILDREN | SS_CENTER;
        if (entry.loweredBevel) exStyle |= WS_EX_STATICEDGE;
        break;
    }
    const std::wstring caption = entry.kind == ControlKind::ScrollBar ? std::wstring() : wideFromUtf8(entry.caption);
    control.window = CreateWindowExW(exStyle, windowClass, caption.c_str(), style, 0, 0, 0, 0, control.container,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);

    if (entry.kind == ControlKind::ScrollBar) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
        info.nMin = entry.minimum;
        info.nMax = entry.maximum;
        // A page larger than 1 would stop the thumb short of nMax; with 0 the whole range can be
        // reached.
        info.nPage = 0;
        info.nPos = clampScrollPosition(entry, entry.position);
        SetScrollInfo(control.window, SB_CTL, &info, TRUE);
    }
    if (entry.kind == ControlKind::RadioGroup) {
        for (std::size_t index = 0; index < entry.items.size(); ++index) {
            DWORD choiceStyle = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
            // Only the first choice opens a group, so the automatic radio buttons clear each other
            // within this list and no further.
            if (index == 0) choiceStyle |= WS_GROUP | WS_TABSTOP;
            // controls_ does not hold this group yet, so its size is the group's own index. Each
            // group has 16 ids: the third choice of the control at index 3 gets 1000 + 3 * 16 + 2
            // = 1050.
            const int choiceId = kFirstChoiceId + static_cast<int>(controls_.size()) * 16 + static_cast<int>(index);
            const std::wstring item = wideFromUtf8(entry.items[index]);
            control.choices.push_back(CreateWindowExW(0, L"BUTTON", item.c_str(), choiceStyle, 0, 0, 0, 0, window_,
                                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(choiceId)),
                                                      instance, nullptr));
        }
        // Stored first, because setRadioIndex looks the group up by name in controls_.
        controls_.push_back(control);
        setRadioIndex(entry.name, entry.position);
        return;
    }
    controls_.push_back(control);
}

// Takes a rectangle in design pixels from the dialog's client corner. At 120 dpi, neighbours at 0
// to 5 and 5 to 10 become 0 to 6 and 6 to 13: the widths differ, yet the shared edge stays shared.
void Win32DialogForm::placeWindow(HWND window, HWND container, RECT designRect) {
    // Each edge is scaled on its own, so neighbours that touch at 96 dpi still touch.
    RECT rect{scaled(designRect.left), scaled(designRect.top), scaled(designRect.right), scaled(designRect.bottom)};
    // The two points are the corners of the rectangle. A panel must already be in its place here,
    // which table order ensures.
    MapWindowPoints(window_, container, reinterpret_cast<POINT*>(&rect), 2);
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32DialogForm::placeControls() {
    // The fonts of the old dpi go once no control uses them any more.
    std::map<std::wstring, HFONT> previousFonts;
    // Empties the cache, so each font below is made anew for the current dpi_. On the first call
    // there is nothing old to delete.
    previousFonts.swap(fonts_);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(layout_.font)), FALSE);
    for (const Control& control : controls_) {
        const ControlSpec& entry = *control.entry;
        const LONG left = control.origin.x, top = control.origin.y;
        placeWindow(control.window, control.container, {left, top, left + entry.width, top + entry.height});
        const WPARAM font = reinterpret_cast<WPARAM>(fontFor(entry.font.value_or(layout_.font)));
        SendMessageW(control.window, WM_SETFONT, font, TRUE);
        if (control.choices.empty()) continue;
        const std::vector<Rect> cells = radioChoiceCells(entry);
        for (std::size_t index = 0; index < cells.size(); ++index) {
            const Rect& cell = cells[index];
            HWND choice = control.choices[index];
            // The cells count from the group box's corner, so its origin is added; the choices are
            // children of the dialog, not of the box.
            placeWindow(choice, window_, {left + cell.left, top + cell.top, left + cell.right, top + cell.bottom});
            SendMessageW(choice, WM_SETFONT, font, TRUE);
        }
    }
    for (auto& [key, font] : previousFonts) DeleteObject(font);
}

// Both name and kind must match, so a name used with the wrong kind gives null, and the callers
// then return a default or do nothing. The pointer holds only until controls_ grows.
const Win32DialogForm::Control* Win32DialogForm::find(std::string_view name, ControlKind kind) const {
    for (const auto& control : controls_) {
        if (control.entry->name == name && control.entry->kind == kind) return &control;
    }
    return nullptr;
}

std::int32_t Win32DialogForm::scrollPosition(std::string_view name) const {
    const Control* control = find(name, ControlKind::ScrollBar);
    if (!control) return 0;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    GetScrollInfo(control->window, SB_CTL, &info);
    return info.nPos;
}

void Win32DialogForm::setScrollPosition(std::string_view name, std::int32_t position) {
    const Control* control = find(name, ControlKind::ScrollBar);
    if (!control) return;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    // The position is clamped to the control's range, so callers such as onScroll may pass one
    // step too many.
    info.nPos = clampScrollPosition(*control->entry, position);
    SetScrollInfo(control->window, SB_CTL, &info, TRUE);
}

bool Win32DialogForm::checked(std::string_view name) const {
    const Control* control = find(name, ControlKind::CheckBox);
    return control && SendMessageW(control->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32DialogForm::setChecked(std::string_view name, bool value) {
    if (const Control* control = find(name, ControlKind::CheckBox)) {
        SendMessageW(control->window, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// Gives -1 both for an unknown group and for one with no choice set.
std::int32_t Win32DialogForm::radioIndex(std::string_view name) const {
    const Control* control = find(name, ControlKind::RadioGroup);
    if (!control) return -1;
    for (std::size_t index = 0; index < control->choices.size(); ++index) {
        if (SendMessageW(control->choices[index], BM_GETCHECK, 0, 0) == BST_CHECKED) {
            return static_cast<std::int32_t>(index);
        }
    }
    return -1;
}

void Win32DialogForm::setRadioIndex(std::string_view name, std::int32_t index) {
    const Control* control = find(name, ControlKind::RadioGroup);
    if (!control) return;
    const std::int32_t chosen = clampRadioIndex(*control->entry, index);
    // BM_SETCHECK does not clear the other buttons of a group, so each is set or cleared
    // explicitly.
    for (std::size_t choice = 0; choice < control->choices.size(); ++choice) {
        const bool on = static_cast<std::int32_t>(choice) == chosen;
        SendMessageW(control->choices[choice], BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

std::string Win32DialogForm::text(std::string_view name) const {
    const Control* control = find(name, ControlKind::Edit);
    if (!control) return {};
    // The extra character is room for the terminator, which GetWindowTextW writes but does not
    // count; the resize then cuts it off.
    std::wstring wide(static_cast<std::size_t>(GetWindowTextLengthW(control->window)) + 1, L'\0');
    const int length = GetWindowTextW(control->window, wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(std::max(0, length)));
    return ansiFromWide(wide);
}

void Win32DialogForm::setText(std::string_view name, const std::string& text) {
    if (const Control* control = find(name, ControlKind::Edit)) {
        // Edit text passes in and out in the ANSI code page, unlike captions and placeholders,
        // which are UTF-8.
        SetWindowTextW(control->window, wideFromAnsi(text).c_str());
    }
}

void Win32DialogForm::setPlaceholder(std::string_view name, const std::string& text) {
    // The cue banner of version 6 of the common controls, which the manifest asks for; it
    // stays while the field has the focus.
    if (const Control* control = find(name, ControlKind::Edit)) {
        const std::wstring wide = wideFromUtf8(text);
        SendMessageW(control->window, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
    }
}

void Win32DialogForm::close() {
    if (closed_) return;
    // Set before the callback, so a second close, even from within onClose_, returns at once. The
    // window is not destroyed here: onClose_ decides what happens to it.
    closed_ = true;
    // The host takes input again before we hide, so that it is the window activated next.
    ownerTakesInput(true);
    if (onClose_) onClose_();
}

// A scroll bar control does not move its own thumb; it only reports requests, and the new position
// has to be set. A page counts as one step, like a line, and the end-of-scroll notice falls to the
// default case and changes nothing.
void Win32DialogForm::onScroll(HWND scrollBar, int request) {
    for (const auto& control : controls_) {
        if (control.window != scrollBar || control.entry->kind != ControlKind::ScrollBar) continue;
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        GetScrollInfo(scrollBar, SB_CTL, &info);
        std::int32_t position = info.nPos;
        switch (request) {
        case SB_LINELEFT:
        case SB_PAGELEFT: position -= 1; break;
        case SB_LINERIGHT:
        case SB_PAGERIGHT: position += 1; break;
        case SB_LEFT: position = info.nMin; break;
        case SB_RIGHT: position = info.nMax; break;
        case SB_THUMBTRACK:
        // nTrackPos has the full 32 bits, while the position carried in the message has only 16.
        case SB_THUMBPOSITION: position = info.nTrackPos; break;
        default: return;
        }
        setScrollPosition(control.entry->name, position);
        return;
    }
}

void Win32DialogForm::onButton(int id) {
    const int index = id - kFirstId;
    // Turns away ids that are not table controls: IDCANCEL from Escape gives 2 - 100 = -98, and a
    // radio choice with id 1050 gives 950, past the end of the table.
    if (index < 0 || index >= static_cast<int>(controls_.size())) return;
    const ControlSpec& entry = *controls_[static_cast<std::size_t>(index)].entry;
    if (entry.kind != ControlKind::Button) return;
    // A closing button ends here and raises no ButtonClick.
    if (entry.closesDialog) {
        close();
        return;
    }
    // A modal box is made with null events_, so its other buttons do nothing.
    if (events_) application_.guard([&] { events_->ButtonClick(entry.name); });
}

LRESULT CALLBACK Win32DialogForm::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Win32DialogForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Win32DialogForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE has stored the form.
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    return form->onMessage(message, wParam, lParam);
}

LRESULT Win32DialogForm::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Kept in a local because WM_NCDESTROY clears window_ while DefWindowProcW below still needs
    // the handle.
    HWND window = window_;
    switch (message) {
    case DM_GETDEFID:
        // Enter in IsDialogMessageW presses the layout's default button.
        for (std::size_t index = 0; index < controls_.size(); ++index) {
            if (controls_[index].entry->kind == ControlKind::Button && controls_[index].entry->isDefault) {
                return MAKELRESULT(kFirstId + static_cast<int>(index), DC_HASDEFID);
            }
        }
        return 0;
    case WM_COMMAND:
        // Edit fields send their notices through WM_COMMAND too; the code in the high word keeps
        // them out.
        if (HIWORD(wParam) == BN_CLICKED) onButton(LOWORD(wParam));
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // lParam names the scroll bar control; it is null for a window's own built-in bars.
        if (lParam) onScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return 0;
    case WM_ACTIVATE:
        // Focus goes back to the control that had it, as in a system dialog.
        if (LOWORD(wParam) == WA_INACTIVE) {
            lastFocus_ = GetFocus();
        } else if (lastFocus_ && IsChild(window, lastFocus_)) {
            // IsChild passes over a control that has since gone. Returning here matters:
            // DefWindowProcW would give the focus to the frame itself.
            SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        // Moved to a monitor of another dpi: the system suggests the new frame.
        dpi_ = HIWORD(wParam);
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // Needs the new dpi_ set above, since both the rectangles and the font heights are scaled
        // from it.
        placeControls();
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case WM_CLOSE:
        // Not passed on, because DefWindowProcW would destroy the window.
        close();
        return 0;
    case WM_NCDESTROY:
        // The last message a window gets: both links are cut, so no later call reaches a dead
        // handle or a form that is gone.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        window_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace morravix::win32
