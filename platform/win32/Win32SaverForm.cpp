/*
 * Runs the saver's window and turns its messages into calls on an events object, with a GDI canvas
 * to draw on. create() lets the events object adjust the creation parameters and makes the window
 * hidden; show() then sizes it to the whole virtual screen, or to the parent's client area when it
 * is a child. For drawing, squareTarget() hands out pixel memory, the caller fills it, and one of
 * the two present calls copies it to the window and uses up that target. Closing by request asks
 * closeQuery() first and ends the run through application_.terminate(), while destruction of the
 * window runs FormDestroy and then clears the stored handle.
 */
#include "platform/win32/Win32SaverForm.h"

#include <imm.h>
#include <windowsx.h>

#include "platform/win32/Win32System.h"

namespace morravix::win32 {

namespace {

// The negative height makes the first row in memory the top one, and at 32 bits a row needs no
// padding. For 3 by 2 pixels biHeight is -2, and the first three pixels are the top row.
BITMAPINFO topDownInfo(std::int32_t width, std::int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A Pixel has red in bits 16 to 23, a COLORREF has it in the low byte, so red and blue trade
// places: 0x00FF8000 becomes 0x000080FF. The top byte is dropped.
COLORREF colorRefFromPixel(Pixel pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

void registerSaverClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // A context of its own: the engine draws outside WM_PAINT many times a second.
    windowClass.style = CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = Win32SaverForm::kClassName.data();
    RegisterClassExW(&windowClass); // a second registration fails harmlessly
}

} // namespace

// During WM_PAINT the drawing goes to the context from BeginPaint; otherwise the window's context
// is fetched for this one call. With no window or no context, draw is not called and nothing is
// reported.
template <typename Draw>
void Win32Canvas::withContext(Draw draw) {
    if (paintContext_) {
        draw(paintContext_);
        return;
    }
    if (!window_) return;
    HDC context = GetDC(window_);
    if (!context) return;
    draw(context);
    ReleaseDC(window_, context);
}

void Win32Canvas::fillRect(const Rect& rect, Pixel colour) {
    withContext([&](HDC context) {
        // FillRect leaves out the right and bottom edges, so a rect from 0 to 10 fills pixels 0 to
        // 9.
        const RECT area{rect.left, rect.top, rect.right, rect.bottom};
        HBRUSH brush = CreateSolidBrush(colorRefFromPixel(colour));
        FillRect(context, &area, brush);
        DeleteObject(brush);
    });
}

void Win32Canvas::drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) {
    if (bitmap.empty()) return;
    withContext([&](HDC context) {
        const BITMAPINFO info = topDownInfo(bitmap.width(), bitmap.height());
        StretchDIBits(context, x, y, bitmap.width(), bitmap.height(), 0, 0, bitmap.width(), bitmap.height(),
                      bitmap.pixels().data(), &info, DIB_RGB_COLORS, SRCCOPY);
    });
}

Win32Canvas::~Win32Canvas() {
    for (Square& square : squares_) release(square);
}

// A bitmap cannot be deleted while it is selected into a context, so the previous one goes back
// first. Also takes a half-made square: one with a section but no context, or with neither.
void Win32Canvas::release(Square& square) {
    if (square.context) {
        SelectObject(square.context, square.previous);
        DeleteDC(square.context);
    }
    if (square.section) DeleteObject(square.section);
}

// Gives the bitmap to fill before a present call. A square of the same size is reused with its old
// pixels still in it, so the caller must overwrite whatever it presents. Use the reference only
// until the next call, which may drop or move squares.
Bitmap& Win32Canvas::squareTarget(std::int32_t width, std::int32_t height) {
    current_ = nullptr;
    // GDI may still be reading the section from the last blit: it finishes before we write.
    GdiFlush();
    for (Square& square : squares_) {
        if (square.pixels.width() == width && square.pixels.height() == height) {
            current_ = &square;
            return square.pixels;
        }
    }
    if (width > 0 && height > 0) {
        // The sizes of one run are one or two; older ones go past this bound.
        constexpr std::size_t kMaxSizes = 4;
        // The square made first goes, however recently it was used: with sizes A, B, C and D held,
        // asking for E frees A.
        if (squares_.size() == kMaxSizes) {
            release(squares_.front());
            squares_.erase(squares_.begin());
        }
        const BITMAPINFO info = topDownInfo(width, height);
        void* bits = nullptr;
        Square square;
        square.section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        square.context = square.section ? CreateCompatibleDC(nullptr) : nullptr;
        if (square.context) {
            square.previous = SelectObject(square.context, square.section);
            // A 32-bit top-down section: rows of width pixels, one after another.
            square.pixels = Bitmap::over(static_cast<Pixel*>(bits), width, height);
            current_ = &squares_.emplace_back(std::move(square));
            return current_->pixels;
        }
        // Either the section or its context could not be made; what there is of them is freed, and
        // plain memory serves instead.
        release(square);
    }
    fallback_.resizeForOverwrite(width, height);
    return fallback_;
}

// A null current_ means the last target was the fallback bitmap. As current_ is cleared here, each
// present needs its own squareTarget() before it; a second one in a row would draw fallback_
// instead of the square.
void Win32Canvas::presentSquare(std::int32_t x, std::int32_t y) {
    if (!current_) {
        drawBitmap(x, y, fallback_);
        return;
    }
    const Square& square = *current_;
    current_ = nullptr;
    withContext([&](HDC context) {
        BitBlt(context, x, y, square.pixels.width(), square.pixels.height(), square.context, 0, 0, SRCCOPY);
    });
}

// The parts are in the square's own coordinates, and x and y place the square in the window.
// Pixels outside the parts stay as they are on the window.
void Win32Canvas::presentSquareParts(std::int32_t x, std::int32_t y, const std::vector<Rect>& parts) {
    if (!current_) {
        // No section: each part as a bitmap of its own.
        for (const Rect& part : parts) {
            Bitmap piece(part.width(), part.height());
            piece.blockTransfer(0, 0, part.width(), part.height(), fallback_, part.left, part.top, RasterOp::SrcCopy);
            drawBitmap(x + part.left, y + part.top, piece);
        }
        return;
    }
    const Square& square = *current_;
    current_ = nullptr;
    // One blit of the square, clipped to the parts (in device units, as SelectClipRgn wants).
    clip_.resize(sizeof(RGNDATAHEADER) + parts.size() * sizeof(RECT));
    // The header is followed directly by the packed rectangles: 32 bytes and 16 for each, so three
    // parts take 80. The buffer is a member and keeps its storage between calls.
    auto* region = reinterpret_cast<RGNDATA*>(clip_.data());
    region->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(parts.size()),
                   static_cast<DWORD>(parts.size() * sizeof(RECT)), {x, y, x + square.pixels.width(), y + square.pixels.height()}};
    auto* rects = reinterpret_cast<RECT*>(region->Buffer);
    // With the square at 100, 50, a part of 10, 20, 30, 40 becomes 110, 70, 130, 90.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        rects[i] = {x + parts[i].left, y + parts[i].top, x + parts[i].right, y + parts[i].bottom};
    }
    HRGN clip = ExtCreateRegion(nullptr, static_cast<DWORD>(clip_.size()), region);
    withContext([&](HDC context) {
        if (clip == nullptr) {
            // No region to be had: a blit per part.
            for (const Rect& part : parts) {
                BitBlt(context, x + part.left, y + part.top, part.width(), part.height(), square.context, part.left,
                       part.top, SRCCOPY);
            }
            return;
        }
        SelectClipRgn(context, clip);
        BitBlt(context, x, y, square.pixels.width(), square.pixels.height(), square.context, 0, 0, SRCCOPY);
        // The window class has its own context, which keeps its state after ReleaseDC; a clip left
        // in it would cut off later drawing.
        SelectClipRgn(context, nullptr);
    });
    if (clip) DeleteObject(clip);
}

Win32SaverForm::Win32SaverForm(Application& application, SaverFormEvents& events)
    : application_(application), events_(&events) {}

// Destroying the window sends WM_DESTROY, which calls the events object and the application, so
// both must outlive the form.
Win32SaverForm::~Win32SaverForm() { destroy(); }

void Win32SaverForm::create(HWND applicationWindow) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    registerSaverClass(instance, &Win32SaverForm::windowProcedure);

    CreationParams params;
    params.style = kWsPopup | WS_CLIPCHILDREN;
    params.width = Application::kSaverDesignSize.width; // no border: the window is its client area
    params.height = Application::kSaverDesignSize.height;
    params.parent = reinterpret_cast<UINT_PTR>(applicationWindow);
    // Style, size, position and parent are read after this call, so the handler decides here
    // whether the window is a pop-up or a child.
    events_->SetCreationParams(params);

    // Width and height are meant for the client area; this adds whatever border the chosen style
    // has.
    RECT outer{0, 0, params.width, params.height};
    AdjustWindowRectEx(&outer, params.style, FALSE, params.exStyle);
    // WS_VISIBLE is masked out so that nothing shows before FormCreate has run. The returned
    // handle is not needed: WM_NCCREATE stores it in window_ during this call, and a failure
    // leaves window_ null.
    CreateWindowExW(params.exStyle, kClassName.data(), L"", params.style & ~static_cast<DWORD>(WS_VISIBLE), params.x,
                    params.y, outer.right - outer.left, outer.bottom - outer.top,
                    reinterpret_cast<HWND>(static_cast<UINT_PTR>(params.parent)), nullptr, instance, this);
    if (!window_) return;
    if (!isChild()) {
        SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Without an input context no input method composes text from the keys pressed in this window.
    ImmAssociateContext(window_, nullptr);
    application_.guard([&] { events_->FormCreate(*this); });
}

// A pop-up gets its maximized size from WM_GETMINMAXINFO; a child is fitted to its parent
// explicitly. UpdateWindow then paints at once instead of waiting for the message loop.
void Win32SaverForm::show() {
    if (!window_) return;
    ShowWindow(window_, SW_SHOWMAXIMIZED);
    if (isChild()) {
        RECT area{};
        GetClientRect(GetParent(window_), &area);
        MoveWindow(window_, 0, 0, area.right, area.bottom, TRUE);
    }
    UpdateWindow(window_);
}

// WM_NCDESTROY clears window_ before DestroyWindow returns, so a second call does nothing.
void Win32SaverForm::destroy() {
    if (window_) DestroyWindow(window_);
}

NativeHandle Win32SaverForm::handle() const { return reinterpret_cast<UINT_PTR>(window_); }

// A client area starts at 0, 0, so right and bottom are its size. Without a window the answer is 0
// by 0.
Size Win32SaverForm::clientSize() const {
    RECT area{};
    if (window_) GetClientRect(window_, &area);
    return {area.right, area.bottom};
}

void Win32SaverForm::setBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    if (window_) MoveWindow(window_, left, top, width, height, TRUE);
}

bool Win32SaverForm::closeQuery() {
    return events_ != nullptr && application_.closeGranted(*events_);
}

// closeAsked_ is set before the query, so the key handling knows of the request even when it is
// refused. The window is only hidden here, not destroyed.
void Win32SaverForm::close() {
    closeAsked_ = true;
    if (!closeQuery()) return;
    ShowWindow(window_, SW_HIDE);
    application_.terminate();
}

// A child's rectangle is in its parent's client coordinates, a pop-up's in screen coordinates,
// where left and top may be negative. With a 1920 wide monitor on each side of x = 0, left is
// -1920 and the width 3840.
RECT Win32SaverForm::maximizedRect() const {
    if (isChild()) {
        RECT area{};
        GetClientRect(GetParent(window_), &area);
        return area;
    }
    const Rect screen = virtualScreen();
    return {screen.left, screen.top, screen.right, screen.bottom};
}

bool Win32SaverForm::isChild() const {
    return window_ && (GetWindowLongPtrW(window_, GWL_STYLE) & WS_CHILD) != 0;
}

LRESULT CALLBACK Win32SaverForm::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Win32SaverForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        form->canvas_.setWindow(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Win32SaverForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE, such as the first WM_GETMINMAXINFO, or after
    // WM_NCDESTROY find no form.
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    return form->onMessage(message, wParam, lParam);
}

LRESULT Win32SaverForm::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A copy, because WM_NCDESTROY clears window_ and the default procedure still needs the handle
    // afterwards. A case that breaks goes on to that procedure; one that returns has dealt with
    // the message itself.
    HWND window = window_;
    if (!events_) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_GETMINMAXINFO: {
        // Maximized means every monitor for the pop-up, not one monitor's work area.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        const RECT area = maximizedRect();
        limits->ptMaxSize = {area.right - area.left, area.bottom - area.top};
        limits->ptMaxPosition = {area.left, area.top};
        limits->ptMaxTrackSize = limits->ptMaxSize;
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        // The system fits a maximized window to one monitor; the pop-up keeps them all.
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        // Changes that leave the size alone, such as a new place in the window order, pass through
        // untouched.
        if (!isChild() && IsZoomed(window) && !(position->flags & SWP_NOSIZE)) {
            const RECT area = maximizedRect();
            position->x = area.left;
            position->y = area.top;
            position->cx = area.right - area.left;
            position->cy = area.bottom - area.top;
            // With SWP_NOMOVE still set, the new x and y would be ignored.
            position->flags &= ~static_cast<UINT>(SWP_NOMOVE);
        }
        break;
    }
    case WM_DISPLAYCHANGE:
        // A monitor came or went: the pop-up covers the virtual screen as it is now; what the
        // new area shows is the paint handler's.
        if (!isChild() && IsZoomed(window)) {
            const RECT area = maximizedRect();
            SetWindowPos(window, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case WM_SYSCOMMAND: {
        bool answered = false;
        // The command is passed whole, including the low four bits that Windows uses internally,
        // so a comparison with an SC_ value must mask them off.
        application_.guard([&] { answered = events_->HandleSysCommand(static_cast<std::uint32_t>(wParam)); });
        if (answered) return 0;
        break;
    }
    case WM_CLOSE:
        close();
        // Returning here keeps the default procedure from destroying the window, which matters
        // when the close was refused.
        return 0;
    case WM_QUERYENDSESSION:
        return closeQuery() ? TRUE : FALSE;
    case WM_ENDSESSION:
        // The session ends after this message: restore the system state now.
        if (wParam) {
            application_.terminate();
            // Runs FormDestroy inside this message, as the process may not get to run again once
            // it returns. A zero wParam means the session goes on after all, and nothing is torn
            // down.
            DestroyWindow(window);
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        closeAsked_ = false;
        application_.guard([&] { events_->FormKeyDown(); });
        // A system key the handler did not close on goes its usual way, so that Alt+F4 still
        // closes through WM_CLOSE; after a close request it would only ask a second time.
        if (message == WM_SYSKEYDOWN && !closeAsked_) break;
        return 0;
    case WM_MOUSEMOVE:
        application_.guard([&] { events_->FormMouseMove(); });
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The class asks for double clicks, so the second press of a quick pair arrives as
        // WM_LBUTTONDBLCLK and counts like the first. The capture brings the release here even
        // when the pointer has left the window.
        leftButtonDown_ = true;
        SetCapture(window);
        return 0;
    case WM_LBUTTONUP: {
        if (!leftButtonDown_) return 0;
        // Cleared before ReleaseCapture, which itself sends WM_CAPTURECHANGED.
        leftButtonDown_ = false;
        ReleaseCapture();
        // The coordinates are signed: a release 5 pixels left of the window gives -5. It is then
        // outside the area and no click is reported.
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT area{};
        GetClientRect(window, &area);
        if (PtInRect(&area, point)) application_.guard([&] { events_->FormClick(); });
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the press that was under way can no longer become a
        // click.
        leftButtonDown_ = false;
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint handler covers the whole client area
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        // This canvas lives for one paint and has squares of its own, made afresh and freed with
        // it; those of canvas_ are not shared.
        Win32Canvas paintCanvas(window, context);
        application_.guard([&] { events_->FormPaint(paintCanvas); });
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        // The window handle is still valid here, so the handler can use it for its cleanup; it is
        // cleared only at WM_NCDESTROY.
        application_.guard([&] { events_->FormDestroy(); });
        // A preview's window goes when its host destroys the parent: the run ends then.
        application_.terminate();
        return 0;
    case WM_NCDESTROY:
        // The last message of the window: the link to the form is cut on both sides, so later
        // calls on the form see that there is no window.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        window_ = nullptr;
        canvas_.setWindow(nullptr);
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace morravix::win32
