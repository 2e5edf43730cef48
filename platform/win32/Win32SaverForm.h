// The saver window: a top-most pop-up, or a child of the preview host's window, whose
// events go to the saver's handlers through Application::guard.
// Leaves out what the saver never asks of a window: menus, resizing, focus handling.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

#include "platform/Application.h"

namespace morravix::win32 {

// Draws on a window: through the paint context during WM_PAINT, else through a fresh
// window context per call, so that the engine may draw from the idle handler.
class Win32Canvas final : public Canvas {
public:
    explicit Win32Canvas(HWND window, HDC paintContext = nullptr) : window_(window), paintContext_(paintContext) {}
    ~Win32Canvas() override;
    Win32Canvas(const Win32Canvas&) = delete;
    Win32Canvas& operator=(const Win32Canvas&) = delete;
    void fillRect(const Rect& rect, Pixel colour) override;
    void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) override;
    // One DIB section per square size, drawn into directly and blitted from.
    Bitmap& squareTarget(std::int32_t width, std::int32_t height) override;
    void presentSquare(std::int32_t x, std::int32_t y) override;
    // The section blitted once, clipped to the parts.
    void presentSquareParts(std::int32_t x, std::int32_t y, const std::vector<Rect>& parts) override;
    void setWindow(HWND window) { window_ = window; }

private:
    struct Square {
        HBITMAP section = nullptr;
        HDC context = nullptr; // a memory context with the section selected
        HGDIOBJ previous = nullptr;
        Bitmap pixels;         // over the section's bits
    };
    template <typename Draw>
    void withContext(Draw draw);
    static void release(Square& square);

    HWND window_;
    HDC paintContext_;
    std::vector<Square> squares_;
    Square* current_ = nullptr; // the last squareTarget; nullptr: fallback_ holds it
    Bitmap fallback_;           // when no section can be made
    std::vector<char> clip_;    // the parts as region data
};

class Win32SaverForm final : public SaverForm {
public:
    // kSaverWindowClass as the wide calls take it (the name is ASCII).
    static constexpr std::array<wchar_t, sizeof kSaverWindowClass> kClassName = [] {
        std::array<wchar_t, sizeof kSaverWindowClass> wide{};
        for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<wchar_t>(kSaverWindowClass[i]);
        return wide;
    }();

    Win32SaverForm(Application& application, SaverFormEvents& events);
    ~Win32SaverForm() override;
    Win32SaverForm(const Win32SaverForm&) = delete;
    Win32SaverForm& operator=(const Win32SaverForm&) = delete;

    // SetCreationParams, the window hidden at the design size, top-most or a child.
    void create(HWND applicationWindow);
    // Maximized: the whole screen, or the parent's client area for a child.
    void show();
    void destroy();
    // The events' object may be gone at the program's very end: no handler runs after this.
    void forgetEvents() { events_ = nullptr; }
    HWND window() const { return window_; }

    NativeHandle handle() const override;
    Size clientSize() const override;
    Canvas& canvas() override { return canvas_; }
    void setBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;
    void close() override;

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool closeQuery();
    bool isChild() const;
    // Where maximized puts it: the parent's client area for a child, every monitor for the pop-up.
    RECT maximizedRect() const;

    Application& application_;
    SaverFormEvents* events_;
    HWND window_ = nullptr;
    Win32Canvas canvas_{nullptr};
    bool leftButtonDown_ = false;
    bool closeAsked_ = false; // close() ran since the last key message
};

} // namespace morravix::win32
